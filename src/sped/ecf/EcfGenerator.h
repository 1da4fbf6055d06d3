#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "hostdb/Connection.h"

namespace sped::ecf {

// A check that stops the run in the generator's own terms: a required field
// of the file that the computation leaves empty and for which the layout
// gives no default (the run stops before writing the record; `field()` names
// it as "0020.IND_ALIQ_CSLL"), or, before anything is written, a layout this
// program does not write, an output that cannot be (a folder, the database)
// or another generation of the same computation under way.
class EcfRefusal : public std::runtime_error {
  public:
    enum class Kind { Field, Layout, Output, Busy };
    EcfRefusal(std::string field, const std::string& text)
        : std::runtime_error(text), kind_(Kind::Field), field_(std::move(field)) {}
    EcfRefusal(Kind kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    Kind kind() const { return kind_; }
    const std::string& field() const { return field_; }

  private:
    Kind kind_;
    std::string field_;
};

// Any failure once the file is being written. what() is the original text;
// the final file and the stored copy are untouched and the partial file is
// kept under a name that says so.
class EcfError : public std::runtime_error {
  public:
    EcfError(const std::string& original, std::string keptFile, std::string field,
             std::exception_ptr cause)
        : std::runtime_error(original),
          keptFile_(std::move(keptFile)),
          field_(std::move(field)),
          cause_(std::move(cause)) {}
    // Where the incomplete file was kept for diagnosis (empty when none).
    const std::string& keptFile() const { return keptFile_; }
    // The required field that stopped the run (see EcfRefusal), else empty.
    const std::string& field() const { return field_; }
    // Throws the failure as it was raised (a refusal, a cancellation asked by
    // the progress function, a database error).
    [[noreturn]] void rethrowCause() const { std::rethrow_exception(cause_); }

  private:
    std::string keptFile_;
    std::string field_;
    std::exception_ptr cause_;
};

// Called with the number of lines written so far.
using EcfProgress = std::function<void(int64_t lines)>;

// ---------------------------------------------------------------- the front door
//
// One run, the same shape as the ECD's generateEcd:
//
//   EcfOptions o{company, computationId, "ECF.txt", "0010"};
//   EcfResult r = generateEcf(connection, o, progress, store);
//   // r.message: the success text; r.notes: what to show beside it.
//
// The file is written into a private work file beside the target, read back
// against the published layout, handed to `store` (the computation's copy;
// optional) and only then renamed to the target: a failure anywhere leaves
// the final file and the stored copy as they were. Refusals found before
// writing throw EcfRefusal; anything later throws EcfError. Nothing is shown
// to the user here: the caller shows the result's message and notes.
//
// The run reads in a snapshot of its own, committed before the store; inside
// a caller's transaction it joins that one and commits nothing of it.

// Everything the ECF run takes from its window or command line.
struct EcfOptions {
    int64_t company = 0;        // the computation's company
    int64_t computationId = 0;  // ID_APURACAO_CONTABIL
    std::string fileName;       // the final file
    std::string layout;         // the layout code ("0010"), as BuscaVersaoECF gives it
};

struct EcfResult {
    std::string finalPath;  // the written file
    std::string message;    // kEcfSucesso
    // What the user must know about the file: lines the layout requires that
    // the books could not give, partners left out, blocks this program does
    // not write.
    std::vector<std::string> notes;
    int64_t records = 0;  // the file's line count as 9999 gives it
};

// Stores the run's complete file (the path to read it from) into the
// computation; called before the file takes its final name.
using EcfStore = std::function<void(const std::string& completedFile)>;

// Whether this program writes the layout of that code.
bool writesEcfLayout(std::string_view layoutCode);

EcfResult generateEcf(hostdb::Connection& connection, const EcfOptions& options,
                      const EcfProgress& progress = {}, const EcfStore& store = {});

inline constexpr const char* kEcfSucesso = "O arquivo do SPED ECF foi gerado com sucesso!";

}  // namespace sped::ecf
