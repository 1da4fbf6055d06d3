#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/demo/DemoRandom.h"
#include "hostdb/demo/DemoSql.h"

namespace hostdb::demo {

// What the journal needs to know of one company's books.
struct JournalCompany {
    int64_t codigoEmpresa = 0;
    std::map<std::string, int64_t> contas;        // classification -> CODIGO_CONTA_CONTABIL
    std::map<int64_t, char> origemAnalitica;      // account -> 'B', 'C', 'F'
    std::vector<std::optional<int64_t>> filiais;  // nullopt = head office
    std::vector<int> pesoFiliais;                 // share of the entries per branch, percent
    // Classification -> itself and the accounts added beside it, among which
    // ordinary items are spread (empty for the demo's own chart).
    std::map<std::string, std::vector<std::string>> variantes;
};

// Writes balanced journal entries, their items and, at the end, the daily
// SALDO_CONTA totals computed in memory (one row per account, branch and day).
class JournalWriter {
  public:
    JournalWriter(Connection& connection, DemoRandom& random,
                  const std::map<int64_t, int64_t>& historicos,  // CODIGO_HISTORICO -> id
                  const std::vector<int64_t>& objetosCusto, bool bulk = true);
    ~JournalWriter();

    // One fiscal year of ordinary entries holding exactly `items` items
    // (0 or at least 2), followed by the closing entries of that year.
    void writeYear(const JournalCompany& company, int year, int64_t items, bool opening);

    // Writes SALDO_CONTA; returns the rows written.
    int64_t writeBalances();

    int64_t entries() const { return entries_; }
    int64_t items() const { return items_; }

    struct Item {
        Item(std::string c, char t, int64_t v, bool withCost = false, std::string text = {})
            : conta(std::move(c)),
              tipo(t),
              cents(v),
              custo(withCost),
              complemento(std::move(text)) {}
        std::string conta;  // classification
        char tipo;          // 'D' or 'C'
        int64_t cents;
        bool custo;  // carries a cost object
        std::string complemento;
    };
    struct Entry {
        int origem = 1;
        int64_t historico = 0;  // CODIGO_HISTORICO
        std::string documento;
        std::string complemento;
        std::vector<Item> items;
    };

  private:
    Entry randomEntry(int64_t company, int64_t maxItems, const Date& day);
    // What an account holds on its natural side (debit for assets, credit for
    // liabilities), so payments and write-offs never exceed what was booked.
    int64_t available(int64_t company, const std::string& conta) const;
    Entry splitEntry(int64_t count, const Date& day);
    Entry openingEntry();
    void write(const JournalCompany& company, const Date& day, const std::optional<int64_t>& filial,
               const Entry& entry, std::map<std::pair<int64_t, int64_t>, int64_t>* result);
    void writeClosing(const JournalCompany& company, const Date& day,
                      const std::map<std::pair<int64_t, int64_t>, int64_t>& result);
    std::string cliente();
    std::string fornecedor();

    Connection& connection_;
    bool bulk_;
    DemoRandom& random_;
    std::map<int64_t, int64_t> historicos_;
    std::vector<int64_t> objetosCusto_;
    std::unique_ptr<Inserter> entryInsert_;
    std::unique_ptr<Inserter> itemInsert_;
    int64_t nextEntryId_ = 1;
    int64_t nextItemId_ = 1;
    int64_t entries_ = 0;
    int64_t items_ = 0;
    int64_t documentNumber_ = 1000;
    // (company, day) -> last SEQUENCIAL_DIA used.
    std::map<std::pair<int64_t, int64_t>, int64_t> sequencialDia_;
    // Packed (account, branch, day) -> debit and credit cents.
    struct Totals {
        int64_t debit = 0, credit = 0;
    };
    std::unordered_map<uint64_t, Totals> balances_;
    std::vector<Value> entryRow_, itemRow_;
    // (company, classification) -> running balance, debit positive.
    std::map<std::pair<int64_t, std::string>, int64_t> running_;
};

}  // namespace hostdb::demo
