// The command line run as a user runs it: every usage error and refusal gives
// its exit code and message before any work and leaves nothing in the output
// folder; the demo it builds generates both files.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

#include "hostdb/TestDb.h"

// POSIX leaves this declaration to the program. runProgram passes it on, so the child runs in the
// test's own environment.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The status stays -1 when the program could not be started, a value that matches none of the exit
// codes the tests expect.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Binary mode keeps each byte, which the size comparison of the generated files needs. A file that
// cannot be opened gives an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the program with `args` (no shell), stdout and stderr to files.
Outcome runProgram(const std::vector<std::string>& args, const fs::path& scratch) {
    std::vector<std::string> all{APURACAO_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of `all`, so that vector must not change from here until
    // the spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Files instead of pipes: the child cannot block on a full pipe while the parent waits for it.
    // Both are truncated by the next run, so an Outcome holds the output of its own run only.
    const fs::path out = scratch / "stdout", err = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A program ended by a signal gets a shell-style status, 128 plus the signal number:
        // signal 11 gives 139. A crash is thus not mistaken for exit code 1 or 2.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::vector<std::string> filesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // directory_iterator gives no fixed order; sorting lets the result be compared with a literal
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// One demo database per backend for the whole table, built by the program.
class CommandLine : public ::testing::TestWithParam<hostdb::Backend> {
  protected:
    // The map is static because GoogleTest makes a new fixture object for each test, while a demo
    // has to serve all the tests of its backend.
    static void SetUpTestSuite() { demos_.clear(); }
    static void TearDownTestSuite() { demos_.clear(); }

    void SetUp() override {
        if (GetParam() == hostdb::Backend::Postgres) KALVO_SKIP_WITHOUT_PG();
        // The random suffix keeps test processes running side by side apart. The output folder is
        // a subfolder, so the captured stdout and stderr next to it do not count as files the
        // program left there.
        scratch_ = fs::temp_directory_path() / ("kalvo_cli_" + randomSuffix());
        fs::create_directories(scratch_ / "saida");
    }
    void TearDown() override {
        // The error_code form keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(scratch_, ignored);
    }

    // The demo the command line builds, once per backend, when first needed.
    const std::vector<std::string>& dbArgs() {
        // A reference into the map: the first call for a backend finds a null pointer here and
        // fills that same entry. The entry is set before the program runs, so a demo that fails to
        // build is reported once and not built again by later tests.
        auto& demo = demos_[GetParam()];
        if (!demo) {
            demo = std::make_unique<Demo>();
            Outcome r;
            if (GetParam() == hostdb::Backend::Postgres) {
                demo->pg = std::make_unique<TempPgDatabase>();
                demo->dbArgs = {"--pg", demo->pg->connInfo()};
                r = runProgram({"demo-db", "--pg", demo->pg->connInfo()}, scratch_);
            } else {
                demo->file = std::make_unique<TempDbFile>();
                demo->dbArgs = {"--db", demo->file->path()};
                r = runProgram({"demo-db", demo->file->path()}, scratch_);
            }
            // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
            // function that returns one.
            EXPECT_EQ(r.status, 0) << r.err;
        }
        return demo->dbArgs;
    }

    // `{DB}` becomes the database options, `{OUT}` the empty output folder.
    Outcome run(const std::vector<std::string>& pattern) {
        // {DB} has to be a whole argument, because it grows into two, such as --db and a path.
        // {OUT} may be part of one: "{OUT}/ECD.txt" becomes the path of ECD.txt in the "saida"
        // folder. The demo is built only when a pattern contains {DB}.
        std::vector<std::string> args;
        for (const auto& a : pattern) {
            if (a == "{DB}") {
                const auto& dbArgs_ = dbArgs();
                args.insert(args.end(), dbArgs_.begin(), dbArgs_.end());
            } else {
                args.push_back(std::regex_replace(a, std::regex("\\{OUT\\}"), out().string()));
            }
        }
        return runProgram(args, scratch_);
    }
    fs::path out() const { return scratch_ / "saida"; }

    struct Demo {
        std::unique_ptr<TempDbFile> file;
        std::unique_ptr<TempPgDatabase> pg;
        std::vector<std::string> dbArgs;
    };
    static inline std::map<hostdb::Backend, std::unique_ptr<Demo>> demos_;
    fs::path scratch_;
};

// One row of the refusal table: the arguments in the form run() expands, and what the program must
// answer.
struct RefusalCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;  // part of stderr
};

// Status 2 marks a command line that is wrong in itself, status 1 a well-formed one that cannot be
// carried out, such as an open computation or a missing folder. The row for an existing demo file
// names "stdout" beside the output folder: that is the capture file of the run itself, which the
// spawn creates before the program starts, so it is there whatever the row order.
TEST_P(CommandLine, UsageErrorsAndRefusalsComeBeforeAnyWorkAndLeaveNothing) {
    // Computation 1 is the demo's closed one, 2 its open one.
    const std::vector<RefusalCase> cases = {
        {"no command", {}, 2, "Uso: apuracao COMANDO"},
        {"unknown command", {"xyz"}, 2, "comando desconhecido: xyz"},
        {"ecd without --ordem",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt"},
         2,
         "falta a opção --ordem"},
        {"ecd --ordem not a number",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "x"},
         2,
         "--ordem deve ser um número inteiro positivo"},
        {"ecd --ordem zero",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "0"},
         2,
         "--ordem deve ser"},
        {"ecd --db with --pg",
         {"ecd", "--db", "{OUT}/../outro.db", "--pg", "", "--apuracao", "1", "--saida",
          "{OUT}/ECD.txt", "--ordem", "1"},
         2,
         "informe --db ou --pg, não os dois"},
        {"ecd without a database",
         {"ecd", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "1"},
         2,
         "informe o banco de dados"},
        {"ecd option without its value",
         {"ecd", "{DB}", "--apuracao"},
         2,
         "--apuracao requer um valor"},
        {"ecd value taken for an option",
         {"ecd", "{DB}", "--saida", "--ordem", "1", "--apuracao", "1"},
         2,
         "--saida requer um valor"},
        {"ecd unknown option",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "1", "--x", "1"},
         2,
         "opção desconhecida: --x"},
        {"ecd --natureza out of range",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "1",
          "--natureza", "13"},
         2,
         "--natureza vai de 1 a 12"},
        {"ecd option given twice",
         {"ecd", "{DB}", "--apuracao", "1", "--apuracao", "2", "--saida", "{OUT}/ECD.txt",
          "--ordem", "1"},
         2,
         "--apuracao informada mais de uma vez"},
        {"ecd output folder missing",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/nao/ECD.txt", "--ordem", "1"},
         1,
         "/nao (de "},
        {"ecd output is a folder",
         {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}", "--ordem", "1"},
         1,
         "é uma pasta"},
        {"ecd open computation",
         {"ecd", "{DB}", "--apuracao", "2", "--saida", "{OUT}/ECD.txt", "--ordem", "1"},
         1,
         "está aberta: feche-a antes"},
        {"ecd computation that does not exist",
         {"ecd", "{DB}", "--apuracao", "99", "--saida", "{OUT}/ECD.txt", "--ordem", "1"},
         1,
         "Apuração 99 não encontrada"},
        {"ecf open computation",
         {"ecf", "{DB}", "--apuracao", "2", "--saida", "{OUT}/ECF.txt"},
         1,
         "precisa estar fechada"},
        {"ecf without --saida", {"ecf", "{DB}", "--apuracao", "1"}, 2, "falta a opção --saida"},
        {"ecf --apuracao not a number",
         {"ecf", "{DB}", "--apuracao", "um", "--saida", "{OUT}/ECF.txt"},
         2,
         "--apuracao deve ser"},
        {"demo-db without a file", {"demo-db"}, 2, "informe o arquivo"},
        {"demo-db into an existing file", {"demo-db", "{OUT}/../stdout"}, 1, "já existe"},
        {"demo-db --ano out of range",
         {"demo-db", "{OUT}/x.db", "--ano", "1999"},
         2,
         "--ano deve ser"},
        {"ecd database file missing",
         {"ecd", "--db", "{OUT}/nao.db", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem",
          "1"},
         1,
         "não existe"},
    };
    // The checks are EXPECTs, so a wrong row does not hide the ones after it; the trace adds the
    // row's name to the failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Refused before any work: no progress, no file, no work file.
        EXPECT_EQ(r.err.find("Gerando"), std::string::npos) << r.err;
        // The rows share one output folder that is not emptied in between, so a file left by one
        // row also fails the rows after it: the first failing row is the one to look at.
        EXPECT_TRUE(filesIn(out()).empty()) << ::testing::PrintToString(filesIn(out()));
        // Only usage errors must point to the help; for status 1 the hint is not checked either
        // way.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        }
    }
}

