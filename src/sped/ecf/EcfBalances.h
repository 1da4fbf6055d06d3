#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/Chart.h"
#include "sped/PeriodBalances.h"
#include "sped/ReferentialMap.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfPeriods.h"

namespace sped::ecf {

// Movement of a result account's journal items over a period.
struct ResultMovement {
    Decimal movement;          // debits - credits, closing entries left out
    int64_t items = 0;         // items other than closing entries
    int64_t closingItems = 0;  // items of closing entries (ORIGEM 9)
};

// What blocks K and L read from the books, loaded once for every period of
// both lists: the chart, the referential mappings, the dated totals by
// bucket between the period edges and the result-account items by bucket.
// Every period is then computed in memory.
class EcfBalances {
  public:
    EcfBalances(hostdb::Connection& c, int64_t company, const EcfHeader& header);

    const Chart& chart() const { return chart_; }
    const PeriodBalances& balances() const { return *balances_; }

    const RefAccount* plan(int64_t id) const { return referential_.plan(id); }
    const std::vector<RefMapping>& mappings(int64_t account) const {
        return referential_.mappings(account);
    }
    // The referential account mapped to the account at the date, chosen as
    // the host routine PLANO_CONTABIL_REFERENCIAL chooses it.
    std::optional<int64_t> referentialAt(int64_t account, const hostdb::Date& d) const {
        return referential_.at(account, d);
    }

    // Group-4 items of the account from s to e (all branches).
    ResultMovement result(int64_t account, const hostdb::Date& s, const hostdb::Date& e) const;
    bool hasResultItems(int64_t account) const { return resultPos_.count(account) != 0; }

    // The database's day, the open end of a referential validity.
    const hostdb::Date& today() const { return today_; }

  private:
    struct ResultCell {
        Decimal movement;
        int64_t items = 0;
        int64_t closingItems = 0;
    };
    void loadResults();

    hostdb::Connection& c_;
    int64_t company_;
    Chart chart_;
    PeriodEdges edges_;
    std::unique_ptr<PeriodBalances> balances_;
    ReferentialMap referential_;
    std::unordered_map<int64_t, size_t> resultPos_;
    std::vector<ResultCell> results_;  // per account with items x edges, running
    hostdb::Date today_;
};

// The books of the current run, kept in the run's context and shared by the
// blocks of one file.
//  - Block J: loads them (J reads the computation period, all accounts:
//    balances().period(start, end, false)).
//  - Block K: reuses J's, else loads them when `need` (periods to write).
//  - Block L: reuses J's or K's, else loads them, and releases them.
std::shared_ptr<const EcfBalances> ecfBalancesForJ(EcfContext& ctx);
std::shared_ptr<const EcfBalances> ecfBalancesForK(EcfContext& ctx, bool need);
std::shared_ptr<const EcfBalances> ecfBalancesForL(EcfContext& ctx);

}  // namespace sped::ecf
