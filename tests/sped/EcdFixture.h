#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "../hostdb/TestDb.h"
#include "SpedTestUtil.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecd/EcdLayout.h"
#include "sped/ecd/EcdStructure.h"

// Options of the ECD of a computation as the dialog fills them: its company
// and period, the head office and the company's active own branches, order 1.
inline sped::ecd::EcdOptions demoEcdOptions(hostdb::Connection& db, int64_t computation,
                                            const std::string& file) {
    sped::ecd::EcdOptions o;
    hostdb::Query a(db,
                    "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
                    " WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", computation).open();
    o.company = a.field(0).asInt();
    o.start = a.field(1).asDate();
    o.end = a.field(2).asDate();
    a.close();
    o.branchLines = {"0"};
    hostdb::Query f(db,
                    "SELECT CODIGO_FILIAL FROM FILIAL WHERE CODIGO_EMPRESA = :E AND ATIVO = 1"
                    " AND COLIGADA = 0 ORDER BY CODIGO_FILIAL");
    f.bind("E", o.company);
    for (f.open(); !f.eof(); f.next()) o.branchLines.push_back(f.field(0).asString());
    o.order = "1";
    o.computationId = computation;
    o.fileName = file;
    return o;
}

// A small company written by each test: a chart of 14 accounts over groups 1
// to 4, a head office and one branch (ID_FILIAL 10, code 1), an opening
// balance at the end of 2023, three entries in 2024 and the year's closing.
// Everything small enough to check by hand.
//
// The same cases run on PostgreSQL when KALVO_SPED_BACKEND=postgres (CMake
// registers a "pg." copy of the suites with it): each database is then one of
// its own on the server of KALVO_TEST_PG, so parallel runs never meet, and
// without a server the cases are reported skipped.
class EcdFixture : public ::testing::Test {
  protected:
    std::vector<std::unique_ptr<TempPgDatabase>> pgDatabases_;  // dropped after db closes
    TempDir dir;
    std::unique_ptr<hostdb::Connection> db;
    int databases_ = 0;

    // The backend these cases were asked to run on.
    static bool onPostgres() {
        const char* b = std::getenv("KALVO_SPED_BACKEND");
        return b && std::string(b) == "postgres";
    }

    // A new empty host database (schema and reference data) of the backend,
    // with where it is, for a second session or a second generator.
    hostdb::DatabaseLocation newDatabaseLocation() {
        if (onPostgres() && !pgTestConnInfo().empty()) {
            pgDatabases_.push_back(std::make_unique<TempPgDatabase>());
            hostdb::DatabaseLocation where;
            where.pgConnInfo = pgDatabases_.back()->connInfo();
            return where;
        }
        hostdb::DatabaseLocation where;
        where.sqlitePath = dir.file("host" + std::to_string(++databases_) + ".db");
        return where;
    }
    hostdb::DatabaseLocation location_;
    // Where the current database is (as opened by SetUp).
    const hostdb::DatabaseLocation& location() const { return location_; }

    static constexpr int64_t kCompany = 1;
    static constexpr int64_t kBranchCompany = 2;
    static constexpr int64_t kComputation = 1;

    void SetUp() override {
        db.reset();
        // Without a server the fixture is still built (on SQLite), so a derived
        // SetUp that goes on writing finds its tables; the body is skipped.
        const bool skip = onPostgres() && pgTestConnInfo().empty();
        location_ = newDatabaseLocation();
        db = hostdb::openDatabase(location_, true);
        buildCompany();
        if (skip) KALVO_SKIP_WITHOUT_PG();
    }

