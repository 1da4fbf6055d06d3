/*
 * Writes an output file so that its final name never shows a half-written one. OutputFile checks
 * the destination and creates a WorkFile beside it; the caller fills that, and install renames it
 * over the final name. After a failure keepFailed can save the partial content under another name.
 * A WorkFile deletes its file when destroyed unless one of those two has cleared its path.
 */
#include "util/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace util {

namespace {

std::string errnoText(int e) {
    return std::strerror(e);
}

// The name with links and "." / ".." resolved as far as it exists.
std::string resolved(const std::string& path) {
    // If the path cannot be resolved, the text as given is compared instead.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? path : p.string();
}

// Device and inode together identify a file, so links to it are recognised whatever their names.
bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void syncFolder(const std::string& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;  // the rename is done; only its durability is at stake
    ::fsync(dir);
    ::close(dir);
}

}  // namespace

// The umask can only take permissions away from 0640: 022 leaves 0640, 077 leaves 0600.
unsigned newFileMode() {
    unsigned mask = 0;
    bool known = false;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) {
            // The value follows the six characters of "Umask:" and is octal; strtoul skips the
            // blanks between.
            mask = static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
            known = true;
            break;
        }
    if (!known) {
        // Reading the umask means setting it: done once, under a lock.
        static std::mutex m;
        // Without the lock, a second caller could read the temporary 077 as the real mask and then
        // leave it set for the process.
        std::lock_guard<std::mutex> lock(m);
        mode_t old = ::umask(077);
        ::umask(old);
        mask = old;
    }
    return 0640u & ~mask;
}

// ---------------------------------------------------------------- WorkFile

WorkFile::WorkFile(const std::string& folder, const std::string& prefix) {
    // Long names are cut so the random suffix always fits the folder's limit.
    std::string base = prefix.size() > 180 ? prefix.substr(0, 180) : prefix;
    // The work file goes in the destination's own folder because rename cannot cross file systems.
    std::string name =
        (folder.empty() ? std::string(".") : folder) + "/" + base + ".parcial-XXXXXX";
    std::vector<char> templ(name.begin(), name.end());
    templ.push_back('\0');
    // mkostemp opens with O_CREAT | O_EXCL and mode 0600: never an existing
    // name, never through a link planted at it.
    fd_ = ::mkostemp(templ.data(), O_CLOEXEC);
    // path_ is still empty here, so a failed creation leaves no name to remove.
    if (fd_ < 0)
        throw std::runtime_error("Não foi possível criar um arquivo de trabalho na pasta " +
                                 folder + ": " + errnoText(errno));
    path_ = templ.data();
}

// An empty path means the file was installed or kept, and must not be deleted.
WorkFile::~WorkFile() {
    closeFd();
    if (!path_.empty()) ::unlink(path_.c_str());
}

void WorkFile::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    // One call may accept fewer bytes than asked, so the loop goes on from where it stopped. A
    // call interrupted by a signal is repeated.
    while (size > 0) {
        ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " + errnoText(errno));
        p += n;
        size -= static_cast<size_t>(n);
    }
}

void WorkFile::sync() {
    if (fd_ < 0) throw std::logic_error("Arquivo de trabalho já fechado");
    if (::fsync(fd_) != 0)
        throw std::runtime_error("Erro ao gravar o arquivo " + path_ + ": " + errnoText(errno));
}

void WorkFile::closeFd() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// ---------------------------------------------------------------- OutputFile

OutputFile::OutputFile(std::string finalPath, std::vector<std::string> protectedFiles)
    : final_(std::move(finalPath)), protected_(std::move(protectedFiles)) {
    if (final_.empty()) throw std::runtime_error("Informe o caminho do arquivo a gerar.");
    fs::path p(final_);
    folder_ = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    // Checking now reports a bad destination before any content is produced; install checks again
    // because the folder may have changed since.
    check();
}