// Needs no database, so it is a plain test outside the fixture, with a scratch folder of its own
// for the captured output.
TEST(CommandLineHelp, EveryCommandExplainsItsOptionsAndExitCodes) {
    const fs::path scratch = fs::temp_directory_path() / ("kalvo_cli_" + randomSuffix());
    fs::create_directories(scratch);
    const std::map<std::string, std::vector<std::string>> options = {
        {"demo-db", {"--pg", "--entries", "--seed", "--ano"}},
        {"ecd",
         {"--db", "--pg", "--apuracao", "--saida", "--ordem", "--filial", "--natureza",
          "--empresa"}},
        {"ecf", {"--db", "--pg", "--apuracao", "--saida"}},
    };
    for (const auto& [command, names] : options) {
        SCOPED_TRACE(command);
        // Help wins over anything else on the line, wrong options included.
        Outcome r = runProgram({command, "--apuracao", "--help"}, scratch);
        // Here --apuracao has no value, since --help follows it; without the help request such a
        // line ends with status 2, as the refusal table shows for ecd.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Uso: apuracao " + command), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Códigos de saída: 0"), std::string::npos) << r.out;
        // The line break, two spaces and closing space match the option only where its own help
        // line begins; a mention inside another option's text, or a longer option with the same
        // start, does not count.
        for (const auto& n : names) EXPECT_NE(r.out.find("\n  " + n + " "), std::string::npos) << n;
    }
    EXPECT_EQ(runProgram({"--help"}, scratch).status, 0);
    fs::remove_all(scratch);
}