    // The small company above on the current database.
    void buildCompany() {
        exec(
            "INSERT INTO CIDADE (ID_CIDADE, NOME, UF, CODIGO_MUNICIPIO_IBGE)"
            " VALUES (1, 'São Paulo', 'SP', 3550308)");
        exec("INSERT INTO CEP (CEP, CODIGO_CIDADE) VALUES ('01001-000', 1)");
        company(kCompany, "Empresa Teste Ltda", "12.345.678/0001-90", "111.222.333.444", "G");
        company(kBranchCompany, "Empresa Teste Filial", "12.345.678/0002-71", "ISENTO", "G");
        exec(
            "INSERT INTO FILIAL (ID_FILIAL, CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL,"
            " CODIGO_FILIAL, ATIVO, COLIGADA) VALUES (10, 1, 2, 1, 1, 0)");
        struct A {
            int64_t id;
            const char* cls;
            const char* desc;
            int64_t parent;
            int grupo;
            const char* tipo;
        } chart[] = {
            {1, "1", "ATIVO", 0, 1, nullptr},
            {2, "1.1", "CIRCULANTE", 1, 1, nullptr},
            {3, "1.1.01", "CAIXA", 2, 1, nullptr},
            {4, "1.1.02", "BANCOS", 2, 1, nullptr},
            {5, "2", "PASSIVO", 0, 2, nullptr},
            {6, "2.1", "CIRCULANTE", 5, 2, nullptr},
            {7, "2.1.01", "FORNECEDORES", 6, 2, nullptr},
            {8, "3", "PATRIMONIO LIQUIDO", 0, 3, nullptr},
            {9, "3.1", "CAPITAL | SOCIAL", 8, 3, nullptr},
            {10, "4", "RESULTADO", 0, 4, nullptr},
            {11, "4.1", "RECEITAS", 10, 4, "R"},
            {12, "4.1.01", "VENDAS", 11, 4, "R"},
            {13, "4.2", "DESPESAS", 10, 4, "D"},
            {14, "4.2.01", "DESPESAS GERAIS", 13, 4, "D"},
        };
        for (const auto& a : chart)
            account(a.id, kCompany, a.cls, a.desc, a.parent, a.grupo, a.tipo);
        exec(
            "INSERT INTO HISTORICO (ID_HISTORICO, CODIGO_EMPRESA, CODIGO_HISTORICO, DESCRICAO,"
            " ENVIA_NUM_LANC_ECD) VALUES (1, 1, '10', 'VENDA A VISTA', 0)");
        // Opening: capital paid into the cash at the head office.
        balance(3, hostdb::Date(2023, 12, 31), 0, 1000, 0);
        balance(9, hostdb::Date(2023, 12, 31), 0, 0, 1000);
        entry(100, hostdb::Date(2024, 1, 10), 0, {{3, 'D', 500.0, 0}, {12, 'C', 500.0, 0}}, 1);
        entry(101, hostdb::Date(2024, 2, 15), 0, {{14, 'D', 200.0, 10}, {3, 'C', 200.0, 10}});
        entry(102, hostdb::Date(2024, 12, 31), 9,
              {{12, 'D', 500.0, 0}, {14, 'C', 200.0, 10}, {9, 'C', 300.0, 0}});
        exec(
            "INSERT INTO CONFIGURACAO_EXERCICIO (ID_CONFIGURACAO_EXERCICIO, CODIGO_EMPRESA,"
            " DATA_INICIO, DATA_FINAL, CONTADOR_NOME) VALUES (1, 1, '2024-01-01', '2024-12-31',"
            " 'Fulano Contador')");
        exec(
            "INSERT INTO ENCERRAMENTO_EXERCICIO (ID_ENCERRAMENTO_EXERCICIO,"
            " ID_CONFIGURACAO_EXERCICIO, DATA_BASE) VALUES (1, 1, '2024-12-31')");
        exec(
            "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL,"
            " DATA_FINAL, ECD_FINALIDADE_ESCRITURACAO, ESCRITURACAO_CONSOLIDADA,"
            " ECF_CONTADOR_NOME, ECF_CONTADOR_CNPJ_CPF, ECF_CONTADOR_COD_QUALIF,"
            " ECF_CONTADOR_CRC, ECF_CONTADOR_CRC_UF, ECF_CONTADOR_CRC_DATA,"
            " ECF_CONTADOR_RESP_LEGAL, ID_ECF_COD_QUALIFICACAO)"
            " VALUES (1, 1, '2024-01-01', '2024-12-31', '0', 0, 'Fulano Contador',"
            " '12345678909', 900, '1SP123456', 'SP', '2020-05-01', 'N', 900)");
    }

    void exec(const std::string& sql,
              const std::vector<std::pair<std::string, hostdb::Value>>& params = {}) {
        db->execute(sql, params);
    }

