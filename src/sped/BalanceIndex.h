#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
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

// Every account of some companies with its opening before `start` and its
// debits and credits from `start` to `end` (whole days), over the branch ids
// held under one scratch-list key (0 = head office). Loaded by one grouped
// query per company; the aggregated balance of an account (the account and
// every account whose classification begins with its classification) is a
// difference of running sums over the accounts sorted by classification.
// With end before start only the opening is loaded: the balance at the end of
// start - 1.
class BalanceIndex {
  public:
    BalanceIndex(hostdb::Connection& connection, const std::vector<int64_t>& companies,
                 hostdb::Date start, hostdb::Date end, int branchKey);

    // The balances of consecutive periods (each one starting the day after the
    // previous one ends), equal to one index per period, from a single read
    // of the daily totals.
    struct Period {
        hostdb::Date start, end;
    };
    static std::vector<BalanceIndex> consecutive(hostdb::Connection& connection,
                                                 const std::vector<int64_t>& companies,
                                                 const std::vector<Period>& periods, int branchKey);
    // The periods from..to-1 of a `consecutive` read as one: the opening of
    // the first, the debits and credits of all.
    static BalanceIndex merged(const std::vector<BalanceIndex>& consecutive, size_t from,
                               size_t to);

    // Adds to accounts' own balances (accounts the index lacks are left
    // out), as when movements are to count in another period than their date.
    void add(const std::unordered_map<int64_t, AccountBalance>& deltas);

    bool contains(int64_t accountId) const { return position_.count(accountId) != 0; }
    // The account alone; zeros for an unknown account.
    AccountBalance own(int64_t accountId) const;
    // The account and its sub-accounts by classification prefix.
    AccountBalance aggregated(int64_t accountId) const;
    AccountBalance aggregated(int64_t company, const std::string& classification) const;

  private:
    struct Entry {
        int64_t company;
        std::string classification;  // trimmed
        int64_t id;
        AccountBalance balance;
    };
    BalanceIndex() = default;
    AccountBalance sumRange(size_t from, size_t to) const;
    // Sorts the entries and builds the running sums and positions.
    void index();

    std::vector<Entry> entries_;           // by company, classification
    std::vector<AccountBalance> running_;  // running_[i] = sum of entries_[0..i)
    std::unordered_map<int64_t, size_t> position_;
};

}  // namespace sped
