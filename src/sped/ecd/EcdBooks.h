#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/BalanceIndex.h"
#include "sped/ecd/EcdLayout.h"

namespace sped::ecd {

// The balances of one run: the period cut wherever a record needs a balance
// from, read once and merged on demand, with the late entries moved in.
class EcdBooks {
  public:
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
    std::vector<BalanceIndex::Period> months() const;
    // Closing days (not cancelled) within the period, in order.
    std::vector<hostdb::Date> closingDates();
    // S..E, branch selection list.
    const BalanceIndex& period();
    // Balances over start..end: merged pieces when both ends are cuts, else
    // a read of their own; held by `own`.
    const BalanceIndex& span(const hostdb::Date& start, const hostdb::Date& end,
                             std::unique_ptr<BalanceIndex>& own);
    // Balances of the selected branches over a fiscal year: the period's own
    // when the dates agree, else loaded into `own`.
    const BalanceIndex& year(const hostdb::Date& start, const hostdb::Date& end,
                             std::unique_ptr<BalanceIndex>& own);
    // S..E of the consolidated companies, consolidated branch list.
    const BalanceIndex& consolidated();
    // The balances before day d: the opening of the piece starting on it, or
    // a read of their own held by `single`.
    const BalanceIndex& before(const hostdb::Date& d, std::optional<BalanceIndex>& single);

  private:
    // The period's balances cut at cuts_, read once.
    void loadPieces();
    // The late entries' amounts moved in balances over start..end.
    void moveLateEntries(BalanceIndex& b, const hostdb::Date& start, const hostdb::Date& end) const;
    std::optional<size_t> cutAt(const hostdb::Date& d) const;

    hostdb::Connection& c_;
    const EcdLayout& layout_;
    const int64_t company_;
    const hostdb::Date s_, e_;
    const std::vector<int64_t>& consolidatedCompanies_;
    const std::unordered_map<int64_t, AccountBalance>& lateMoves_;
    std::unique_ptr<BalanceIndex> period_;      // S..E, branch selection list
    std::unique_ptr<BalanceIndex> consPeriod_;  // S..E, consolidated branch list
    bool piecesLoaded_ = false;
    std::vector<hostdb::Date> cuts_;    // sorted, from S to E + 1
    std::vector<BalanceIndex> pieces_;  // cuts_[i] .. cuts_[i + 1] - 1
};

}  // namespace sped::ecd
