// apuracao ecd --db FILE --apuracao ID --saida FILE --ordem N [--filial CODE]...
//               [--natureza 1..12]... [--empresa CODE]
#include <unistd.h>

#include <array>
#include <cstdio>
#include <iostream>
#include <optional>

#include "CliSupport.h"
#include "Command.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"

namespace cli {

namespace {

const char* const kUsage =
    "Uso: apuracao ecd (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO --ordem N"
    " [--filial CODIGO]... [--natureza 1..12]... [--empresa CODIGO]\n";

int usageError(const std::string& message) {
    return cli::usageError("ecd", message, kUsage);
}

// The branch codes the dialog lists for a company when it is chosen: the
// head office (0) and the active branches, or, for a company that is itself
// an affiliate, the codes of its affiliate links only.
std::vector<std::string> defaultBranches(hostdb::Connection& c, int64_t company) {
    bool affiliate = !c.scalar(
                           "SELECT 1 FROM FILIAL WHERE CODIGO_EMPRESA_FILIAL = :E"
                           " AND COLIGADA = 1",
                           {{"E", company}})
                          .isNull();
    hostdb::Query q(
        c,
        "SELECT CODIGO_FILIAL FROM FILIAL WHERE (CODIGO_EMPRESA_FILIAL = :E AND ATIVO = 1"
        " AND COLIGADA = 1) OR (CODIGO_EMPRESA = :E AND ATIVO = 1 AND COLIGADA = 0)"
        " UNION SELECT 0 ORDER BY 1");
    q.bind("E", company);
    std::vector<std::string> lines;
    for (q.open(); !q.eof(); q.next()) {
        int64_t code = q.field(0).asInt();
        if (!affiliate || code > 0) lines.push_back(std::to_string(code));
    }
    return lines;
}

int run(const std::vector<std::string>& args) {
    DatabaseArgs database;
    std::string output, order;
    std::optional<int64_t> computation, company;
    std::vector<std::string> branches;
    std::array<bool, 12> natures{};
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return usageError(a + " requer um valor");
        const std::string& v = args[++i];
        if (database.take(a, v)) {
            continue;
        } else if (a == "--saida") {
            output = v;
        } else if (a == "--ordem") {
            order = v;
        } else if (a == "--filial") {
            branches.push_back(v);
        } else if (a == "--apuracao" || a == "--empresa" || a == "--natureza") {
            auto n = wholeNumber(v);
            if (!n) return usageError(a + " deve ser um número inteiro");
            if (a == "--apuracao") computation = n;
            if (a == "--empresa") company = n;
            if (a == "--natureza") {
                if (*n < 1 || *n > 12) return usageError("--natureza vai de 1 a 12");
                natures[*n - 1] = true;
            }
        } else {
            return usageError("opção desconhecida: " + a);
        }
    }
    if (!database.given() || !computation || output.empty())
        return usageError("informe --db (ou --pg), --apuracao e --saida");

    auto db = database.open();
    if (auto refusal = closedComputationRefusal(*db, *computation)) return refuse(*refusal);
    hostdb::Query a(*db,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO,"
                    " USUARIO_FECHAMENTO, ECD_FINALIDADE_ESCRITURACAO, ECD_NOME_ARQUIVO_RTF"
                    " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", *computation).open();
    if (a.field("ECD_FINALIDADE_ESCRITURACAO").asString() == "1" &&
        a.field("ECD_NOME_ARQUIVO_RTF").asString().empty())
        return refuse(
            "Operação não permitida!\nÉ necessário Informar o Termo de Verificação quando a "
            "Finalidade da Escrituração for Substituta.");

    sped::ecd::EcdOptions o;
    o.company = company.value_or(a.field("CODIGO_EMPRESA").asInt());
    o.start = a.field("DATA_INICIAL").asDate();
    o.end = a.field("DATA_FINAL").asDate();
    o.branchLines = branches.empty() ? defaultBranches(*db, o.company) : branches;
    o.order = order;
    o.natures = natures;
    o.computationId = *computation;
    o.fileName = output;
    auto version = hostdb::routines::PkgApuracaoContabil::BuscaVersaoECD(*db, *o.start);
    if (!version) return refuse("Não há leiaute ECD para o período da apuração.");
    if (!sped::ecd::findLayout(*version))
        return refuse("O leiaute ECD " + *version + " ainda não é gerado por este programa.");
    o.layout = *version;
    a.close();

    const bool terminal = isatty(fileno(stderr));
    auto progress = [&](int64_t n) {
        if (terminal) std::cerr << "\rRegistros gravados: " << n << std::flush;
    };
    std::cerr << "Gerando arquivo ECD...\n";
    sped::ecd::EcdResult result;
    try {
        result = sped::ecd::generateEcd(*db, o, progress);
    } catch (const sped::ecd::EcdRefusal& e) {
        if (terminal) std::cerr << "\n";
        return refuse(e.what());
    } catch (const sped::ecd::EcdError& e) {
        if (terminal) std::cerr << "\n";
        return refuse(e.what());
    }
    if (terminal) std::cerr << "\rRegistros gravados: " << result.records << "\n";
    std::cout << result.message << "\n";
    for (const auto& note : result.notes) std::cerr << note << "\n";
    if (result.finalPath.empty()) return kExitFailure;

    // As the window's "Gerar" does: the file into the computation, then the
    // generation date and user.
    storeGeneratedFile(*db, *computation, "ECD", result.finalPath, true);
    std::cout << result.finalPath << "\n";
    return result.totalsReplaced ? kExitOk : kExitFailure;
}

}  // namespace

Command ecdCommand() {
    return {"ecd",
            "ecd (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO --ordem N [--filial "
            "CODIGO]..."
            " [--natureza 1..12]... [--empresa CODIGO]",
            "gera o arquivo da ECD (leiaute 9.00) de uma apuração fechada", run};
}

}  // namespace cli
