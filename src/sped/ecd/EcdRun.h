#pragma once
#include <atomic>
#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Query.h"
#include "sped/BalanceIndex.h"
#include "sped/SpedRecord.h"
#include "sped/SpedWriter.h"
#include "sped/ecd/Chart.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"
#include "sped/ecd/Journal.h"
#include "util/OutputFile.h"

namespace sped::ecd {

// Keys of the scratch lists (CLAUSULA_IN).
constexpr int kLedgerBranchList = 1;
constexpr int kBranchList = 3;
constexpr int kConsolidatedList = 4;
constexpr int kDreFinal = 20;
constexpr int kDreInitial = 21;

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

// One generation run of one layout: the records of every block in file order.
class EcdRun {
  public:
    EcdRun(hostdb::Connection& c, const EcdOptions& options, const EcdLayout& layout,
           ScratchLists& lists, const util::OutputFile& target, util::WorkFile& workFile,
           const EcdProgress& progress);
    ~EcdRun();
    EcdRun(const EcdRun&) = delete;
    EcdRun& operator=(const EcdRun&) = delete;
    // The run reads inside a snapshot of its caller's (no commit in between);
    // `reader`, when given, is a second session on the same snapshot that
    // writes the journal beside the rest of block I.
    void useSnapshot(std::unique_ptr<hostdb::Connection> reader) {
        inSnapshot_ = true;
        journalReader_ = std::move(reader);
    }
    void writeFile();
    int64_t totalLines() const { return totalLines_; }
    int64_t blockILines() const { return blockILines_; }
    int64_t lines9900() const { return lines9900_; }
    // What the user should know of the run (late entries written as ordinary ones).
    const std::vector<std::string>& notes() const { return notes_; }

  private:
    using Row = std::map<std::string, hostdb::Value>;

    SpedRecord& rec(std::string_view reg);
    void put(SpedRecord& r) { r.write(*out_); }
    std::string text(const Row& row, const std::string& column) const;

    void loadRows();
    void block0();
    void blockI();
    void natureCheck();
    void writeI012();
    void writeI030();
    void prepareLists();
    void writeI050();
    void writeI075();
    void writeI100();
    void writeI150();
    void writeI200();
    JournalScope journalScope();
    // Starts writing the journal on a session of its own into a file beside
    // the work file, when the database gives one; writeI200 then takes it in.
    void startJournal();
    void writeI300();
    void writeI350();
    void writeI500();
    void blockJ();
    void blockK();
    void block9();

    struct J005Row {
        hostdb::Date inicio, fim, encerramento;
        bool anterior = false;
    };
    std::vector<J005Row> j005Rows();
    // Active result accounts under the level condition (J150 rows).
    std::vector<const Account*> j150Accounts() const;
    // Accounts of the company mapped to a consolidated account with activity
    // (or a counterpart of an eliminated value); computed once per run.
    const std::unordered_set<int64_t>& mappedToActiveConsolidated();
    std::vector<const Account*> k200Accounts();
    std::vector<const Account*> i050Accounts();
    const BalanceIndex& periodBalances();
    // Months of I150.
    std::vector<BalanceIndex::Period> months() const;
    // Closing days (not cancelled) within the period, in order.
    std::vector<hostdb::Date> closingDates();
    // The period's balances cut at cuts_, read once.
    void loadPieces();
    void loadLateEntries();
    // The late entries' amounts moved in balances over start..end.
    void moveLateEntries(BalanceIndex& b, const hostdb::Date& start, const hostdb::Date& end) const;
    std::optional<size_t> cutAt(const hostdb::Date& d) const;
    // Balances over start..end: merged pieces when both ends are cuts, else
    // a read of their own; held by `own`.
    const BalanceIndex& span(const hostdb::Date& start, const hostdb::Date& end,
                             std::unique_ptr<BalanceIndex>& own);
    const BalanceIndex& consolidatedBalances();
    // Balances of the selected branches over a fiscal year: the period's own
    // when the dates agree, else loaded into `own`.
    const BalanceIndex& yearBalances(const hostdb::Date& start, const hostdb::Date& end,
                                     std::unique_ptr<BalanceIndex>& own);
    // The prefix of the history codes made from item numbers, read once.
    const std::string& itemPrefix() {
        if (!itemPrefix_) itemPrefix_ = itemHistoryPrefix(c_);
        return *itemPrefix_;
    }
    std::string natLivr() const;
    // Books auxiliary to a summarised journal (A) and the auxiliary ledger (Z).
    bool auxiliaryBook() const { return form_ == "A" || form_ == "Z"; }
    std::string numOrd() const;
    std::string dateText(const hostdb::Date& d) const { return d.toDDMMYYYY(); }

    hostdb::Connection& c_;
    const EcdOptions& o_;
    const EcdLayout& layout_;
    ScratchLists& lists_;
    std::unique_ptr<SpedWriter> out_;
    std::map<std::string, SpedRecord, std::less<>> records_;

    hostdb::Date s_, e_;
    int64_t company_;
    Row apuracao_;  // the computation row
    Row empresa_;   // the company row
    std::string form_;
    std::string contadorNome_;
    bool consolidated_ = false;     // ESCRITURACAO_CONSOLIDADA = 1
    std::string indEscCons_ = "N";  // IND_ESC_CONS of 0000
    std::unique_ptr<Chart> chart_;
    std::vector<int64_t> consolidatedCompanies_;  // of the computation, other than the company
    std::unique_ptr<BalanceIndex> period_;        // S..E, branch selection list
    std::unique_ptr<BalanceIndex> consPeriod_;    // S..E, consolidated branch list
    bool piecesLoaded_ = false;
    std::vector<hostdb::Date> cuts_;    // sorted, from S to E + 1
    std::vector<BalanceIndex> pieces_;  // cuts_[i] .. cuts_[i + 1] - 1
    std::set<std::string> parents5_, parents6_;
    std::unordered_set<int64_t> counterparts_;        // CONTRA_PARTIDA of eliminated values
    std::unordered_set<int64_t> eliminatedAccounts_;  // accounts with eliminated values
    std::optional<std::unordered_set<int64_t>> mappedToActive_;
    std::unordered_set<int64_t> lateAccounts_;
    std::optional<std::string> itemPrefix_;
    // Late entries dated before the period, per account: their debits and
    // credits, and their signed amount by head office and branches.
    std::unordered_map<int64_t, AccountBalance> lateMoves_;
    std::vector<std::string> notes_;

    int64_t totalLines_ = 0, blockILines_ = 0, lines9900_ = 0;

    // The journal written beside the rest of block I.
    bool inSnapshot_ = false;
    std::unique_ptr<hostdb::Connection> journalReader_;
    std::unique_ptr<hostdb::Connection> journalSession_;
    std::future<void> journal_;
    const util::OutputFile& target_;
    std::unique_ptr<util::WorkFile> journalFile_;  // outlives its writer
    std::unique_ptr<SpedWriter> journalOut_;
    std::atomic<bool> stopJournal_{false};
    std::atomic<int64_t> journalLines_{0};  // written so far, for the progress shown
    EcdProgress progress_;
};

}  // namespace sped::ecd
