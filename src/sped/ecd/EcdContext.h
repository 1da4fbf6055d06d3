#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/ScratchKeys.h"
#include "sped/Chart.h"
#include "sped/PeriodBalances.h"
#include "sped/SpedRecord.h"
#include "sped/SpedWriter.h"
#include "sped/ecd/AccountSelection.h"
#include "sped/ecd/EcdBooks.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"
#include "sped/ecd/Journal.h"

namespace sped::ecd {

// Items of a selected branch (the head office is 0 in the list). The list is
// read as integers: PostgreSQL would otherwise turn every item's branch into
// a numeric to compare it (a quarter of the time of a balance read).
inline const std::string kInBranchList =
    hostdb::scratch::inIntegerList("COALESCE(I.ID_FILIAL, 0)", hostdb::scratch::kBranches);

// The session's scratch lists (CLAUSULA_IN) by key.
class ScratchLists {
  public:
    explicit ScratchLists(hostdb::Connection& c) : c_(c) {}
    void clear(int key);
    void add(int key, int64_t number);
    void add(int key, const std::string& text);

  private:
    hostdb::Connection& c_;
};

// One run of the generator: the open file, the layout, the options, the rows
// read once (computation, company, chart) and the balances and account sets
// the blocks share. Every block writer writes its block's lines including the
// closing xx990.
class EcdContext {
  public:
    using Row = std::map<std::string, hostdb::Value>;

    EcdContext(hostdb::Connection& c, SpedWriter& out, const EcdLayout& layout,
               const EcdOptions& options, ScratchLists& lists);
    EcdContext(const EcdContext&) = delete;
    EcdContext& operator=(const EcdContext&) = delete;

    // Reads the computation, the company, the chart and what the blocks look
    // up by account; once, before the first block.
    void loadRows();

    // The record of this layout, reused line after line.
    SpedRecord& rec(std::string_view reg);
    void put(SpedRecord& r) { r.write(out); }
    std::string text(const Row& row, const std::string& column) const;
    std::string numOrd() const;
    std::string natLivr() const;
    // Books auxiliary to a summarised journal (A) and the auxiliary ledger (Z).
    bool auxiliaryBook() const { return form == "A" || form == "Z"; }
    std::string dateText(const hostdb::Date& d) const { return d.toDDMMYYYY(); }
    // The prefix of the history codes made from item numbers, read once.
    const std::string& itemPrefix() {
        if (!itemPrefix_) itemPrefix_ = itemHistoryPrefix(c);
        return *itemPrefix_;
    }

    hostdb::Connection& c;
    SpedWriter& out;
    const EcdLayout& layout;
    const EcdOptions& o;
    ScratchLists& lists;
    const hostdb::Date s, e;
    const int64_t company;

    Row apuracao;  // the computation row
    Row empresa;   // the company row
    std::string form;
    std::string contadorNome;
    bool consolidated = false;     // ESCRITURACAO_CONSOLIDADA = 1
    std::string indEscCons = "N";  // IND_ESC_CONS of 0000, set by block 0
    std::unique_ptr<Chart> chart;
    std::vector<int64_t> consolidatedCompanies;      // of the computation, other than the company
    std::unordered_set<int64_t> counterparts;        // CONTRA_PARTIDA of eliminated values
    std::unordered_set<int64_t> eliminatedAccounts;  // accounts with eliminated values
    std::unordered_set<int64_t> lateAccounts;
    // Late entries dated before the period, per account: their debits and
    // credits, and their signed amount by head office and branches.
    std::unordered_map<int64_t, AccountBalance> lateMoves;
    EcdBooks books;
    AccountSets sets;
    // What the user should know of the run (late entries written as ordinary ones).
    std::vector<std::string> notes;

    int64_t totalLines = 0, blockILines = 0, lines9900 = 0;

  private:
    void loadLateEntries();

    std::map<std::string, SpedRecord, std::less<>> records_;
    std::optional<std::string> itemPrefix_;
};

// The journal (I200/I250) as block I sees it: started before the accounts so
// that it may be written beside them, taken in at its place.
class JournalHandOff {
  public:
    virtual ~JournalHandOff() = default;
    virtual void start() = 0;
    virtual void writeHere() = 0;
};

// What the journal is made of in this run.
JournalScope journalScope(EcdContext& ctx);

void writeBlock0(EcdContext& ctx);
void writeBlockI(EcdContext& ctx, JournalHandOff& journal);
// The balances' books of block I (B, Z) and the result closings (I350).
void writeI300(EcdContext& ctx);
void writeI350(EcdContext& ctx);
void writeI500(EcdContext& ctx);
void writeBlockJ(EcdContext& ctx);
// J005 with its J100 and J150 lines.
void writeStatements(EcdContext& ctx);
void writeBlockK(EcdContext& ctx);

}  // namespace sped::ecd
