#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/Query.h"
#include "sped/BalanceIndex.h"

namespace sped {

// The days on which the periods of a run start or end (the first day of each
// period and the day after its last), sorted. Rows are grouped into buckets
// between consecutive edges: bucket 0 holds everything before the first edge,
// bucket k the days from edge k-1 to the day before edge k. Any period whose
// first day and day after are edges is then a run of whole buckets.
class PeriodEdges {
  public:
    PeriodEdges() = default;
    explicit PeriodEdges(std::vector<hostdb::Date> days);  // sorted and made unique here
    // Adds the period from s to e (whole days).
    void addPeriod(const hostdb::Date& s, const hostdb::Date& e);

    const std::vector<hostdb::Date>& days() const { return days_; }
    size_t size() const { return days_.size(); }
    const hostdb::Date& day(size_t k) const { return days_.at(k); }
    // Position of an edge; std::out_of_range when the day is not one.
    size_t index(const hostdb::Date& d) const;
    // SQL for the bucket of a date column, with the edges as :B0, :B1 ...;
    // days on or after the last edge fall into the last bucket, so callers
    // bound the column by the last edge themselves.
    std::string bucketSql(const std::string& column) const;
    void bind(hostdb::Query& q) const;

  private:
    std::vector<hostdb::Date> days_;
};

// Balances of every account of one company over several periods at once:
// one grouped read of the dated totals (SALDO_CONTA) over a branch list, by
// account and bucket, then any period whose edges were given is answered in
// memory. The opening is everything before the period, head office and
// branches kept apart as the activity test needs them.
class PeriodBalances {
  public:
    struct Account {
        int64_t id = 0;
        std::string cls;  // trimmed classification
        bool active = true;
    };

    // `edges` must hold the first day and the day after the last of every
    // period asked later.
    PeriodBalances(hostdb::Connection& c, int64_t company, int branchKey, PeriodEdges edges,
                   std::vector<Account> accounts);

    const PeriodEdges& edges() const { return edges_; }
    // The account alone from s to e; zeros for an unknown account.
    AccountBalance own(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const;
    // Number of dated-total rows of the account alone from s to e.
    int64_t rows(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const;

    // Aggregated balances of one period: an account with every active account
    // (every account when not `activeOnly`) whose classification begins with
    // its own.
    class Period {
      public:
        AccountBalance aggregated(const std::string& cls) const;

      private:
        friend class PeriodBalances;
        const std::vector<Account>* accounts_ = nullptr;
        std::vector<AccountBalance> running_;  // running_[i]: accounts [0, i)
    };
    Period period(const hostdb::Date& s, const hostdb::Date& e, bool activeOnly = true) const;

  private:
    // Per account and edge: the state just before that edge.
    struct Cell {
        Decimal branchBefore;  // net of branch rows before the edge
        Decimal headBefore;    // net of head-office rows before the edge
        Decimal debits;        // from the first edge up to this one
        Decimal credits;
        int64_t rows = 0;
    };
    const Cell* cells(int64_t id) const;
    AccountBalance between(const Cell* c, size_t from, size_t to) const;

    PeriodEdges edges_;
    std::vector<Account> accounts_;  // by classification
    std::unordered_map<int64_t, size_t> position_;
    std::vector<Cell> cells_;  // accounts_.size() x edges_.size()
};

}  // namespace sped
