// apuracao ecf (--db FILE | --pg CONNINFO) --apuracao ID --saida FILE
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "CliSupport.h"
#include "Command.h"
#include "computation/services/OpcoesGeracao.h"
#include "hostdb/Query.h"
#include "sped/ecf/EcfGenerator.h"

namespace cli {

namespace {

int usageError(const std::string& message) {
    return cli::usageError("ecf", message);
}

// Follows the same order as the ECD command: option values, paths, then the database. The two path
// checks need no connection, so they come before open().
int run(const ParsedArgs& args) {
    DatabaseArgs database(args);
    if (auto p = database.problem()) return usageError(*p);
    auto computation = wholeNumber(args.value("--apuracao"));
    if (!computation || *computation <= 0)
        return usageError("--apuracao deve ser o número (inteiro positivo) da apuração");
    const std::string output = args.value("--saida");
    if (auto p = outputPathProblem(output)) return refuse(*p);
    if (auto p = database.missing()) return refuse(*p);

    auto db = database.open();
    // The refusal covers both an open computation and one that is not there, so a second query
    // tells them apart. If the row exists, the ECF text about closing it is shown; if not, the
    // refusal's own text goes out unchanged.
    if (auto refusal = closedComputationRefusal(*db, *computation)) {
        // An existing computation is refused in the window's words for the ECF.
        bool exists =
            !db->scalar("SELECT 1 FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                        {{"ID", *computation}})
                 .isNull();
        return refuse(exists ? "A Apuração Contábil precisa estar fechada para gerar o arquivo do "
                               "SPED ECF!\nFeche-a antes (no sistema, aba \"Fechamento\" da "
                               "apuração, botão \"Fechar\")."
                             : *refusal);
    }
    // fileName is set after this call because the assignment replaces the whole options object.
    sped::ecf::EcfOptions o = computation::services::opcoesEcf(*db, *computation);
    o.fileName = output;
    // The empty case is tested first, since the next message puts the layout's name in its text.
    if (o.layout.empty()) return refuse("Não há leiaute ECF para o período da apuração.");
    if (!sped::ecf::writesEcfLayout(o.layout))
        return refuse("O leiaute ECF " + o.layout + " ainda não é gerado por este programa.");

    ProgressLine line("Registros gravados: ");
    std::cerr << "Gerando arquivo ECF (leiaute " << o.layout << ")...\n";
    // The clock starts after the checks, so the time reported covers the generation, with the
    // storing done inside it, and not the opening of the database.
    auto started = std::chrono::steady_clock::now();
    // As the window's "Gerar" does: the file into the computation with the
    // generation date and user, in one transaction, before the file takes its
    // final name; the success is told only after both.
    auto store = [&](const std::string& completed) {
        // `db` and `computation` are captured by reference; both outlive the call to generateEcf,
        // which is where this runs.
        storeGeneratedFile(*db, *computation, hostdb::StoredFileKind::Ecf, completed);
    };
    // Declared outside the try because the notes, message and path are read after it.
    sped::ecf::EcfResult result;
    try {
        result = sped::ecf::generateEcf(
            *db, o, [&](int64_t n) { line.show(n); }, store);
    } catch (const sped::ecf::EcfRefusal& e) {
        // Ends the rewritten progress line first, so that the refusal starts on a line of its own.
        line.finish();
        return refuse(e.what());
    } catch (const sped::ecf::EcfError& e) {
        line.finish();
        // Neither the final file nor the stored copy changed; the part
        // written is kept for diagnosis.
        std::cerr << "Erro ao gerar o arquivo do SPED ECF: " << e.what() << "\n";
        // The path is shown only when the exception carries one; an empty keptFile() means there
        // is no partial file to point to.
        if (!e.keptFile().empty())
            std::cerr << "O arquivo incompleto foi mantido em " << e.keptFile() << "\n";
        return kExitFailure;
    }
    line.finish();
    // Notes do not change the outcome: they go to stderr and the run still ends with kExitOk. That
    // leaves stdout with just the result message and the report line.
    for (const std::string& note : result.notes) std::cerr << "Atenção: " << note << "\n";
    std::cout << result.message << "\n";
    reportWrittenFile(
        result.finalPath, result.records,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return kExitOk;
}

}  // namespace

// Only --apuracao, --saida and the database can be given; whatever else the ECF needs comes from
// the computation through opcoesEcf. --saida is marked required, so run() can read it without
// asking has().
Command ecfCommand() {
    Command c;
    c.name = "ecf";
    c.usage = "ecf (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO";
    c.summary =
        "Gera o arquivo da ECF de uma apuração fechada (leiaute 0010, anos-calendário de 2023 em"
        " diante), guarda-o na apuração e registra a data e o usuário da geração, como o botão"
        " \"Gerar\" do sistema.";
    c.options = {
        dbOption(),
        pgOption(),
        computationOption(),
        {"--saida", "ARQUIVO", "Arquivo a gerar. A pasta precisa existir.", true},
    };
    c.details =
        "Exemplo (banco de demonstração):\n"
        "  apuracao demo-db demo.db\n"
        "  apuracao ecf --db demo.db --apuracao 1 --saida ECF.txt\n";
    c.run = run;
    return c;
}

}  // namespace cli
