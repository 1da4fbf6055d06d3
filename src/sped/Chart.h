#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/SpedRecord.h"

namespace sped {

// The chart of accounts of one company, loaded once per run and kept sorted
// by classification (the order of every account record of both files).
struct Account {
    int64_t id = 0;
    std::string cls;     // trimmed classification
    std::string clsRaw;  // as stored
    std::string descricao;
    std::optional<std::string> parentCls;  // trimmed classification of SEQUENCIAL_PAI
    int grupo = 0;
    bool ativa = false;
    std::optional<hostdb::Date> criacao;
    std::string origem;
    std::string tipoClassificacao;
    int64_t conta = 0;
    bool synthetic = false;  // has sub-accounts
    int nivel = 0;

    // Level 1, or a lower level with a parent account.
    bool levelOk() const { return nivel == 1 || parentCls.has_value(); }
};

// The account's own fields of a chart line (ECD I050, ECF J050) over the period
// start..end: an account created after the period, or without a date, takes
// the period start as DT_ALT.
void setAccountLine(SpedRecord& r, const Account& a, const hostdb::Date& start,
                    const hostdb::Date& end);

class Chart {
  public:
    Chart(hostdb::Connection& connection, int64_t company);
    const std::vector<Account>& accounts() const { return accounts_; }
    const Account* find(int64_t id) const;
    int64_t company() const { return company_; }

  private:
    int64_t company_;
    std::vector<Account> accounts_;
    std::unordered_map<int64_t, size_t> byId_;
};

}  // namespace sped
