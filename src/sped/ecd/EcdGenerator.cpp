#include "sped/ecd/EcdGenerator.h"

#include <algorithm>
#include <cctype>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "hostdb/Sessions.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/StructureCheck.h"
#include "sped/ecd/EcdFiles.h"
#include "sped/ecd/EcdRun.h"
#include "sped/ecd/EcdStructure.h"
#include "util/OutputFile.h"
#include "util/Rotinas.h"
#include "util/Text.h"

namespace sped::ecd {

EcdError::EcdError(const std::string& original, const std::string& keptFile, Kind kind,
                   EcdField field)
    : std::runtime_error(
          "Ocorreu um erro tentar gerar o arquivo ECD. Segue abaixo o erro retornado.\n" +
          original +
          (keptFile.empty() ? std::string() : "\nO arquivo incompleto foi mantido em " + keptFile)),
      original_(original),
      keptFile_(keptFile),
      kind_(kind),
      field_(field) {}

namespace {

// A failure of the run, with what stopped it.
EcdError failure(const std::exception& e, const std::string& kept) {
    if (dynamic_cast<const Cancelled*>(&e))
        return EcdError(e.what(), kept, EcdError::Kind::Cancelled);
    if (const auto* r = dynamic_cast<const EcdRefusal*>(&e))
        return EcdError(e.what(), kept, EcdError::Kind::Refused, r->field());
    return EcdError(e.what(), kept);
}

bool isHash(const std::string& s) {
    return s.size() == 40 && std::all_of(s.begin(), s.end(), [](char ch) {
               return std::isxdigit(static_cast<unsigned char>(ch));
           });
}

bool isWholeNumber(const std::string& s) {
    if (s.empty()) return false;
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

}  // namespace

EcdResult generateEcd(hostdb::Connection& c, const EcdOptions& o, const EcdProgress& progress,
                      const EcdStore& store) {
    const EcdLayout* layout = findLayout(o.layout);
    if (!layout)
        throw EcdRefusal(EcdRefusal::Kind::Error,
                         "Versão de leiaute ECD não suportada: " + o.layout);

    // 1. Head company for the branch lookups.
    const int64_t head = util::EmpresaDaFilial(c, o.company);

    // 2. Period gate; an empty date counts as one before 2014.
    const hostdb::Date gate(2014, 1, 1);
    if (layout->periodGate && (!o.end || *o.end < gate || !o.start || *o.start < gate))
        throw EcdRefusal(EcdRefusal::Kind::Warning,
                         "Período não permitido nesta versão. Para datas até 31/12/2013 "
                         "utilizar a versão anterior específica para o período!");

    ScratchLists lists(c);
    // 3. Branch selection list, only when the memo holds any text.
    bool anyText = false;
    for (const auto& l : o.branchLines)
        if (!l.empty()) anyText = true;
    if (anyText) {
        lists.clear(hostdb::scratch::kBranches);
        hostdb::Query q(c,
                        "SELECT ID_FILIAL FROM FILIAL WHERE CODIGO_EMPRESA = :EMPRESA"
                        " AND CODIGO_FILIAL = :CODIGO AND ATIVO = 1");
        for (const auto& raw : o.branchLines) {
            std::string line = util::trim(raw);
            if (line.empty()) continue;
            std::optional<int64_t> id;
            if (line == "0") {
                id = 0;
            } else if (isWholeNumber(line)) {
                q.bind("EMPRESA", head).bind("CODIGO", static_cast<int64_t>(std::stoll(line)));
                q.open();
                if (!q.eof()) id = q.field(0).asInt();
                q.close();
            }
            if (!id)
                throw EcdRefusal(EcdRefusal::Kind::Error,
                                 "Filial (" + line + ") não cadastrada para empresa informada!",
                                 EcdField::Branches);
            lists.add(hostdb::scratch::kBranches, *id);
        }
    }

    // 4. Consolidated branch list.
    if (layout->consolidatedBranchList) {
        lists.clear(hostdb::scratch::kConsolidatedBranches);
        hostdb::Value cons = c.scalar(
            "SELECT ESCRITURACAO_CONSOLIDADA FROM APURACAO_CONTABIL"
            " WHERE ID_APURACAO_CONTABIL = :ID",
            {{"ID", o.computationId}});
        if (!cons.isNull() && cons.asString() == "1") {
            c.execute(
                "INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) SELECT :CHAVE, F.ID_FILIAL FROM FILIAL F"
                " WHERE F.ATIVO = 1 AND F.COLIGADA = 0 AND F.CODIGO_EMPRESA IN"
                " (SELECT CODIGO_EMPRESA FROM ECD_EMPRESA_CONSOLIDADA"
                "  WHERE ID_APURACAO_CONTABIL = :ID)",
                {{"ID", o.computationId}, {"CHAVE", hostdb::scratch::kConsolidatedBranches}});
            lists.add(hostdb::scratch::kConsolidatedBranches, int64_t{0});
        }
    }
    util::ClausulaInPronta(c);

    // 6. The dialog's own checks.
    if (!o.start)
        throw EcdRefusal(EcdRefusal::Kind::Error, "É necessário informar a Data Inicial!",
                         EcdField::Start);
    if (!o.end)
        throw EcdRefusal(EcdRefusal::Kind::Error, "É necessário informar a Data Final!",
                         EcdField::End);
    if (*o.start > *o.end)
        throw EcdRefusal(EcdRefusal::Kind::Error,
                         "A Data Final deverá ser maior que a Data Inicial!", EcdField::End);
    if (util::trim(o.order).empty())
        throw EcdRefusal(EcdRefusal::Kind::Error, "É necessário preencher o campo Ordem!",
                         EcdField::Order);
    if (util::trim(o.fileName).empty())
        throw EcdRefusal(EcdRefusal::Kind::Error,
                         "É necessário informar o Caminho onde o Arquivo será gerado!",
                         EcdField::Output);

    // The book is the computation's company's: its 0000 comes from the
    // computation, so another company's chart and balances would make one
    // file of two companies.
    hostdb::Query a(c,
                    "SELECT CODIGO_EMPRESA, ECD_FINALIDADE_ESCRITURACAO,"
                    " ECD_HASH_ESCRITU_SUBSTITUIDA FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", o.computationId).open();
    if (!a.eof()) {
        const int64_t own = a.field(0).asInt();
        if (o.company != own)
            throw EcdRefusal(EcdRefusal::Kind::Error,
                             "A empresa " + std::to_string(o.company) +
                                 " não é a empresa da apuração (" + std::to_string(own) +
                                 "): a ECD da apuração é gerada para a empresa dela.",
                             EcdField::Company);
        // A substitute book names the file it replaces by its hash, which the
        // validator requires: 40 hexadecimal characters.
        if (util::trim(a.field(1).asString()) == "1" && !isHash(util::trim(a.field(2).asString())))
            throw EcdRefusal(EcdRefusal::Kind::Error,
                             "É necessário informar o Hash da Escrituração Substituída (40 "
                             "caracteres hexadecimais) quando a Finalidade da Escrituração for "
                             "Substituta.",
                             EcdField::SubstitutedHash);
    }
    a.close();

    // The output is checked before anything is written: never the database,
    // never a folder. Every file of the run is a fresh private work file
    // beside it, and the final name changes only by renaming a complete one.
    std::optional<util::OutputFile> target;
    try {
        target.emplace(o.fileName, hostdb::databaseFiles(c));
    } catch (const std::runtime_error& e) {
        throw EcdRefusal(EcdRefusal::Kind::Error, e.what(), EcdField::Output);
    }
    // One generation of a computation's ECD at a time: a second one (another
    // user, another window) is refused instead of racing the first.
    std::shared_ptr<void> exclusive;
    if (o.computationId) {
        exclusive = hostdb::tryExclusive(c, kEcdGeneration, o.computationId);
        if (!exclusive)
            throw EcdRefusal(EcdRefusal::Kind::Warning,
                             "Já existe uma geração do arquivo ECD desta apuração em andamento "
                             "(outro usuário ou outra janela). Aguarde o término e tente "
                             "novamente.");
    }
    // Every read of the run sees one state of the books: a snapshot of this
    // session, shared with the journal's session when the database can
    // prove both see the same state; otherwise the journal is written in
    // turn on this one. Inside a caller's transaction the run joins it and
    // ends nothing: the caller commits or rolls back.
    // A second session that could not be had is told in the run's notes:
    // the file is the same, only slower to write.
    std::unique_ptr<hostdb::Connection> reader;
    std::string inTurn;
    hostdb::TransactionScope snapshot(c, [&](hostdb::Connection& s) {
        if (o.concurrentJournal) {
            try {
                reader = s.openReader();
            } catch (const std::exception& e) {
                reader.reset();
                inTurn =
                    "Não foi possível abrir uma segunda sessão do banco de dados para gravar o "
                    "diário (I200/I250) em paralelo; ele foi gravado em sequência, nesta sessão. "
                    "Motivo: " +
                    std::string(e.what());
            }
        }
        if (reader && !hostdb::startSharedSnapshot(s, *reader))
            inTurn =
                "A segunda sessão do banco de dados não pôde ler o mesmo estado dos livros "
                "(lançamentos gravados por outros usuários durante o início da geração); o "
                "diário (I200/I250) foi gravado em sequência, nesta sessão.";
        if (!inTurn.empty()) reader.reset();
        if (!reader) hostdb::startSnapshot(s);
    });

    std::unique_ptr<util::WorkFile> work;
    EcdTotals totals;
    int64_t lines9900 = 0;
    std::vector<std::string> notes;
    try {
        work = target->newWorkFile();
        EcdRun run(c, o, *layout, lists, *target, *work, progress);
        if (reader) run.useJournalReader(std::move(reader));
        run.writeFile();
        totals.totalLines = run.totalLines();
        totals.blockILines = run.blockILines();
        lines9900 = run.lines9900();
        notes = run.notes();
        if (!inTurn.empty()) notes.push_back(inTurn);
    } catch (const std::exception& e) {
        std::string kept = work ? target->keepFailed(*work) : std::string();
        throw failure(e, kept);
    }

    EcdResult result;
    result.records = totals.totalLines;
    result.notes = std::move(notes);
    // Nothing is delivered nor stored when the totals cannot be written in:
    // the file with its placeholders is kept for the manual replacement the
    // message asks for.
    auto manualReplacement = [&]() {
        const std::string total = std::to_string(totals.totalLines);
        result.message =
            "Erro ao Substituir totalizadores do arquivo, devido ao tamanho do mesmo. \r"
            "Substitua manualmente as palavras \"QTD_LIN_I030\"  por " +
            total + "\r, \"QTD_LIN_J900\" por " + total + "\r, \"QTD_LIN_I990\" por " +
            std::to_string(totals.blockILines) + "\r, \"QTD_LIN_9900\" por " +
            std::to_string(lines9900);
        result.keptFile = target->keepFailed(*work);
        if (!result.keptFile.empty())
            result.message += "\rO arquivo a corrigir foi mantido em " + result.keptFile;
        return result;
    };
    std::unique_ptr<util::WorkFile> stamped;
    try {
        stamped = target->newWorkFile();
        substituiTotalizadores(*work, *stamped, totals);
    } catch (const std::exception&) {
        return manualReplacement();
    }
    // Every file is flushed and read back against the published layout (9.00
    // is the one layout written here) before it takes the final name; a file
    // that fails is not delivered, and the work file stays for inspection.
    // Both run beside the store, which is committed only once they passed.
    std::future<void> verifying = std::async(std::launch::async, [&stamped] {
        stamped->sync();
        checkSpedStructure(stamped->path(), ecdStructure900());
    });
    auto verified = [&]() {
        try {
            verifying.get();
        } catch (const SpedStructureError& e) {
            throw EcdError(e.what(), target->keepFailed(*work));
        } catch (const std::exception&) {
            return false;
        }
        return true;
    };
    // The snapshot ends first: the store is a write of its own. Inside a
    // caller's transaction the store cannot be undone alone, so it waits.
    snapshot.commit();
    const bool alongside = store && !c.inTransaction();
    if (!alongside && !verified()) return manualReplacement();
    try {
        // Stored before it takes the final name: what the computation keeps
        // is this run's complete file, and a failed store delivers nothing.
        if (store) {
            hostdb::TransactionScope storing(c);
            store(stamped->path());
            if (alongside && !verified()) return manualReplacement();
            storing.commit();
        }
        target->install(*stamped);
    } catch (const EcdError&) {
        throw;
    } catch (const std::exception& e) {
        if (verifying.valid()) verifying.wait();
        std::string kept = target->keepFailed(*stamped);
        throw failure(e, kept);
    }
    result.finalPath = target->finalPath();
    result.totalsReplaced = true;
    result.message = "Processamento Concluído!";
    return result;
}

}  // namespace sped::ecd
