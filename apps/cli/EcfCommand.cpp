// apuracao ecf (--db FILE | --pg CONNINFO) --apuracao ID --saida FILE
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>

#include "CliSupport.h"
#include "Command.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "sped/ecf/EcfGenerator.h"

namespace cli {

namespace {

const char* const kUsage =
    "Uso: apuracao ecf (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO\n";

int usageError(const std::string& message) {
    return cli::usageError("ecf", message, kUsage);
}

// What the detail window does around a run, for a terminal: the file goes
// into the computation whatever the outcome; the generation is stamped only
// after the success message.
class CommandLineHost : public sped::ecf::EcfHost {
  public:
    CommandLineHost(hostdb::Connection& c, int64_t computation, std::string path, bool terminal)
        : c_(c), computation_(computation), path_(std::move(path)), terminal_(terminal) {}

    void mostraMensagem(bool visible, const std::string& text) override {
        if (visible) {
            std::cerr << text << "\n";
        } else if (terminal_) {
            std::cerr << "\n";  // ends the progress line
        }
    }
    void informaAvisos(const std::vector<std::string>& avisos) override {
        for (const std::string& a : avisos) std::cerr << "Atenção: " << a << "\n";
    }
    void informaSucesso(const std::string& text) override {
        succeeded_ = true;
        std::cout << text << "\n";
    }
    void gravaArquivoECF() override {
        storeGeneratedFile(c_, computation_, "ECF", path_, succeeded_);
        stored_ = true;
    }
    bool stored() const { return stored_; }

  private:
    hostdb::Connection& c_;
    int64_t computation_;
    std::string path_;
    bool terminal_;
    bool succeeded_ = false;
    bool stored_ = false;
};

int run(const std::vector<std::string>& args) {
    DatabaseArgs database;
    std::string output;
    std::optional<int64_t> computation;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) return usageError(a + " requer um valor");
        const std::string& v = args[++i];
        if (database.take(a, v)) {
            continue;
        } else if (a == "--saida") {
            output = v;
        } else if (a == "--apuracao") {
            computation = wholeNumber(v);
            if (!computation) return usageError("--apuracao deve ser um número inteiro");
        } else {
            return usageError("opção desconhecida: " + a);
        }
    }
    if (!database.given() || !computation || output.empty())
        return usageError("informe --db (ou --pg), --apuracao e --saida");

    auto db = database.open();
    if (auto refusal = closedComputationRefusal(*db, *computation)) {
        // An existing computation is refused in the window's words for the ECF.
        bool exists =
            !db->scalar("SELECT 1 FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
                        {{"ID", *computation}})
                 .isNull();
        return refuse(exists ? "A Apuração Contábil precisa estar fechada para gerar o arquivo do "
                               "SPED ECF!"
                             : *refusal);
    }
    hostdb::Query a(*db,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, ECF_SIT_ESPECIAL FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", *computation).open();
    const int64_t company = a.field("CODIGO_EMPRESA").asInt();
    const hostdb::Date start = a.field("DATA_INICIAL").asDate();
    std::optional<int64_t> situation;
    if (!a.field("ECF_SIT_ESPECIAL").isNull()) situation = a.field("ECF_SIT_ESPECIAL").asInt();
    a.close();

    auto version = hostdb::routines::PkgApuracaoContabil::BuscaVersaoECF(*db, start, situation);
    if (!version) return refuse("Não há leiaute ECF para o período da apuração.");

    const bool terminal = isatty(fileno(stderr));
    auto progress = [&](int64_t n) {
        if (terminal) std::cerr << "\rRegistros gravados: " << n << std::flush;
    };
    CommandLineHost host(*db, *computation, output, terminal);
    auto generator = sped::ecf::createEcfGenerator(*version, *db, &host, progress);
    if (!generator)
        return refuse("O leiaute ECF " + *version + " ainda não é gerado por este programa.");

    std::cerr << "Gerando arquivo ECF (leiaute " << *version << ")...\n";
    try {
        generator->GerarArquivoECF(output, company, *computation);
    } catch (const std::exception& e) {
        if (terminal) std::cerr << "\n";
        // The part written so far is kept in the computation, as the window
        // does, but it is no file to deliver: say so.
        std::cerr << "Erro ao gerar o arquivo do SPED ECF: " << e.what() << "\n";
        if (host.stored())
            std::cerr << "O arquivo " << output
                      << " ficou incompleto (guardado na apuração sem data de geração).\n";
        return kExitFailure;
    }
    std::cout << output << "\n";
    return kExitOk;
}

}  // namespace

Command ecfCommand() {
    return {"ecf", "ecf (--db ARQUIVO | --pg CONEXAO) --apuracao ID --saida ARQUIVO",
            "gera o arquivo da ECF de uma apuração fechada", run};
}

}  // namespace cli
