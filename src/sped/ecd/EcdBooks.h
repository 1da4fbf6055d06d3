#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/PeriodBalances.h"
#include "sped/ecd/EcdLayout.h"

namespace sped::ecd {

// The balances of one run: the period cut wherever a record needs a balance
// from, read once and merged on demand, with the late entries moved in.
class EcdBooks {
  public:
    // Every account's balances over one period (all accounts aggregated).
    using Balances = PeriodBalances::Period;

    EcdBooks(hostdb::Connection& c, const EcdLayout& layout, int64_t company,
             const hostdb::Date& start, const hostdb::Date& end,
             const std::vector<int64_t>& consolidatedCompanies,
             const std::unordered_map<int64_t, AccountBalance>& lateMoves)
        : c_(c),
          layout_(layout),
          company_(company),
          s_(start),
          e_(end),
          consolidatedCompanies_(consolidatedCompanies),
          lateMoves_(lateMoves) {}

    // Months of I150.
    struct Month {
        hostdb::Date start, end;
    };
    std::vector<Month> months() const;
    // Closing days (not cancelled) within the period, in order.
    std::vector<hostdb::Date> closingDates();
    // S..E, branch selection list.
    const Balances& period();
    // Balances over start..end: from the cuts' read when both ends are cuts,
    // else a read of their own; held by `own`.
    const Balances& span(const hostdb::Date& start, hostdb::Date end,
                         std::unique_ptr<Balances>& own);
    // Balances of the selected branches over a fiscal year: the period's own
    // when the dates agree, else loaded into `own`.
    const Balances& year(const hostdb::Date& start, const hostdb::Date& end,
                         std::unique_ptr<Balances>& own);
    // S..E of the consolidated companies, consolidated branch list.
    const Balances& consolidated();
    // The balances before day d (their openings), held by `single`.
    const Balances& before(const hostdb::Date& d, std::optional<Balances>& single);

  private:
    // The period's balances cut at every day a record needs a balance from,
    // read once.
    const PeriodBalances& cuts();
    // The late entries' amounts moved in balances over start..end.
    void moveLateEntries(Balances& b, const hostdb::Date& start, const hostdb::Date& end) const;

    hostdb::Connection& c_;
    const EcdLayout& layout_;
    const int64_t company_;
    const hostdb::Date s_, e_;
    const std::vector<int64_t>& consolidatedCompanies_;
    const std::unordered_map<int64_t, AccountBalance>& lateMoves_;
    std::unique_ptr<Balances> period_;      // S..E, branch selection list
    std::unique_ptr<Balances> consPeriod_;  // S..E, consolidated branch list
    std::optional<PeriodBalances> cuts_;    // edges from S to E + 1
};

}  // namespace sped::ecd
