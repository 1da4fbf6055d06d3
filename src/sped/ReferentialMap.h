#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

namespace sped {

// A row of the referential chart.
struct RefAccount {
    int64_t id = 0;
    std::string codigo;  // trimmed
    std::string descricao;
    std::string tipo;
    std::optional<hostdb::Date> inicio, fim;  // validity

    // Valid from s to e: starts on or before s, ends on or after e (open end:
    // `openEnd`).
    bool validFor(const hostdb::Date& s, const hostdb::Date& e, const hostdb::Date& openEnd) const {
        return inicio && *inicio <= s && e <= fim.value_or(openEnd);
    }
};

// A company account mapped to a referential account.
struct RefMapping {
    int64_t plano = 0;
    std::optional<int64_t> anoInicio, anoFim;
};

// The referential accounts of a company's chart, read once (three queries for
// the whole chart) and chosen per account and date as the host routine
// PLANO_CONTABIL_REFERENCIAL chooses them: among the mappings in force in the
// date's year, one whose referential account is valid at the date wins, then
// the one that ends first (open ends last), then the lowest id; an account
// without any mapping row keeps the one on the account itself.
class ReferentialMap {
  public:
    ReferentialMap(hostdb::Connection& c, int64_t company);

    // The referential account of the account at the date.
    std::optional<int64_t> at(int64_t account, const hostdb::Date& d) const;
    // The same for every account of the company that has one.
    std::unordered_map<int64_t, int64_t> all(const hostdb::Date& d) const;

    // A referential account mapped to by the company (or kept on an account).
    const RefAccount* plan(int64_t id) const;
    // The account's mapping rows, in the order they were made.
    const std::vector<RefMapping>& mappings(int64_t account) const;

  private:
    std::unordered_map<int64_t, RefAccount> plans_;
    std::unordered_map<int64_t, std::vector<RefMapping>> mappings_;
    std::unordered_map<int64_t, int64_t> ownPlan_;  // CONTA_CONTABIL.ID_PLANO_CONTAS_REFERENCIAL
};

}  // namespace sped
