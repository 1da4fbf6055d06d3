// apuracao ecd --db FILE --apuracao ID --saida FILE --ordem N [--filial CODE]...
//               [--natureza 1..12]... [--empresa CODE]
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "CliSupport.h"
#include "Command.h"
#include "computation/services/OpcoesGeracao.h"
#include "hostdb/Query.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"

namespace cli {

namespace {

int usageError(const std::string& message) {
    return cli::usageError("ecd", message);
}

// Checks go from cheap to costly: option values first (usage status), then paths, then the
// database's contents (failure status), and only then the generation. A new check belongs in the
// group whose status it returns.
int run(const ParsedArgs& args) {
    DatabaseArgs database(args);
    if (auto p = database.problem()) return usageError(*p);
    // An option given as "--apuracao=" passes the parser with an empty value; it is stopped here
    // because an empty text is no number.
    auto computation = wholeNumber(args.value("--apuracao"));
    if (!computation || *computation <= 0)
        return usageError("--apuracao deve ser o número (inteiro positivo) da apuração");
    // NUM_ORD is the book's order number: a positive whole number.
    auto orderNumber = wholeNumber(args.value("--ordem"));
    if (!orderNumber || *orderNumber <= 0)
        return usageError(
            "--ordem deve ser um número inteiro positivo (o número de ordem do livro)");
    // Stays empty without --empresa, and is passed on that way to opcoesEcd. Only a code typed by
    // the user is looked up in EMPRESA further down.
    std::optional<int64_t> company;
    if (args.has("--empresa")) {
        company = wholeNumber(args.value("--empresa"));
        if (!company || *company <= 0) return usageError("--empresa deve ser um código de empresa");
    }
    // Every box starts unmarked. "--natureza 3" sets natures[2], and repeating a number changes
    // nothing. The range test must precede the write, since it keeps the index within 0 to 11.
    std::array<bool, 12> natures{};
    for (const auto& v : args.values("--natureza")) {
        auto n = wholeNumber(v);
        if (!n || *n < 1 || *n > 12)
            return usageError("--natureza vai de 1 a 12 (recebido: " + v + ")");
        natures[*n - 1] = true;
    }
    // The number is parsed only to check it; the code goes on as the text typed, in the order
    // given, repeats included. Unlike the company, 0 is allowed.
    std::vector<std::string> branches;
    for (const auto& v : args.values("--filial")) {
        auto n = wholeNumber(v);
        if (!n || *n < 0) return usageError("--filial deve ser um código de filial (0 = matriz)");
        branches.push_back(v);
    }
    const std::string output = args.value("--saida");
    // Both path checks come before the database is opened, so a mistyped folder or file name is
    // told at once.
    if (auto p = outputPathProblem(output)) return refuse(*p);
    if (auto p = database.missing()) return refuse(*p);
    // The book receives the order number as typed; the parsed value above served only for the
    // check.
    const std::string order = args.value("--ordem");

    auto db = database.open();
    // Has to come before the queries below, which take for granted that the computation can be
    // used.
    if (auto refusal = closedComputationRefusal(*db, *computation)) return refuse(*refusal);
    hostdb::Query a(*db,
                    "SELECT ECD_FINALIDADE_ESCRITURACAO, ECD_NOME_ARQUIVO_RTF"
                    " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", *computation).open();
    // True only when both hold: the purpose is "1" and no RTF file name is recorded. Purpose "1"
    // with a name, or another purpose without one, goes on.
    const bool semTermo = a.field(0).asString() == "1" && a.field(1).asString().empty();
    a.close();
    if (semTermo)
        return refuse(
            "Operação não permitida!\nÉ necessário Informar o Termo de Verificação quando a "
            "Finalidade da Escrituração for Substituta.");

    // A company that does not exist would give a near-empty book.
    if (company &&
        db->scalar("SELECT 1 FROM EMPRESA WHERE CODIGO_EMPRESA = :E", {{"E", *company}}).isNull())
        return refuse("Empresa " + std::to_string(*company) + " não cadastrada.");
    // The computation supplies the starting options and the command line then overrides them, so
    // the assignments must follow this call. Branches are replaced only if some were given, while
    // the natures are always replaced, even with none marked.
    sped::ecd::EcdOptions o = computation::services::opcoesEcd(*db, *computation, company);
    if (!branches.empty()) o.branchLines = branches;
    o.order = order;
    o.natures = natures;
    o.fileName = output;
    // Two different refusals: an empty layout means none applies to the period, while a named one
    // that findLayout does not know exists but cannot be written here.
    if (o.layout.empty()) return refuse("Não há leiaute ECD para o período da apuração.");
    if (!sped::ecd::findLayout(o.layout))
        return refuse("O leiaute ECD " + o.layout + " ainda não é gerado por este programa.");

    ProgressLine line("Registros gravados: ");
    auto started = std::chrono::steady_clock::now();
    std::cerr << "Gerando arquivo ECD (leiaute " << o.layout << ")...\n";
    sped::ecd::EcdResult result;
    // As the window's "Gerar" does: the file into the computation with the
    // generation date and user, in one transaction, before the file takes its
    // final name; the success is told only after both.
    auto store = [&](const std::string& completed) {
        // An exception thrown here leaves through generateEcd, which is running when it calls
        // this.
        storeGeneratedFile(*db, *computation, hostdb::StoredFileKind::Ecd, completed);
    };
    // finish() comes before each message so that the text does not land on the progress line being
    // rewritten. Exceptions of other types pass on to the caller.
    try {
        result = sped::ecd::generateEcd(
            *db, o, [&](int64_t n) { line.show(n); }, store);
    } catch (const sped::ecd::EcdRefusal& e) {
        line.finish();
        return refuse(e.what());
    } catch (const sped::ecd::EcdError& e) {
        line.finish();
        return refuse(e.what());
    }
    line.finish();
    // Notes are printed before the result is judged, so they are seen even when the run ends as a
    // refusal.
    for (const auto& note : result.notes) std::cerr << note << "\n";
    // Without replaced totals the run counts as failed: the message goes to stderr and no success
    // line is printed.
    if (!result.totalsReplaced) return refuse(result.message);
    std::cout << result.message << "\n";
    reportWrittenFile(
        result.finalPath, result.records,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    return kExitOk;
}

}  // namespace

// In the table the fourth value is `required` and the fifth `repeatable`. --filial and --natureza
// need "false, true": without the fifth the parser would refuse a second one, and run() reads them
// as lists.
Command ecdCommand() {
    Command c;
    c.name = "ecd";
    c.usage =
        "ecd (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO --ordem N"
        " [--filial CODIGO]... [--natureza 1..12]... [--empresa CODIGO]";
    c.summary =
        "Gera o arquivo da ECD de uma apuração fechada (leiaute 9.00, períodos de 2020 em"
        " diante), guarda-o na apuração e registra a data e o usuário da geração, como o botão"
        " \"Gerar\" do sistema.";
    c.options = {
        dbOption(),
        pgOption(),
        computationOption(),
        {"--saida", "ARQUIVO",
         "Arquivo a gerar. A pasta precisa existir; um arquivo de mesmo nome é substituído só"
         " quando a geração termina bem.",
         true},
        {"--ordem", "N", "Número de ordem do livro (NUM_ORD de I030 e J900), inteiro positivo.",
         true},
        {"--filial", "CODIGO",
         "Filial incluída (0 = matriz). Sem esta opção entram a matriz e as filiais ativas, como"
         " no diálogo.",
         false, true},
        {"--natureza", "1..12", "Caixa \"Natureza do Livro\" marcada (1 a 12).", false, true},
        {"--empresa", "CODIGO", "Empresa do livro; por omissão, a empresa da apuração."},
    };
    c.details =
        "Exemplo (banco de demonstração):\n"
        "  apuracao demo-db demo.db\n"
        "  apuracao ecd --db demo.db --apuracao 1 --saida ECD.txt --ordem 1\n";
    c.run = run;
    return c;
}

}  // namespace cli
