#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace util {

// A work file created fresh and private (a random name taken with O_EXCL,
// mode 0600) in a given folder. Removed when destroyed unless it was moved
// away by OutputFile::install or OutputFile::keepFailed.
class WorkFile {
  public:
    WorkFile(const std::string& folder, const std::string& prefix);
    ~WorkFile();
    WorkFile(const WorkFile&) = delete;
    WorkFile& operator=(const WorkFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // Appends bytes; throws on failure (a full disk).
    void write(const void* data, size_t size);
    // Flushes the file's data to the disk; throws on failure.
    void sync();
    // Closes the descriptor (the file stays until the object goes).
    void closeFd();
    bool present() const { return !path_.empty(); }

  private:
    friend class OutputFile;
    int fd_ = -1;
    std::string path_;  // empty once moved away or removed
};

// The one way a generated file reaches its final name. The final name is
// checked first (not empty, not a folder, its folder present, not the
// database or one of its companions, links resolved); work files are taken
// fresh in the final file's folder; the final file is replaced only by an
// atomic rename of a complete, flushed work file, keeping the replaced
// file's mode (a new file gets 0640 or what the umask leaves, the stricter).
class OutputFile {
  public:
    // `protectedFiles`: files the output must never be (the open database);
    // their "-wal", "-shm" and "-journal" companions are protected too.
    // Throws std::runtime_error with a message for the user.
    OutputFile(std::string finalPath, std::vector<std::string> protectedFiles);

    const std::string& finalPath() const { return final_; }
    const std::string& folder() const { return folder_; }

    // A new private work file beside the final file.
    std::unique_ptr<WorkFile> newWorkFile() const;
    // Flushes `work` and renames it over the final name (the final name is
    // checked again just before). The work file is gone afterwards.
    void install(WorkFile& work) const;
    // Moves a failed run's work file out of the way under a name that says it
    // is incomplete ("ECD.txt.incompleto", ".incompleto-2" ...), never
    // replacing anything; returns that name (empty when it could not be kept).
    std::string keepFailed(WorkFile& work) const noexcept;

  private:
    void check() const;

    std::string final_;
    std::string folder_;
    std::vector<std::string> protected_;
};

// A whole file written at once through OutputFile (an export of stored bytes).
void writeOutput(const std::string& finalPath, const void* data, size_t size,
                 const std::vector<std::string>& protectedFiles);

// The mode a new file gets: 0640 less what the umask takes away.
unsigned newFileMode();

}  // namespace util