    void company(int64_t code, const char* name, const char* cnpj, const char* ie,
                 const char* form) {
        exec(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, CGC, INSCRICAO_ESTADUAL, UF,"
            " CEP, CIDADE, NUMERO_REGISTRO, DATA_REGISTRO, FORMA_ESCRITURACAO_SPED, ID_PAIS,"
            " EMPRESA_GRANDE_PORTE) VALUES (:C, :N, :CGC, :IE, 'SP', '01001-000', 'SAO PAULO',"
            " '35212345678', '2010-03-01', :F, 1, 0)",
            {{"C", code}, {"N", name}, {"CGC", cnpj}, {"IE", ie}, {"F", form}});
    }

    void account(int64_t id, int64_t company, const char* cls, const char* desc, int64_t parent,
                 int grupo, const char* tipo = nullptr, int ativa = 1) {
        exec(
            "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA,"
            " CLASSIFICACAO, DESCRICAO, SEQUENCIAL_PAI, GRUPO_CONTAS, ATIVA, TIPO_CLASSIFICACAO)"
            " VALUES (:ID, :E, :ID, :CLS, :D, :P, :G, :A, :T)",
            {{"ID", id},
             {"E", company},
             {"CLS", cls},
             {"D", desc},
             {"P", parent ? hostdb::Value(parent) : hostdb::Value()},
             {"G", grupo},
             {"A", ativa},
             {"T", tipo ? hostdb::Value(tipo) : hostdb::Value()}});
    }

    // Adds to the day's totals of an account in a branch (0 = head office).
    void balance(int64_t account, const hostdb::Date& d, int64_t filial, double deb, double cred) {
        hostdb::Value f = filial ? hostdb::Value(filial) : hostdb::Value();
        auto n = db->execute(
            "UPDATE SALDO_CONTA SET TOTAL_DEBITO = TOTAL_DEBITO + :DB,"
            " TOTAL_CREDITO = TOTAL_CREDITO + :CR WHERE CODIGO_CONTA_CONTABIL = :A"
            " AND DATA = :D AND COALESCE(ID_FILIAL, 0) = :F0",
            {{"DB", deb}, {"CR", cred}, {"A", account}, {"D", d}, {"F0", filial}});
        if (n == 0)
            exec(
                "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO,"
                " TOTAL_CREDITO) VALUES (:A, :D, :F, :DB, :CR)",
                {{"A", account}, {"D", d}, {"F", f}, {"DB", deb}, {"CR", cred}});
    }

    struct Item {
        int64_t account;
        char tipo;
        double valor;
        int64_t filial;
    };
    // An entry, its items and the daily totals they make.
    void entry(int64_t id, const hostdb::Date& d, int origem, const std::vector<Item>& items,
               int64_t historico = 0) {
        exec(
            "INSERT INTO LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA, DATA,"
            " ORIGEM, DOCUMENTO, ID_HISTORICO) VALUES (:ID, 1, :D, :O, :DOC, :H)",
            {{"ID", id},
             {"D", d},
             {"O", origem},
             {"DOC", "DOC" + std::to_string(id)},
             {"H", historico ? hostdb::Value(historico) : hostdb::Value()}});
        int64_t n = 0;
        for (const auto& it : items) {
            exec(
                "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO,"
                " ID_LANCAMENTO_CONTABIL, CODIGO_CONTA_CONTABIL, ID_FILIAL, TIPO, VALOR)"
                " VALUES (:I, :L, :A, :F, :T, :V)",
                {{"I", id * 100 + ++n},
                 {"L", id},
                 {"A", it.account},
                 {"F", it.filial ? hostdb::Value(it.filial) : hostdb::Value()},
                 {"T", std::string(1, it.tipo)},
                 {"V", it.valor}});
            balance(it.account, d, it.filial, it.tipo == 'D' ? it.valor : 0,
                    it.tipo == 'C' ? it.valor : 0);
        }
    }

    sped::ecd::EcdOptions options() const {
        sped::ecd::EcdOptions o;
        o.company = kCompany;
        o.start = hostdb::Date(2024, 1, 1);
        o.end = hostdb::Date(2024, 12, 31);
        o.branchLines = {"0", "1"};
        o.order = "1";
        o.computationId = kComputation;
        o.fileName = dir.file("ECD.txt");
        return o;
    }