TEST_P(CommandLine, DemoGeneratesBothFilesAndSaysWhereTheyWent) {
    // Both kinds write to the same folder, and nothing is removed between them: the folder listing
    // after the loop relies on that.
    for (const auto& [kind, args] : std::map<std::string, std::vector<std::string>>{
             {"ECD",
              {"ecd", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECD.txt", "--ordem", "1"}},
             {"ECF", {"ecf", "{DB}", "--apuracao", "1", "--saida", "{OUT}/ECF.txt"}}}) {
        SCOPED_TRACE(kind);
        Outcome r = run(args);
        // The checks below read the file, so a failed run ends the test here.
        ASSERT_EQ(r.status, 0) << r.err;
        const fs::path file = out() / (kind + ".txt");
        const std::string text = slurp(file);
        ASSERT_FALSE(text.empty());
        // Searching backwards from position 0 can match only at the start, so this tests a prefix
        // without scanning the whole file.
        EXPECT_EQ(text.rfind("|0000|", 0), 0u);
        const auto lines = std::count(text.begin(), text.end(), '\n');
        // The last line names the file, its lines and its size as written.
        std::smatch m;
        // The match results point into r.out, which therefore has to outlive m. The duration uses
        // a decimal comma: a last line ending in "120 linhas, 4096 bytes, 0,3 s" would match and
        // give 120 and 4096 for the checks below.
        ASSERT_TRUE(std::regex_search(
            r.out, m,
            std::regex("Arquivo (.+): ([0-9]+) linhas, ([0-9]+) bytes, [0-9]+,[0-9] s\n$")))
            << r.out;
        EXPECT_EQ(m[1].str(), file.string());
        EXPECT_EQ(std::stoll(m[2].str()), lines);
        EXPECT_EQ(std::stoull(m[3].str()), text.size());
        // The book's own count of lines (9999) agrees.
        EXPECT_NE(text.find("|9999|" + std::to_string(lines) + "|"), std::string::npos);
    }
    // Only the two files: no work file left beside them.
    EXPECT_EQ(filesIn(out()), (std::vector<std::string>{"ECD.txt", "ECF.txt"}));
}

// Runs each TEST_P above once per backend.
INSTANTIATE_TEST_SUITE_P(Backends, CommandLine,
                         ::testing::Values(hostdb::Backend::Sqlite, hostdb::Backend::Postgres),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names; they end the test's full name, so one backend can be picked
                             // with a filter.
                             return info.param == hostdb::Backend::Postgres ? "Postgres" : "Sqlite";
                         });

}  // namespace
