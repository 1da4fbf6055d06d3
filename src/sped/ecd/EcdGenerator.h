#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "sped/Generation.h"

namespace sped::ecd {

// Everything the ECD run takes from its dialog or command line.
struct EcdOptions {
    int64_t company = 0;                // the company of the book
    std::optional<hostdb::Date> start;  // empty when the date edit is empty
    std::optional<hostdb::Date> end;
    std::vector<std::string> branchLines;  // branch codes, one per line ("0" = head office)
    std::string order;                     // "Ordem": NUM_ORD of I030 and J900
    std::array<bool, 12> natures{};        // "Natureza do Livro" boxes 1 to 12
    int64_t computationId = 0;             // ID_APURACAO_CONTABIL
    std::string fileName;                  // the final file
    std::string layout = "9.00";
    // The journal (I200/I250) is written on a second session of the database
    // while the rest of block I is, when the database gives one.
    bool concurrentJournal = true;
};

// The option a refusal is about, for the caller to point at its own control.
enum class EcdField {
    None,
    Company,
    Start,
    End,
    Branches,
    Order,
    Output,
    SubstitutedHash,
    Natures
};

// A check that stops the run before anything is written; `field()` names the
// option at fault (None when it is about no single one).
class EcdRefusal : public std::runtime_error {
  public:
    enum class Kind { Warning, Error };
    EcdRefusal(Kind kind, const std::string& text, EcdField field = EcdField::None)
        : std::runtime_error(text), kind_(kind), field_(field) {}
    Kind kind() const { return kind_; }
    EcdField field() const { return field_; }

  private:
    Kind kind_;
    EcdField field_;
};

// Any failure while writing, wrapped with the generation message; what()
// carries the wrapper, a line break and the original text.
class EcdError : public std::runtime_error {
  public:
    enum class Kind {
        Failed,
        Cancelled,  // the progress callback threw sped::Cancelled
        Refused,    // a check only the writing could make; field() names the option
    };
    EcdError(const std::string& original, const std::string& keptFile = {},
             Kind kind = Kind::Failed, EcdField field = EcdField::None);
    const std::string& original() const { return original_; }
    // Where the incomplete file was kept for diagnosis (empty when none).
    const std::string& keptFile() const { return keptFile_; }
    Kind kind() const { return kind_; }
    EcdField field() const { return field_; }

  private:
    std::string original_;
    std::string keptFile_;
    Kind kind_;
    EcdField field_;
};

struct EcdResult {
    std::string finalPath;  // the written file; empty when the totals pass failed
    std::string keptFile;   // when the totals pass failed: the file with its placeholders
    std::string message;    // "Processamento Concluído!" or the manual-replacement text
    bool totalsReplaced = false;
    int64_t records = 0;             // the file's line count as 9999 gives it
    std::vector<std::string> notes;  // to show beside the message
};

using sped::kEcdGeneration;
using sped::kEcfGeneration;

// Called with the number of records written so far.
using EcdProgress = std::function<void(int64_t records)>;

// Stores the run's complete file (the path to read it from) into the
// computation; called before the file takes its final name, so a failure
// leaves both the final file and the stored copy as they were.
using EcdStore = std::function<void(const std::string& completedFile)>;

// Writes the ECD file of the layout in the options. Throws EcdRefusal for the
// checks made before writing (an output that is a folder or the database
// among them) and EcdError for anything that fails later, in which case the
// final file is untouched and the partial one kept under a name that says so.
//
// The run reads in a snapshot of its own, committed before the store. Started
// inside a caller's transaction, it joins that transaction instead, commits
// and rolls back nothing of it (the store, when given, writes in it too), and
// reads what the caller has written there; the journal is then written on
// this session, since a second one would not see that.
EcdResult generateEcd(hostdb::Connection& connection, const EcdOptions& options,
                      const EcdProgress& progress = {}, const EcdStore& store = {});

}  // namespace sped::ecd
