/*
 * Checks how the module's schema is created, reopened, upgraded and refused. The parameterised
 * tests start from a database prepared with creation allowed, then look at its columns, reference
 * codes, keys, session-private tables and stored version; those needing business rows load
 * kFixture first. Reopening runs the same preparation on a new session, which is how upgrades and
 * refusals are provoked. Two plain tests work on SQLite files directly, because they are about
 * files that do not hold the schema yet.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"
#include "hostdb/schema/Schema.h"

using namespace hostdb;
using schema::kSchemaVersion;
using schema::SchemaError;

namespace {

// Returns the message of the failure, or an empty string when the database opens. Searching an
// empty string finds nothing, so an unexpected success fails the callers' checks as well. The
// opened connection is a temporary and is closed at once.
std::string errorOpening(const TempDbFile& file, bool create = false) {
    try {
        openDatabase({file.path(), ""}, create);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

int64_t count(Connection& c, const std::string& sql,
              const std::vector<std::pair<std::string, Value>>& params = {}) {
    return c.scalar(sql, params).asInt();
}

// A company with two accounts, a journal entry and one computation holding a
// row of every kind the computation owns.
const char* kFixture =
    "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA) VALUES "
    "  (1, 'Matriz', 'J'), (2, 'Outra', 'J');"
    "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA, "
    "  CLASSIFICACAO, DESCRICAO, GRUPO_CONTAS) VALUES (10, 1, 10, '3', 'Resultado', 4),"
    "  (11, 1, 11, '3.1', 'Receitas', 4);"
    "UPDATE CONTA_CONTABIL SET SEQUENCIAL_PAI = 10 WHERE CODIGO_CONTA_CONTABIL = 11;"
    "INSERT INTO LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL, CODIGO_EMPRESA, DATA, ORIGEM)"
    "  VALUES (100, 1, '2023-05-02', 1);"
    "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL,"
    "  ECF_FORMA_TRIBUTACAO) VALUES (7, 1, '2024-01-01', 1);"
    "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB, "
    "  ID_APURACAO_CONTABIL, CODIGO_CONTA, TIPO_TRIBUTO) VALUES (70, 7, 'PB1', 'I'),"
    "  (71, 7, 'PB2', 'C');"
    "INSERT INTO APURACAO_LALUR (ID_APURACAO_LALUR, ID_APURACAO_CONTABIL, DATA_INICIAL,"
    "  DATA_FINAL, ID_TIPO_LANCAMENTO_LALUR, VALOR) VALUES (1, 7, '2024-01-01',"
    "  '2024-12-31', 1, 0);"
    "INSERT INTO APURACAO_LALUR_CONTAS VALUES (1, 1, 11, 50, 'C');"
    "INSERT INTO APURACAO_LALUR_LANCAMENTOS VALUES (1, 1, 100);"
    "INSERT INTO APURACAO_LALUR_LANC_PARTEB VALUES (1, 1, 70, 10, 'D');"
    "INSERT INTO APURACAO_LACS (ID_APURACAO_LACS, ID_APURACAO_CONTABIL, DATA_INICIAL,"
    "  DATA_FINAL, ID_TIPO_LANCAMENTO_LACS, VALOR) VALUES (1, 7, '2024-01-01',"
    "  '2024-12-31', 1, 0);"
    "INSERT INTO APURACAO_LACS_CONTAS VALUES (1, 1, 11, 50, 'C');"
    "INSERT INTO APURACAO_LACS_LANCAMENTOS VALUES (1, 1, 100);"
    "INSERT INTO APURACAO_LACS_LANC_PARTEB VALUES (1, 1, 71, 10, 'D');"
    "INSERT INTO APURACAO_L210 VALUES (1, 7, 1, '2024-01-01', '2024-12-31', 5);"
    "INSERT INTO APURACAO_CONTABIL_SOCIOS (ID_APURACAO_CONTABIL_SOCIOS,"
    "  ID_APURACAO_CONTABIL, ID_PAIS, IND_QUALIF) VALUES (1, 7, 1, 'PF');"
    "INSERT INTO ECD_EMPRESA_CONSOLIDADA (ID_ECD_EMPRESA_CONSOLIDADA,"
    "  ID_APURACAO_CONTABIL, CODIGO_EMPRESA) VALUES (1, 7, 2);"
    "INSERT INTO ECD_CONTA_CONSOLIDADA VALUES (1, 7, 11, 2, 11);"
    "INSERT INTO ECD_VALOR_ELIMINADO VALUES (1, 7, 11, 2, 11, 3, 'D');"
    "INSERT INTO LANCAMENTO_EXTEMPORANEO VALUES (1, 7, 100, 'atrasado');";

// Each test on a new database of each backend, with the schema created.
class SchemaTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // db is used.
        if (IsSkipped()) return;
        prepareDatabase(*db, true);
    }
    // Another session on the same database, opened as the module opens it.
    std::unique_ptr<Connection> reopen(bool create = false) {
        // Connecting and preparing are separate steps; the version check and any upgrade happen in
        // the second. With create left false the database must already contain the schema.
        auto c = testDb->connect();
        prepareDatabase(*c, create);
        return c;
    }
    // Gives the message of a refused reopening, or an empty string if it was accepted.
    std::string errorReopening(bool create) {
        try {
            reopen(create);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
    // Reads the column names the database really has, in upper case to match the declared ones. A
    // table that does not exist gives an empty set, so each of its columns is then reported as
    // missing.
    std::set<std::string> columnsOf(const schema::Table& t) {
        Query q(*db);
        if (isPg())
            q.setSql(
                "SELECT UPPER(column_name) FROM information_schema.columns "
                "WHERE table_schema = LOWER(:S) AND table_name = LOWER(:N)");
        else
            q.setSql("SELECT UPPER(name) FROM pragma_table_info(:N) WHERE :S IS NOT NULL");
        // Both statements take both parameters, so the binds are shared. SQLite's has no use for
        // the schema name and mentions :S only in a condition that is true for any name.
        q.bind("S", t.schema).bind("N", t.name);
        std::set<std::string> have;
        for (q.open(); !q.eof(); q.next()) have.insert(q.field(0).asString());
        return have;
    }
};
KALVO_BACKEND_SUITE(SchemaTest);

TEST_P(SchemaTest, FreshDatabaseHasEveryTableColumnAndViewAtTheCurrentVersion) {
    EXPECT_EQ(schema::storedVersion(*db), kSchemaVersion);
    // Compares in one direction: each declared column must exist, while extra columns in the
    // database are not reported.
    for (const auto& t : schema::tables()) {
        auto have = columnsOf(t);
        for (const auto& col : t.columns)
            EXPECT_TRUE(have.count(col.name)) << t.schema << "." << t.name << "." << col.name;
    }
    // SQLite accepts a view without checking what it selects from, so a broken one shows up only
    // when it is queried.
    for (const auto& v : schema::views())
        EXPECT_NO_THROW(db->scalar("SELECT COUNT(*) FROM " + v.name)) << v.name;
    // Takes one value from each sequence, which is why the check by qualified name after it
    // expects 2 and not 1.
    for (const auto& s : schema::sequences()) EXPECT_GE(db->nextValue(s.name), s.start) << s.name;
    // The module's sequences are reached by their schema-qualified names too.
    EXPECT_EQ(db->nextValue("KALVO_FIS.SQ_APURACAO_CONTABIL"), 2);
    // Opening it again changes nothing.
    EXPECT_EQ(schema::storedVersion(*reopen()), kSchemaVersion);
}

// Dates come back as dates and the numeric code lists compare with the
// computation's numeric columns, so lookups find their rows.
TEST_P(SchemaTest, ColumnsAndCodeViewsKeepTheirTypes) {
    // Computation 7 has ECF_FORMA_TRIBUTACAO 1, which the view describes as "Lucro Real". Both
    // fixture accounts are in group 4, hence the count of 2 at the end.
    db->executeScript(kFixture);
    Query q(*db,
            "SELECT A.DATA_INICIAL, T.DESCRICAO FROM APURACAO_CONTABIL A "
            "JOIN V_ECF_FORMA_TRIBUTACAO T ON T.CODIGO = A.ECF_FORMA_TRIBUTACAO");
    q.open();
    // Stops the test when the join finds nothing, because the fields below need a current row.
    ASSERT_FALSE(q.eof());
    // SQLite has no storage type for dates and holds this one as text, so the type must be
    // restored when the value is read.
    EXPECT_EQ(q.field(0).type(), Value::Type::Date);
    EXPECT_EQ(q.field(0).asDate(), Date(2024, 1, 1));
    EXPECT_EQ(q.field(1).asString(), "Lucro Real");
    // GRUPO_CONTAS is a number, yet the text '04' of the line-value rule matches it.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM CONTA_CONTABIL WHERE GRUPO_CONTAS = '04'"), 2);
}

TEST_P(SchemaTest, ReferenceDataHoldsTheCodesTheModuleReliesOn) {
    // Where codes are listed, the expected number is the length of the list, so a missing code
    // lowers the count: six qualifications are named and 6 is expected. Cases without a list fix a
    // total. The two on L210 'CNA' lines work together: six named codes exist and there are six in
    // all, so no other line is of that type. Codes '9' and '184' are in the LALUR list and must be
    // absent from LACS.
    struct Case {
        const char* sql;
        int64_t expected;
    } cases[] = {
        // signatories: accountant, term signers, attorney, director, administrator
        {"SELECT COUNT(*) FROM V_ECF_COD_QUALIFICACAO WHERE CODIGO IN (900, 910, 920, 309, 203, "
         "205) AND ID_ECF_COD_QUALIFICACAO = CODIGO",
         6},
        {"SELECT COUNT(*) FROM V_ECF_FORMA_TRIBUTACAO_PERIODO WHERE CODIGO IN ('R', 'E')", 2},
        {"SELECT COUNT(*) FROM V_ECF_FORMA_APUR_ESTIMA_MENSAL WHERE CODIGO IN ('0', 'E', 'B')", 3},
        {"SELECT COUNT(*) FROM V_ECF_FORMA_TRIBUTACAO WHERE CODIGO BETWEEN 1 AND 9", 9},
        {"SELECT COUNT(*) FROM V_ECF_IND_SITUACAO_ESPECIAL WHERE CODIGO = 7 "
         "AND DESCRICAO_VERSAO_0007 IS NOT NULL",
         1},
        {"SELECT COUNT(*) FROM V_ECF_IND_INICIO_PERIODO WHERE CODIGO = 3 "
         "AND DESCRICAO_VERSAO_0007 IS NOT NULL",
         1},
        {"SELECT COUNT(*) FROM V_ECF_IND_SITUACAO_ESPECIAL WHERE CODIGO BETWEEN 0 AND 9", 10},
        {"SELECT COUNT(*) FROM V_ECF_QUALIFICACAO_PJ WHERE CODIGO = '01'", 1},
        {"SELECT COUNT(*) FROM V_ECF_IND_REC_RECEITA WHERE CODIGO IN (1, 2)", 2},
        {"SELECT COUNT(*) FROM V_ECF_AVALIACAO_ESTOQUE WHERE CODIGO = 1", 1},
        {"SELECT COUNT(*) FROM V_ECF_ESCRITURACAO WHERE CODIGO IN ('L', 'C')", 2},
        {"SELECT COUNT(*) FROM V_ECF_IND_TIPO_ECF WHERE CODIGO IN (0, 1, 2)", 3},
        // partner qualifications in Brazil for a natural person, and the officers'
        {"SELECT COUNT(*) FROM V_ECF_QUALIFICACAO_SOCIO WHERE PAIS = '105' "
         "AND IND_QUALIF_SOCIO = 'PF' AND SOCIO = 0",
         3},
        {"SELECT COUNT(*) FROM V_ECF_QUALIFICACAO_SOCIO WHERE SOCIO = 1", 6},
        {"SELECT COUNT(*) FROM V_ECF_QUALIFICACAO_RESP_LEGAL WHERE IND_QUALIF_SOCIO = 'PJ'", 2},
        {"SELECT COUNT(*) FROM PAIS WHERE CODIGO_SISCOMEX = 105 AND CODIGO_BACEN = 1058", 1},
        {"SELECT COUNT(*) FROM ESTADO", 28},
        {"SELECT COUNT(*) FROM ESTADO WHERE UF = 'EX'", 1},
        {"SELECT COUNT(*) FROM CONFIG_KALVO WHERE MASCARA_CNPJ <> '' AND MASCARA_CPF <> ''", 1},
        // the automatic M300 lines, computed and not editable
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_LALUR WHERE TIPO = 'CNA' AND CODIGO_LANCAMENTO IN "
         "('2', '9', '93', '168', '169', '170', '171', '175', '178', '184', '267', '342', '343', "
         "'344', '345', '349')",
         16},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_LALUR WHERE TIPO = 'E' AND CODIGO_LANCAMENTO IN "
         "('173', '174', '347', '348', '266.01')",
         5},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_LACS WHERE TIPO = 'CNA' AND CODIGO_LANCAMENTO IN "
         "('2', '93', '168', '169', '170', '171', '175', '178', '267', '342', '343', '344', "
         "'345', '349')",
         14},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_LACS WHERE CODIGO_LANCAMENTO IN ('9', '184')", 0},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_LACS WHERE CODIGO_LANCAMENTO = '181.01' "
         "AND TIPO = 'E'",
         1},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_L210 WHERE TIPO = 'CNA' AND CODIGO_LANCAMENTO IN "
         "('31', '37', '66', '69', '98', '99')",
         6},
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_L210 WHERE TIPO = 'CNA'", 6},
        // every line of each range the totals add up exists as an editable line
        {"SELECT COUNT(*) FROM TIPO_LANCAMENTO_L210 WHERE TIPO = 'E' AND CODIGO_LANCAMENTO IN "
         "('2', '30', '33', '36', '39', '65', '67', '68', '71', '94', '96', '97')",
         12},
    };
    for (const auto& c : cases) EXPECT_EQ(count(*db, c.sql), c.expected) << c.sql;
}

// Each layout calendar is a chain of consecutive periods without gaps or
// overlaps, the last one open.
TEST_P(SchemaTest, LayoutCalendarsAreContiguous) {
    // The first element is written as a pair to fix the type of the braced ones after it. ECD is
    // checked only without special situation, ECF both with and without.
    for (auto [kind, special] : {std::pair{"ECD", 0}, {"ECF", 0}, {"ECF", 1}}) {
        Query q(*db,
                "SELECT DATA_INICIO, DATA_FIM, VERSAO FROM VERSAO_LEIAUTE_SPED "
                "WHERE ESCRITURACAO = :K AND SITUACAO_ESPECIAL = :S ORDER BY DATA_INICIO");
        q.bind("K", kind).bind("S", special);
        int rows = 0;
        Value previousEnd;
        std::string lastVersion;
        for (q.open(); !q.eof(); q.next(), ++rows) {
            // The first period has no predecessor. For the others an open end is an error, since
            // only the last may be open, and it must stop the test before asDate() is called on
            // null. The start must be the day after the previous end: 31/12 is followed by 01/01.
            // A later start would be a gap and an earlier one an overlap.
            if (rows > 0) {
                ASSERT_FALSE(previousEnd.isNull()) << kind << special;
                EXPECT_EQ(previousEnd.asDate().addDays(1), q.field(0).asDate()) << kind << special;
            }
            previousEnd = q.field(1);
            lastVersion = q.field(2).asString();
        }
        // Without rows previousEnd would also be null, so the check for an open end needs at least
        // one row to mean something.
        EXPECT_GT(rows, 0);
        // After the loop this holds the end of the last period.
        EXPECT_TRUE(previousEnd.isNull()) << kind << special;
        // Adding a layout to either calendar means changing the version expected here. The kind is
        // wrapped in a string so that the text is compared and not the pointer.
        EXPECT_EQ(lastVersion, std::string(kind) == "ECD" ? "9.00" : "0010");
    }
}

TEST_P(SchemaTest, DeletingAComputationTakesItsRowsWithIt) {
    db->executeScript(kFixture);
    // The local name hides the member pointer so that the calls below read as on a connection. It
    // needs this->db because the new name is already in scope in its own initialiser.
    Connection& db = *this->db;
    // Includes tables that hang from the computation directly and others that reach it through a
    // LALUR or LACS row. A new table owned by the computation belongs both here and in kFixture.
    const char* owned[] = {"APURACAO_LALUR",
                           "APURACAO_LALUR_CONTAS",
                           "APURACAO_LALUR_LANCAMENTOS",
                           "APURACAO_LALUR_LANC_PARTEB",
                           "APURACAO_LACS",
                           "APURACAO_LACS_CONTAS",
                           "APURACAO_LACS_LANCAMENTOS",
                           "APURACAO_LACS_LANC_PARTEB",
                           "APURACAO_LALUR_CONTAS_PARTEB",
                           "APURACAO_L210",
                           "APURACAO_CONTABIL_SOCIOS",
                           "ECD_EMPRESA_CONSOLIDADA",
                           "ECD_CONTA_CONSOLIDADA",
                           "ECD_VALOR_ELIMINADO",
                           "LANCAMENTO_EXTEMPORANEO"};
    // Each table must have a row beforehand, otherwise the zeros after the delete would prove
    // nothing.
    for (const char* t : owned)
        ASSERT_GT(count(db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;

    // Part B accounts 70 and 71 are used by entries and could not be deleted alone, yet the
    // cascade from the computation removes the entries and the accounts together.
    db.execute("DELETE FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = 7");
    for (const char* t : owned)
        EXPECT_EQ(count(db, std::string("SELECT COUNT(*) FROM ") + t), 0) << t;
    // The host's own rows stay.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM LANCAMENTO_CONTABIL"), 1);
    // Account 11 was named by several of the deleted rows; the cascade runs from the computation
    // to its rows and does not go on to what they point at.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM CONTA_CONTABIL"), 2);
}

TEST_P(SchemaTest, KeysRefuseRowsThatWouldBreakTheModulesData) {
    db->executeScript(kFixture);
    Connection& db = *this->db;
    // Each statement is meant to break one rule only. New rows use ids that are still free, such
    // as account 12 or computation 8, so that a duplicate key is not what stops them. EXPECT_THROW
    // sees only that a DatabaseError came, so a new case must be valid apart from the rule it
    // tests.
    const char* refused[] = {
        // a Part B account still used by an entry
        "DELETE FROM APURACAO_LALUR_CONTAS_PARTEB WHERE ID_LALUR_CONTAS_PARTEB = 70",
        // a journal entry already attached to a computation, attached again
        "INSERT INTO LANCAMENTO_EXTEMPORANEO VALUES (2, 7, 100, 'de novo')",
        // rows of a computation that does not exist
        "INSERT INTO APURACAO_L210 VALUES (2, 999, 1, '2024-01-01', '2024-12-31', 5)",
        // an account whose parent does not exist
        "INSERT INTO CONTA_CONTABIL (CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CLASSIFICACAO, "
        "DESCRICAO, GRUPO_CONTAS, SEQUENCIAL_PAI) VALUES (12, 1, '3.2', 'X', 4, 999)",
        // an item that is neither debit nor credit
        "INSERT INTO ITEM_LANCAMENTO_CONTABIL (ID_ITEM_LANCAMENTO, ID_LANCAMENTO_CONTABIL, "
        "CODIGO_CONTA_CONTABIL, TIPO, VALOR) VALUES (1, 100, 11, 'X', 1)",
        // a journal entry attached as a late entry
        "DELETE FROM LANCAMENTO_CONTABIL WHERE ID_LANCAMENTO_CONTABIL = 100",
        // a computation without a period
        "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA) VALUES (8, 1)",
    };
    for (const char* sql : refused) EXPECT_THROW(db.execute(sql), DatabaseError) << sql;
}

TEST_P(SchemaTest, ScratchListsAndSessionRowsArePrivateToEachSession) {
    // Opened before the inserts, so both sessions exist side by side while the rows are written.
    auto second = reopen();
    db->execute("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 0)");
    db->execute("INSERT INTO KALVO_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*X', '1', 1)");
    // The writing session sees its own row; without this the zeros of the second session could
    // also mean that nothing was stored.
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM CLAUSULA_IN WHERE CHAVE = 3"), 1);
    EXPECT_EQ(count(*second, "SELECT COUNT(*) FROM CLAUSULA_IN"), 0);
    EXPECT_EQ(count(*second, "SELECT COUNT(*) FROM KALVO_SESSION"), 0);
    // Neither is a table of the database itself.
    const char* sql = isPg() ? "SELECT COUNT(*) FROM information_schema.tables WHERE "
                               "table_type = 'BASE TABLE' AND UPPER(table_name) IN "
                               "('CLAUSULA_IN', 'KALVO_SESSION')"
                             : "SELECT COUNT(*) FROM sqlite_master WHERE UPPER(name) IN "
                               "('CLAUSULA_IN', 'KALVO_SESSION')";
    // The catalogue query differs by backend. In SQLite temporary tables are not listed in
    // sqlite_master. PostgreSQL does list them in information_schema.tables, but not as 'BASE
    // TABLE', hence that condition.
    EXPECT_EQ(count(*second, sql), 0);
}

TEST_P(SchemaTest, PermittedCompaniesAreTheCurrentUsersOnly) {
    db->executeScript(kFixture);
    Connection& db = *this->db;
    // CAIO has a company but is inactive, so his row must not count. The companies themselves, 1
    // and 2, come from the fixture.
    db.executeScript(
        "INSERT INTO USUARIO (USUARIO, ATIVO) VALUES ('ANA', 1), ('BETO', 1), ('CAIO', 0);"
        "INSERT INTO USUARIO_EMPRESA VALUES ('ANA', 1), ('ANA', 2), ('BETO', 2), ('CAIO', 1);");
    // Covers a name in another case, an inactive user, a name without a row and no name at all;
    // the last three must see no company.
    struct Case {
        const char* user;
        int64_t companies;
    } cases[] = {{"ana", 2}, {"BETO", 1}, {"CAIO", 0}, {"NINGUEM", 0}, {"", 0}};
    for (const auto& c : cases) {
        // Changing the name on the open connection is enough: the view is evaluated at each query,
        // so the next count already follows the new user.
        db.session().userName = c.user;
        EXPECT_EQ(count(db, "SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS"), c.companies) << c.user;
    }
}

TEST_P(SchemaTest, AnOlderDatabaseIsUpgradedAndKeepsItsData) {
    // As a database of an earlier version: a table, a column and a reference
    // row missing, and a deployment's own change to the layout calendar.
    db->executeScript(
        "DROP TABLE APURACAO_L210;"
        "ALTER TABLE APURACAO_CONTABIL DROP COLUMN IND_EBAS;"
        "DELETE FROM ECF_COD_QUALIFICACAO WHERE CODIGO = 920;"
        "UPDATE VERSAO_LEIAUTE_SPED SET DESCRICAO = 'ajustado' WHERE VERSAO = '9.00';"
        "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Mantida');"
        // a required column that arrives later, on a table that already has rows
        "INSERT INTO HISTORICO (ID_HISTORICO, CODIGO_HISTORICO, DESCRICAO) VALUES (1, 'H', 'x');"
        "ALTER TABLE HISTORICO DROP COLUMN CODIGO_HISTORICO;"
        "DROP VIEW V_ECF_ESCRITURACAO;"
        "UPDATE VERSAO_ESQUEMA SET VERSAO = '0';");
    // On a server that has lz4 the stored files' column is moved to it.
    const bool lz4 = isPg() && count(*db,
                                     "SELECT COUNT(*) FROM pg_settings WHERE name ="
                                     " 'default_toast_compression' AND 'lz4' = ANY(enumvals)") == 1;
    // Sets the column back to the older method so that the reopening has something to change.
    if (lz4)
        db->executeScript(
            "ALTER TABLE APURACAO_CONTABIL_ARQUIVO ALTER COLUMN DADOS SET COMPRESSION pglz");
    // Creation is not asked for here: upgrading a database that already has the schema does not
    // depend on that flag.
    auto again = reopen();
    // PostgreSQL records the method of a column as one letter, and 'l' is lz4.
    if (lz4) {
        EXPECT_EQ(again
                      ->scalar("SELECT attcompression FROM pg_attribute WHERE attrelid ="
                               " 'apuracao_contabil_arquivo'::regclass AND attname = 'dados'")
                      .asString(),
                  "l");
    }
    EXPECT_EQ(schema::storedVersion(*again), kSchemaVersion);
    // These two statements raise an error if the dropped table or column has not been put back;
    // the values they return do not matter.
    EXPECT_NO_THROW(again->scalar("SELECT COUNT(*) FROM APURACAO_L210"));
    EXPECT_NO_THROW(again->scalar("SELECT COUNT(IND_EBAS) FROM APURACAO_CONTABIL"));
    // The deleted reference row is back while the edited description below is unchanged: the
    // upgrade adds what is missing and does not overwrite rows that exist.
    EXPECT_EQ(count(*again, "SELECT COUNT(*) FROM V_ECF_COD_QUALIFICACAO WHERE CODIGO = 920"), 1);
    EXPECT_EQ(
        again->scalar("SELECT DESCRICAO FROM VERSAO_LEIAUTE_SPED WHERE VERSAO = '9.00'").asString(),
        "ajustado");
    EXPECT_EQ(again->scalar("SELECT RAZAO_SOCIAL FROM EMPRESA").asString(), "Mantida");
    // The row was there before the column returned and has no value for it, so the column has to
    // come back accepting null; otherwise the upgrade would fail on tables with data.
    EXPECT_EQ(count(*again, "SELECT COUNT(*) FROM HISTORICO WHERE CODIGO_HISTORICO IS NULL"), 1);
    // The dropped view is created again and shows its two codes, 'L' and 'C'.
    EXPECT_EQ(count(*again, "SELECT COUNT(*) FROM V_ECF_ESCRITURACAO"), 2);
}

TEST_P(SchemaTest, UnusableVersionsAreRefusedNamingFoundAndExpected) {
    const std::string expected = std::to_string(kSchemaVersion);
    // One above the current version is the smallest number that must count as newer.
    const std::string newer = std::to_string(kSchemaVersion + 1);
    // Each fragment in inMessage has to occur in the error text. A version table without rows is
    // reported as an empty version, "", and one with two rows is refused even though both hold the
    // current version.
    struct Case {
        std::string script;
        std::vector<std::string> inMessage;
    } cases[] = {
        {"UPDATE VERSAO_ESQUEMA SET VERSAO = '" + newer + "'", {newer, expected, "mais nova"}},
        {"UPDATE VERSAO_ESQUEMA SET VERSAO = 'abc'", {"\"abc\"", "\"" + expected + "\""}},
        {"UPDATE VERSAO_ESQUEMA SET VERSAO = '1.5'", {"\"1.5\"", "\"" + expected + "\""}},
        {"DELETE FROM VERSAO_ESQUEMA", {"\"\"", "\"" + expected + "\""}},
        {"INSERT INTO VERSAO_ESQUEMA (VERSAO) VALUES ('" + expected + "')",
         {"mais de uma", "\"" + expected + "\""}},
    };
    for (const auto& c : cases) {
        // Puts the table back to a single row with the current version before each case, so that
        // only the case's own script makes it unusable.
        db->executeScript(
            "DELETE FROM VERSAO_ESQUEMA;"
            "INSERT INTO VERSAO_ESQUEMA (VERSAO) VALUES ('" +
            expected + "');" + c.script);
        // Allowing creation must not turn a refusal into a new schema, so both settings have to
        // give the same fragments.
        for (bool create : {false, true}) {
            std::string message = errorReopening(create);
            for (const auto& part : c.inMessage)
                EXPECT_NE(message.find(part), std::string::npos) << c.script << ": " << message;
        }
    }
}

TEST(Schema, ADatabaseWithoutTheSchemaIsCreatedOnlyWhenAsked) {
    TempDbFile missing;
    EXPECT_NE(errorOpening(missing).find("não encontrado"), std::string::npos);
    // SQLite by default creates a file it is asked to open, so the refusal has to come without
    // leaving one behind.
    EXPECT_FALSE(std::filesystem::exists(missing.path()));

    TempDbFile other;
    // The connection is a temporary that closes at the end of the statement, before the file is
    // opened again.
    SqliteConnection(other.path()).executeScript("CREATE TABLE ALHEIA (X INTEGER)");
    EXPECT_NE(errorOpening(other).find("não contém o esquema"), std::string::npos);
    // With creation allowed the schema is added next to the table already there. The count of 0 on
    // ALHEIA below shows that the table can still be read.
    auto db = openDatabase({other.path(), ""}, true);
    EXPECT_EQ(schema::storedVersion(*db), kSchemaVersion);
    EXPECT_EQ(count(*db, "SELECT COUNT(*) FROM ALHEIA"), 0);
}

// An empty file and another program's database are refused as they are:
// not a byte changed, no journal mode switched, no companion file left.
TEST(Schema, AForeignDatabaseIsRefusedUntouched) {
    // Reads the whole file in binary mode, so that no line ending is translated and the comparison
    // is byte for byte.
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    TempDbFile empty;
    { std::ofstream touch(empty.path()); }
    TempDbFile foreign;
    {
        // Uses the SQLite library directly, so the file is made without going through the module's
        // own connection class.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.path().c_str(), &raw), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(raw, "CREATE TABLE ALHEIA (X INTEGER); INSERT INTO ALHEIA VALUES (1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        // Closed before the file is read, so that no open handle of the test affects the
        // comparison.
        sqlite3_close(raw);
    }
    // The list holds pointers because a list of the objects themselves would copy them.
    for (const TempDbFile* f : {&empty, &foreign}) {
        SCOPED_TRACE(f->path());
        const std::string before = bytes(f->path());
        EXPECT_NE(errorOpening(*f).find("não contém o esquema"), std::string::npos);
        // A switch to WAL journaling is recorded in the header of the file, so equal bytes rule
        // that out too.
        EXPECT_EQ(bytes(f->path()), before);
        // These are the endings SQLite gives to its write-ahead log, the shared memory index of
        // that log and the rollback journal.
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(std::filesystem::exists(f->path() + suffix)) << suffix;
    }
}

}  // namespace
