// The ECF generator: one run writes the blocks in file order into a work file
// beside the target, hands the complete file to be stored and then puts it at
// the target's name.
#include "sped/ecf/EcfGenerator.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "hostdb/Sessions.h"
#include "sped/Block9.h"
#include "sped/Generation.h"
#include "sped/SpedWriter.h"
#include "sped/StructureCheck.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfLayout.h"
#include "sped/ecf/EcfStructure.h"
#include "util/OutputFile.h"
#include "util/Rotinas.h"
#include "util/Text.h"

namespace sped::ecf {

namespace {

// Branches whose balances are added up: the company's affiliate links, its
// own active branches, then the head office (0).
void selectBranches(hostdb::Connection& c, int64_t company) {
    util::LimpaClausulaIn(c, hostdb::scratch::kBranches);
    hostdb::Query q(c,
                    "SELECT F.ID_FILIAL FROM FILIAL F"
                    " JOIN EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL"
                    " WHERE F.CODIGO_EMPRESA_FILIAL = :E AND F.ATIVO = 1 AND F.COLIGADA = 1"
                    " ORDER BY F.ID_FILIAL");
    hostdb::Query own(c,
                      "SELECT F.ID_FILIAL FROM FILIAL F"
                      " JOIN EMPRESA E ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL"
                      " WHERE F.CODIGO_EMPRESA = :E AND F.ATIVO = 1 AND F.COLIGADA = 0"
                      " ORDER BY F.ID_FILIAL");
    std::vector<int64_t> ids;
    for (hostdb::Query* query : {&q, &own}) {
        query->bind("E", company);
        for (query->open(); !query->eof(); query->next()) ids.push_back(query->field(0).asInt());
        query->close();
    }
    ids.push_back(0);
    for (int64_t id : ids) util::GravaClausulaIn(c, hostdb::scratch::kBranches, hostdb::Value(id));
    util::ClausulaInPronta(c);
}

// The blocks that the taxation form requires and this program does not
// write (the module writes blocks 0, J, K, L, M, V, W, Y and 9): the file is
// valid only once they are completed in the federal program.
std::vector<std::string> missingBlocks(const EcfHeader& h) {
    std::vector<std::string> avisos;
    if (!h.formaTributacao) return avisos;
    const int64_t forma = *h.formaTributacao;
    const std::string per = util::trim(h.formaTribPer);
    // Forms mixing two profits by quarter take the quarters' form.
    const bool presumido =
        forma == 5 || (forma == 7 && per != "A") || ((forma == 3 || forma == 4) && per == "P");
    const bool arbitrado = forma == 6 || ((forma == 2 || forma == 4 || forma == 7) && per == "A");
    auto falta = [&](const char* bloco, const char* assunto) {
        avisos.push_back(std::string("Este programa não gera o bloco ") + bloco + " (" + assunto +
                         "), que a forma de tributação " + std::to_string(forma) +
                         " exige: complete-o no programa da ECF antes de transmitir o arquivo.");
    };
    if (presumido) falta("P", "Lucro Presumido");
    if (arbitrado) falta("T", "Lucro Arbitrado");
    if (forma == 8 || forma == 9) falta("U", "Imunes e Isentas");
    return avisos;
}

}  // namespace

bool writesEcfLayout(std::string_view layoutCode) {
    return findEcfLayout(layoutCode) != nullptr;
}

EcfResult generateEcf(hostdb::Connection& c, const EcfOptions& o, const EcfProgress& progress,
                      const EcfStore& store) {
    const EcfLayout* layout = findEcfLayout(o.layout);
    if (!layout)
        throw EcfRefusal(EcfRefusal::Kind::Layout,
                         "O leiaute ECF " + o.layout + " ainda não é gerado por este programa.");
    // An output that cannot be (a folder, the database) fails here, before
    // anything is written or stored.
    std::optional<util::OutputFile> target;
    try {
        target.emplace(o.fileName, hostdb::databaseFiles(c));
    } catch (const std::runtime_error& e) {
        throw EcfRefusal(EcfRefusal::Kind::Output, e.what());
    }
    // One generation of a computation's ECF at a time.
    std::shared_ptr<void> exclusive = hostdb::tryExclusive(c, kEcfGeneration, o.computationId);
    if (!exclusive)
        throw EcfRefusal(EcfRefusal::Kind::Busy,
                         "Já existe uma geração do arquivo ECF desta apuração em andamento (outro "
                         "usuário ou outra janela). Aguarde o término e tente novamente.");
    std::unique_ptr<util::WorkFile> work = target->newWorkFile();
    // Every read of the run sees one state of the books: a snapshot of its
    // own, or the caller's transaction, which the run joins and leaves open.
    hostdb::TransactionScope snapshot(c, hostdb::startSnapshot);
    EcfResult result;
    try {
        SpedWriter out(*work);
        if (progress) out.onProgress(progress, 200);
        selectBranches(c, o.company);
        EcfContext ctx{c, out, *layout, o.company, o.computationId, {}, {}, {}};
        writeBlock0(ctx);
        writeBlockJ(ctx);
        if (layout->writes("K001")) writeBlockK(ctx);
        if (layout->writes("L001")) writeBlockL(ctx);
        if (layout->writes("M001")) writeBlockM(ctx);
        writeBlocksVWY(ctx);
        result.records = sped::writeBlock9(ctx.out, ctx.layout).totalLines;
        result.notes = std::move(ctx.avisos);
        for (std::string& a : missingBlocks(ctx.header)) result.notes.push_back(std::move(a));
        // Closed and flushed before anything is announced: a failed flush (a
        // full disk) is a failure.
        out.close();
        // Read back against the published layout: a file the validator would
        // reject for its structure is a failure, not a success.
        checkSpedStructure(work->path(), ecfStructure0010());
        work->sync();
        snapshot.commit();  // the store is a write of its own
        // Stored, then put in place: the computation keeps exactly this run's
        // complete file.
        if (store) store(work->path());
        target->install(*work);
    } catch (...) {
        std::string field, text = "erro desconhecido";
        try {
            throw;
        } catch (const EcfRefusal& e) {
            field = e.field();
            text = e.what();
        } catch (const std::exception& e) {
            text = e.what();
        } catch (...) {
        }
        throw EcfError(text, target->keepFailed(*work), field, std::current_exception());
    }
    result.finalPath = target->finalPath();
    result.message = kEcfSucesso;
    return result;
}

}  // namespace sped::ecf