void OutputFile::check() const {
    struct stat folder {};
    if (::stat(folder_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        throw std::runtime_error("A pasta do arquivo " + final_ + " não existe: " + folder_);
    struct stat out {};
    // stat follows links, so a link is judged by the file it points to.
    const bool exists = ::stat(final_.c_str(), &out) == 0;
    if (exists && S_ISDIR(out.st_mode))
        throw std::runtime_error("O caminho " + final_ +
                                 " é uma pasta; informe o nome do arquivo a gerar.");
    if (exists && !S_ISREG(out.st_mode))
        throw std::runtime_error("O caminho " + final_ + " não é um arquivo comum.");
    const std::string outName = resolved(final_);
    for (const std::string& db : protected_) {
        // The empty suffix is the database itself; the others are the files SQLite keeps beside
        // it.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const std::string companion = db + suffix;
            struct stat s {};
            // Identity catches links to an existing file. The comparison of names catches a
            // companion that does not exist yet, such as a "-wal" file SQLite would create later.
            const bool same = (exists && ::stat(companion.c_str(), &s) == 0 && sameFile(s, out)) ||
                              resolved(companion) == outName;
            if (same)
                throw std::runtime_error("O arquivo " + final_ + " é o banco de dados em uso (" +
                                         companion +
                                         "); informe outro nome para o arquivo a gerar.");
        }
    }
}

std::unique_ptr<WorkFile> OutputFile::newWorkFile() const {
    return std::make_unique<WorkFile>(folder_, fs::path(final_).filename().string());
}

void OutputFile::install(WorkFile& work) const {
    if (!work.present()) throw std::logic_error("Arquivo de trabalho ausente");
    check();
    // A replaced file keeps its mode; a new one gets no more than 0640.
    struct stat old {};
    // The mask drops the file type bits that st_mode also carries.
    const mode_t mode = ::stat(final_.c_str(), &old) == 0 ? (old.st_mode & 07777)
                                                          : static_cast<mode_t>(newFileMode());
    // The mode is set before the rename, so the file never appears under its final name with the
    // work file's 0600.
    if (work.fd() >= 0) {
        if (::fchmod(work.fd(), mode) != 0)
            throw std::runtime_error("Não foi possível ajustar as permissões de " + work.path() +
                                     ": " + errnoText(errno));
        // The data must reach the disk before the name does, or a crash could leave the final name
        // on incomplete content.
        work.sync();
    } else if (::chmod(work.path().c_str(), mode) != 0) {
        throw std::runtime_error("Não foi possível ajustar as permissões de " + work.path() + ": " +
                                 errnoText(errno));
    }
    // rename replaces the name in one step (a link at the final name is
    // replaced, never followed): until it succeeds the previous complete file
    // stays where it was.
    if (::rename(work.path().c_str(), final_.c_str()) != 0)
        throw std::runtime_error("Não foi possível gravar o arquivo " + final_ + ": " +
                                 errnoText(errno));
    // The work name no longer exists; clearing it keeps the destructor from deleting whatever
    // might later take that name.
    work.path_.clear();
    work.closeFd();
    syncFolder(folder_);
}

// Returns the name under which the partial file remains, or an empty string if there is none. The
// final name is left alone.
std::string OutputFile::keepFailed(WorkFile& work) const noexcept {
    if (!work.present()) return {};
    work.closeFd();
    try {
        // Tries ".incompleto", then ".incompleto-2" up to "-99", so earlier failed files are kept.
        for (int i = 1; i <= 99; ++i) {
            std::string name = final_ + ".incompleto";
            if (i > 1) name += "-" + std::to_string(i);
            // link() never replaces nor follows what is at the new name.
            if (::link(work.path().c_str(), name.c_str()) == 0) {
                ::unlink(work.path().c_str());
                work.path_.clear();
                return name;
            }
            // Only a name already taken is worth another try; other errors would repeat.
            if (errno != EEXIST) break;
        }
        // A file system without links: the work file stays under its own name.
        std::string kept = work.path();
        work.path_.clear();
        return kept;
    } catch (...) {
        // path_ is still set here, so the destructor removes the file.
        return {};
    }
}

void writeOutput(const std::string& finalPath, const void* data, size_t size,
                 const std::vector<std::string>& protectedFiles) {
    // If writing or installing throws, the work file is deleted as work goes out of scope, and the
    // previous output stays.
    OutputFile target(finalPath, protectedFiles);
    auto work = target.newWorkFile();
    work->write(data, size);
    target.install(*work);
}

}  // namespace util