    // The file as records: fields after the register code. A J801 record,
    // whose document spans lines, is joined back into one record.
    using Record = std::vector<std::string>;
    static std::vector<Record> records(const std::string& text) {
        std::vector<Record> out;
        size_t pos = 0;
        std::string pending;
        while (pos < text.size()) {
            size_t end = text.find("\r\n", pos);
            std::string line = text.substr(pos, end - pos);
            pos = end == std::string::npos ? text.size() : end + 2;
            if (!pending.empty()) {
                pending += "\r\n" + line;
                if (line.size() >= 9 && line.compare(line.size() - 9, 9, "|J801FIM|") == 0) {
                    line.swap(pending);
                    pending.clear();
                } else {
                    continue;
                }
            } else if (line.rfind("|J801|", 0) == 0 &&
                       line.find("|J801FIM|") == std::string::npos) {
                pending = line;
                continue;
            }
            Record r;
            size_t p = 1;
            while (p < line.size()) {
                size_t q = line.find('|', p);
                if (q == std::string::npos) break;
                r.push_back(line.substr(p, q - p));
                p = q + 1;
            }
            out.push_back(r);
        }
        return out;
    }

    static std::vector<Record> only(const std::vector<Record>& all, const std::string& reg) {
        std::vector<Record> r;
        for (const auto& x : all)
            if (!x.empty() && x[0] == reg) r.push_back(x);
        return r;
    }

    std::vector<Record> generate(const sped::ecd::EcdOptions& o) {
        auto result = sped::ecd::generateEcd(*db, o);
        EXPECT_EQ(result.message, "Processamento Concluído!");
        return records(readFile(result.finalPath));
    }
    std::vector<Record> generate() { return generate(options()); }

    // Block counts, 9900 against the registers present, 9990 and 9999, field
    // counts of the layout, and no placeholder left.
    // Lines per register and per block, each record checked against the
    // field count of its layout (ECD or ECF).
    template <class Layout>
    static void countLines(const std::vector<Record>& recs, const Layout& layout,
                           std::map<std::string, int64_t>& perReg,
                           std::map<char, int64_t>& perBlock) {
        for (const auto& r : recs) {
            ASSERT_FALSE(r.empty());
            ++perReg[r[0]];
            ++perBlock[r[0][0]];
            EXPECT_EQ(r.size() - 1, layout.fields(r[0]).size()) << "field count of " << r[0];
        }
    }

    static void checkWholeFile(const std::vector<Record>& recs) {
        std::map<std::string, int64_t> perReg;
        std::map<char, int64_t> perBlock;
        for (const auto& r : recs) {
            ASSERT_FALSE(r.empty());
            ++perReg[r[0]];
            ++perBlock[r[0][0]];
        }
        // Field counts against the published layout's table, kept apart from
        // the field lists the generator writes from.
        const sped::StructureRules& published = sped::ecd::ecdStructure900();
        std::map<std::string, size_t> seen;
        for (const auto& r : recs) {
            ++seen[r[0]];
            if (auto by = published.fieldsDeclaredBy.find(r[0]);
                by != published.fieldsDeclaredBy.end()) {
                EXPECT_EQ(r.size(), 1 + seen[by->second]) << "field count of " << r[0];
                continue;
            }
            auto count = published.fieldCounts.find(r[0]);
            if (count == published.fieldCounts.end()) {
                ADD_FAILURE() << r[0] << " is not a register of the published layout";
                continue;
            }
            EXPECT_EQ(r.size(), static_cast<size_t>(count->second)) << "field count of " << r[0];
        }
        for (const auto& r : recs)
            for (const auto& f : r) EXPECT_EQ(f.find("QTD_LIN_"), std::string::npos) << r[0];
        for (const auto& r : recs) {
            const std::string& reg = r[0];
            if (reg == "0990" || reg == "I990" || reg == "J990" || reg == "K990") {
                EXPECT_EQ(r[1], std::to_string(perBlock[reg[0]])) << reg;
            }
            if (reg == "9990") {
                EXPECT_EQ(r[1], std::to_string(perBlock['9'])) << reg;
            }
            if (reg == "9999" || reg == "I030" || reg == "J900") {
                size_t idx = reg == "9999" ? 1 : reg == "I030" ? 4 : 5;
                EXPECT_EQ(r[idx], std::to_string(recs.size())) << reg;
            }
        }
        std::map<std::string, int64_t> listed;
        for (const auto& r : only(recs, "9900")) listed[r[1]] = std::stoll(r[2]);
        EXPECT_EQ(listed, perReg);
    }
};
