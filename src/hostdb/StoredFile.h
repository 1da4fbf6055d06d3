#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "hostdb/Connection.h"

// The files a computation keeps: the last generated ECD and ECF and the term
// of verification of a substitute ECD. They live in APURACAO_CONTABIL_ARQUIVO,
// out of the computation's row (saving the row never rewrites them), in parts
// of kStoredFilePart bytes, and are streamed in and out in blocks: memory does
// not grow with the file. Every reader and writer goes through here.
namespace hostdb {

enum class StoredFileKind { Ecd, Ecf, Termo };

// The kind as kept in APURACAO_CONTABIL_ARQUIVO.TIPO: "ECD", "ECF", "RTF".
const char* storedFileCode(StoredFileKind kind);

// Size of the parts, and of the blocks files are read and written in.
inline constexpr size_t kStoredFilePart = size_t{1} << 20;

// The next bytes of a file, at most `capacity`, into `buffer`; 0 at its end.
// Throws when the file cannot be read.
using ByteSource = std::function<size_t(unsigned char* buffer, size_t capacity)>;
// One block of a stored file, in order.
using ByteSink = std::function<void(const unsigned char* data, size_t size)>;

// Stores what `source` gives as the computation's file of `kind`, replacing
// the one stored before, then runs `alsoInTransaction` (the generation's
// stamp, the term's name). All or nothing: when anything fails the previous
// file and what `alsoInTransaction` changes stay as they were. Inside the
// caller's transaction it works under a savepoint; otherwise in its own.
void storeFile(Connection& c, int64_t computation, StoredFileKind kind, const ByteSource& source,
               const std::function<void()>& alsoInTransaction = {});

// The same for the file at `path`, read in blocks ("Não foi possível ler o
// arquivo ..." when it cannot be opened or read).
void storeFileFromPath(Connection& c, int64_t computation, StoredFileKind kind,
                       const std::string& path,
                       const std::function<void()>& alsoInTransaction = {});

// Hands the stored file to `sink` block by block, from one state of the
// database; false, without calling `sink`, when none is stored.
bool readStoredFile(Connection& c, int64_t computation, StoredFileKind kind, const ByteSink& sink);

// Writes the stored file to `path` byte for byte; false when none is stored
// (the path is then left alone).
bool exportStoredFile(Connection& c, int64_t computation, StoredFileKind kind,
                      const std::string& path);

bool hasStoredFile(Connection& c, int64_t computation, StoredFileKind kind);

// Removes the stored file, then runs `alsoInTransaction`, all or nothing.
void removeStoredFile(Connection& c, int64_t computation, StoredFileKind kind,
                      const std::function<void()>& alsoInTransaction = {});

// Schema upgrade: the values of the computation row's column `column` (a
// BLOB or text column of APURACAO_CONTABIL) become stored files of `kind`,
// byte for byte; the column itself is left to the caller.
void moveStoredFileColumn(Connection& c, const std::string& column, StoredFileKind kind);

}  // namespace hostdb
