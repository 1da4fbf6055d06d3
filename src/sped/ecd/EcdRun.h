#pragma once
#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "hostdb/Connection.h"
#include "sped/SpedWriter.h"
#include "sped/ecd/EcdContext.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"
#include "util/OutputFile.h"

namespace sped::ecd {

// One generation run of one layout: the blocks in file order, and the journal
// written on a session of its own beside the rest of block I.
class EcdRun : private JournalHandOff {
  public:
    EcdRun(hostdb::Connection& c, const EcdOptions& options, const EcdLayout& layout,
           ScratchLists& lists, const util::OutputFile& target, util::WorkFile& workFile,
           const EcdProgress& progress);
    ~EcdRun() override;
    EcdRun(const EcdRun&) = delete;
    EcdRun& operator=(const EcdRun&) = delete;
    // A second session on the same snapshot as the run's, which writes the
    // journal beside the rest of block I; without one the journal is written
    // in turn on the run's session.
    void useJournalReader(std::unique_ptr<hostdb::Connection> reader) {
        journalReader_ = std::move(reader);
    }
    void writeFile();
    int64_t totalLines() const { return ctx_->totalLines; }
    int64_t blockILines() const { return ctx_->blockILines; }
    int64_t lines9900() const { return ctx_->lines9900; }
    // What the user should know of the run (late entries written as ordinary ones).
    const std::vector<std::string>& notes() const { return ctx_->notes; }

  private:
    // Starts writing the journal on a session of its own into a file beside
    // the work file, when the database gives one; writeHere then takes it in.
    void start() override;
    void writeHere() override;

    std::unique_ptr<SpedWriter> out_;
    std::unique_ptr<EcdContext> ctx_;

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
