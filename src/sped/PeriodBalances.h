#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/Query.h"
#include "sped/Decimal.h"

namespace sped {

// Balance of one account, or of an account with its sub-accounts, over a
// period and a branch list. Signed: debit positive, credit negative.
struct AccountBalance {
    Decimal branchOpening;  // before the start, branches of the list
    Decimal headOpening;    // before the start, head office (when 0 is listed)
    Decimal debits;
    Decimal credits;

    Decimal opening() const { return branchOpening + headOpening; }
    Decimal movement() const { return debits - credits; }
    Decimal closing() const { return opening() + movement(); }
    bool hasActivity() const {
        return !branchOpening.isZero() || !headOpening.isZero() || !debits.isZero() ||
               !credits.isZero();
    }
    AccountBalance& operator+=(const AccountBalance& o) {
        branchOpening += o.branchOpening;
        headOpening += o.headOpening;
        debits += o.debits;
        credits += o.credits;
        return *this;
    }
};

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
    bool contains(const hostdb::Date& d) const;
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

// Balances of every account of some companies over any period between the
// given edges, over the branch ids held under one scratch-list key (0 = head
// office). Read once per company: one grouped query for the opening before
// the first edge and one pass over the dated totals (SALDO_CONTA) of the
// buckets; every period is then answered in memory. The opening keeps the
// head office and the branches apart, as the activity test needs them.
// Copies share the rows read.
class PeriodBalances {
    struct Data;

  public:
    // `edges` must hold the first day and the day after the last of every
    // period asked later. A single edge d reads the openings alone: the
    // balances at the end of d - 1, asked as the period d .. d - 1.
    PeriodBalances(hostdb::Connection& c, const std::vector<int64_t>& companies, int branchKey,
                   PeriodEdges edges);

    const PeriodEdges& edges() const { return data_->edges; }
    bool contains(int64_t id) const { return data_->position.count(id) != 0; }
    // The account alone from s to e; zeros for an unknown account.
    AccountBalance own(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const;
    // Number of dated-total rows of the account alone from s to e.
    int64_t rows(int64_t id, const hostdb::Date& s, const hostdb::Date& e) const;

    // The balances of one period, aggregated by classification prefix over
    // the active accounts (every account when not `activeOnly`). Holds the
    // rows it was made from: it outlives the PeriodBalances.
    class Period {
      public:
        // The account alone; zeros for an unknown account.
        AccountBalance own(int64_t id) const;
        // The account and its sub-accounts of the same company.
        AccountBalance aggregated(int64_t id) const;
        // The accounts whose classification begins with `cls`, in every
        // company read.
        AccountBalance aggregated(const std::string& cls) const;
        // Adds to accounts' own balances (accounts not read are left out),
        // as when movements are to count in another period than their date.
        void add(const std::unordered_map<int64_t, AccountBalance>& deltas);

      private:
        friend class PeriodBalances;
        void sum();
        AccountBalance range(std::pair<size_t, size_t> positions) const;

        std::shared_ptr<const Data> data_;
        size_t from_ = 0, to_ = 0;  // edges
        bool activeOnly_ = true;
        std::unordered_map<int64_t, AccountBalance> added_;
        std::vector<AccountBalance> running_;  // running_[i]: accounts [0, i)
    };
    Period period(const hostdb::Date& s, const hostdb::Date& e, bool activeOnly = true) const;

  private:
    struct Account {
        size_t company = 0;  // position in Data::companies
        int64_t id = 0;
        std::string cls;  // trimmed classification
        bool active = true;
    };
    // Per account and edge: the state just before that edge, in units.
    struct Cell {
        int64_t branchBefore = 0;  // net of branch rows before the edge
        int64_t headBefore = 0;    // net of head-office rows before the edge
        int64_t debits = 0;        // from the first edge up to this one
        int64_t credits = 0;
        int64_t rows = 0;
    };
    struct Data {
        PeriodEdges edges;
        std::vector<int64_t> companies;  // sorted
        std::vector<Account> accounts;   // by company, classification, id
        // starts[k]: the first account of companies[k]; then accounts.size().
        std::vector<size_t> starts;
        std::unordered_map<int64_t, size_t> position;
        std::vector<Cell> cells;  // accounts.size() x edges.size()
        // The account at position i from edge `from` to edge `to`.
        AccountBalance between(size_t i, size_t from, size_t to) const;
        // Positions [first, last) of the accounts of companies[k] beginning
        // with cls.
        std::pair<size_t, size_t> prefix(size_t k, const std::string& cls) const;
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace sped
