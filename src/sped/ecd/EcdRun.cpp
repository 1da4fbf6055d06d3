#include "sped/ecd/EcdRun.h"

#include <chrono>

#include "hostdb/routines/SqlFunctions.h"
#include "sped/Block9.h"

namespace sped::ecd {

EcdRun::EcdRun(hostdb::Connection& c, const EcdOptions& options, const EcdLayout& layout,
               ScratchLists& lists, const util::OutputFile& target, util::WorkFile& workFile,
               const EcdProgress& progress)
    : target_(target), progress_(progress) {
    out_ = std::make_unique<SpedWriter>(workFile);
    // The journal's lines written so far on its own session count too, so the
    // figure grows steadily instead of jumping when the journal is taken in.
    if (progress) out_->onProgress([this](int64_t n) { progress_(n + journalLines_.load()); }, 200);
    ctx_ = std::make_unique<EcdContext>(c, *out_, layout, options, lists);
}

EcdRun::~EcdRun() {
    if (journal_.valid()) {
        stopJournal_ = true;
        journalSession_->interrupt();
        journal_.wait();
    }
    journalOut_.reset();
    journalFile_.reset();  // removes the journal's work file
}

void EcdRun::writeFile() {
    EcdContext& ctx = *ctx_;
    ctx.loadRows();
    writeBlock0(ctx);
    writeBlockI(ctx, *this);
    writeBlockJ(ctx);
    if (ctx.indEscCons == "S" && ctx.layout.writes("K001")) writeBlockK(ctx);
    const Block9Counts counts = sped::writeBlock9(*out_, ctx.layout);
    ctx.lines9900 = counts.lines9900;
    ctx.totalLines = counts.totalLines;
    out_->close();
}

// ---------------------------------------------------------------- I200/I250

void EcdRun::start() {
    // Only a session given by the caller, on the same snapshot as this one;
    // without it the journal is written in turn, by this session.
    if (!ctx_->o.concurrentJournal || !journalReader_) return;
    std::unique_ptr<hostdb::Connection> reader = std::move(journalReader_);
    // The journal's query converts amounts with the database's own function.
    hostdb::routines::registerSqlFunctions(*reader);
    journalFile_ = target_.newWorkFile();
    journalOut_ = std::make_unique<SpedWriter>(*journalFile_);
    journalOut_->onProgress([this](int64_t n) { journalLines_ = n; }, 4096);
    journalSession_ = std::move(reader);
    journal_ = std::async(std::launch::async, [this, scope = journalScope(*ctx_)] {
        writeJournal(*journalSession_, scope, ctx_->layout, *ctx_->chart, *journalOut_,
                     &stopJournal_);
        journalOut_->close();
    });
}

void EcdRun::writeHere() {
    if (!journal_.valid()) {
        writeJournal(ctx_->c, journalScope(*ctx_), ctx_->layout, *ctx_->chart, *out_);
        return;
    }
    // The progress goes on showing the journal's lines while it is waited for.
    while (journal_.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (progress_) progress_(out_->records() + journalLines_.load());
    journal_.get();     // the journal's own failure, if any
    journalLines_ = 0;  // from here on they are the writer's own
    out_->append(*journalOut_);
    journalOut_.reset();
    journalFile_.reset();
}

}  // namespace sped::ecd
