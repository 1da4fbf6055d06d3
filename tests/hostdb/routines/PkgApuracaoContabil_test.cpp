/*
 * Exercises the period, layout and consolidation routines against a real database connection,
 * reading the tables back with plain SQL. The layout lookups are checked both as C++ calls and as
 * SQL functions. The period tests create, remove and copy rows, and compare them through compact
 * strings built by small helpers. A derived fixture prepares one filled quarter in a first
 * computation and a second computation with no rows, so that each copy test starts from a known
 * source. Tests repeat calls to show that a second run adds nothing, and use computation 77 as one
 * that does not exist.
 */
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "RoutinesFixture.h"

using namespace hostdb;
using namespace hostdb::routines;
namespace apu = hostdb::routines::PkgApuracaoContabil;

namespace {

using Apuracao = RoutinesDb;

// Each date sits on or next to a change of layout, so an off-by-one in a range comparison shows
// up: 31/12/2007 has no ECD layout and 01/01/2008 already has 1.00. The last dates lie well inside
// the open-ended range, which has to keep answering with the newest layout.
TEST_P(Apuracao, LayoutCalendarAtItsBoundaries) {
    struct Case {
        Date data;
        std::optional<std::string> ecd;
    } ecd[] = {
        {Date(2007, 12, 31), {}},   {Date(2008, 1, 1), "1.00"},   {Date(2013, 12, 31), "1.00"},
        {Date(2014, 1, 1), "3.00"}, {Date(2018, 12, 31), "7.00"}, {Date(2019, 1, 1), "8.00"},
        {Date(2020, 1, 1), "9.00"}, {Date(2035, 6, 1), "9.00"},
    };
    for (const auto& k : ecd) {
        EXPECT_EQ(apu::BuscaVersaoECD(c, k.data), k.ecd) << k.data.toDmy();
        // The same lookup from inside a statement. SQL NULL stands for the empty optional of the
        // C++ call, so both routes have to agree even where no layout applies.
        Value v = c.scalar("SELECT BuscaVersaoECD(:D) versao", {{"D", k.data}});
        EXPECT_EQ(v.isNull() ? std::optional<std::string>() : v.asString(), k.ecd);
    }
    // A missing situation and situation 0 both mean the ordinary filing: 01/01/2023 gives 0010
    // either way. With a special situation the year shifts back by one, so 30/06/2023 with
    // situation 3 gives 0009, and 01/01/2024 with situation 2 gives 0010.
    struct EcfCase {
        Date data;
        std::optional<int64_t> situacao;
        std::optional<std::string> ecf;
    } ecf[] = {
        {Date(2013, 12, 31), 0, {}},
        {Date(2014, 1, 1), 0, "0001"},
        {Date(2022, 12, 31), 0, "0009"},
        {Date(2023, 1, 1), 0, "0010"},
        {Date(2023, 1, 1), std::nullopt, "0010"},
        {Date(2035, 1, 1), 0, "0010"},
        // a special situation of a year is filed in the layout of the year before
        {Date(2023, 6, 30), 3, "0009"},
        {Date(2023, 12, 31), 9, "0009"},
        {Date(2024, 1, 1), 2, "0010"},
        {Date(2016, 3, 1), 1, "0002"},
    };
    for (const auto& k : ecf) {
        // The -1 is only for the failure message, where it marks a case without a situation; the
        // routine itself receives the empty optional.
        EXPECT_EQ(apu::BuscaVersaoECF(c, k.data, k.situacao), k.ecf)
            << k.data.toDmy() << " " << k.situacao.value_or(-1);
        // A missing situation is bound as NULL rather than 0, so the SQL function's own handling
        // of NULL is covered too.
        Value v = c.scalar("SELECT BuscaVersaoECF(:D, :S) versao",
                           {{"D", k.data}, {"S", k.situacao ? Value(*k.situacao) : Value()}});
        EXPECT_EQ(v.isNull() ? std::optional<std::string>() : v.asString(), k.ecf);
    }
    // A deployment adds a layout by adding a row, without a new build.
    exec(
        "UPDATE VERSAO_LEIAUTE_SPED SET DATA_FIM = :F WHERE ESCRITURACAO = 'ECD'"
        " AND DATA_FIM IS NULL",
        {{"F", Date(2029, 12, 31)}});
    // The open-ended ECD row was closed on 31/12/2029 first, so the two ranges meet without
    // overlapping. The new row has no end date and takes over on 01/01/2030; the checks below look
    // at both sides of that day.
    exec(
        "INSERT INTO VERSAO_LEIAUTE_SPED (ID_VERSAO_LEIAUTE_SPED, ESCRITURACAO,"
        " SITUACAO_ESPECIAL, DATA_INICIO, VERSAO) VALUES (99999, 'ECD', 0, :I, '9.10')",
        {{"I", Date(2030, 1, 1)}});
    EXPECT_EQ(apu::BuscaVersaoECD(c, Date(2029, 12, 31)), "9.00");
    EXPECT_EQ(apu::BuscaVersaoECD(c, Date(2030, 1, 1)), "9.10");
}

// "dd/mm/yyyy-dd/mm/yyyy:rows" per distinct period of a computation's rows.
std::vector<std::string> periods(Connection& c, const std::string& table, int id) {
    // Grouping by both dates folds the rows of a period into one line of output, so a row with a
    // wrong end date would appear as an extra element. The ordering makes the vector comparable
    // with a literal list.
    Query q(c, "SELECT DATA_INICIAL, DATA_FINAL, COUNT(*), SUM(COALESCE(VALOR, 0)) FROM " + table +
                   " WHERE ID_APURACAO_CONTABIL = :ID GROUP BY DATA_INICIAL, DATA_FINAL"
                   " ORDER BY DATA_INICIAL");
    q.bind("ID", id);
    std::vector<std::string> out;
    for (q.open(); !q.eof(); q.next())
        out.push_back(q.field(0).asDate().toDmy() + "-" + q.field(1).asDate().toDmy() + ":" +
                      q.field(2).asString());
    return out;
}

// The same checks run for the three books, whose tables differ only in the suffix of their names.
// Computation 1 starts in mid-March to show that quarters follow the calendar; computation 2 ends
// in June to show that the annual form does not stretch to December.
TEST_P(Apuracao, PeriodRowsAnnualOrQuarterlyOnePerLine) {
    computation(1, 1, Date(2024, 3, 15), Date(2024, 12, 31), "T");
    computation(2, 1, Date(2025, 1, 1), Date(2025, 6, 30), "A");
    for (const char* book : {"LALUR", "LACS", "L210"}) {
        std::string table = std::string("APURACAO_") + book;
        // The expected number of rows per period is read from the line table, so the test holds
        // however many lines are seeded. It is kept as text because it is appended to the period
        // strings.
        std::string lines =
            std::to_string(count(std::string("SELECT COUNT(*) FROM TIPO_LANCAMENTO_") + book));
        // With an empty line table no period would have rows and the later comparisons would say
        // nothing about the routines, so the test stops here.
        ASSERT_NE(lines, "0") << book;
        // The form is 1 for quarters and 0 for the whole period of the computation. The table name
        // selects the routine, so exactly one of the three calls runs for each book.
        auto insert = [&](int id, int tipo, const Date& d) {
            if (table == "APURACAO_LALUR") apu::InserePeriodosLalur(c, id, tipo, d);
            if (table == "APURACAO_LACS") apu::InserePeriodosLacs(c, id, tipo, d);
            if (table == "APURACAO_L210") apu::INSERE_PERIODOS_L210(c, id, tipo, d);
        };
        auto remove = [&](int id, const Date& d) {
            if (table == "APURACAO_LALUR") apu::apagaperiodoslalur(c, id, d);
            if (table == "APURACAO_LACS") apu::apagaperiodoslacs(c, id, d);
            if (table == "APURACAO_L210") apu::APAGA_PERIODOS_L210(c, id, d);
        };
        // Quarters of the start year whatever the start day; a second call adds nothing.
        insert(1, 1, Date(2024, 3, 15));
        // Were the repeated call to insert again, each quarter would count twice the number of
        // lines and the comparison below would fail.
        insert(1, 1, Date(2024, 3, 15));
        EXPECT_EQ(periods(c, table, 1),
                  (std::vector<std::string>{
                      "01/01/2024-31/03/2024:" + lines, "01/04/2024-30/06/2024:" + lines,
                      "01/07/2024-30/09/2024:" + lines, "01/10/2024-31/12/2024:" + lines}))
            << book;
        // Annual: the computation's own period (here a special situation ending in June).
        insert(2, 0, Date(2025, 1, 1));
        EXPECT_EQ(periods(c, table, 2),
                  (std::vector<std::string>{"01/01/2025-30/06/2025:" + lines}));
        // Switching the form removes every row of the computation, and only of it.
        remove(1, Date(2024, 3, 15));
        EXPECT_TRUE(periods(c, table, 1).empty()) << book;
        EXPECT_EQ(periods(c, table, 2).size(), 1u);
        // Unknown computation or form: nothing, no error.
        insert(77, 1, Date(2024, 1, 1));
        insert(2, 5, Date(2025, 1, 1));
        remove(77, Date(2024, 1, 1));
        EXPECT_TRUE(periods(c, table, 77).empty());
        // Only the annual rows of computation 2 remain, one per line. A stray row from the unknown
        // computation, or from form 5, would raise this total even if the checks by computation
        // missed it.
        EXPECT_EQ(count("SELECT COUNT(*) FROM " + table), std::stoll(lines));
    }
}

// One LALUR line row of a computation and period, by line code.
int64_t lalurRow(Connection& c, int id, const Date& ini, const std::string& codigo) {
    // The line code lives in the line table, hence the join. The start date alone identifies the
    // period within a computation, but the first quarter and a full year both start on 1 January,
    // so the computation id has to be part of the key.
    return c
        .scalar(
            "SELECT A.ID_APURACAO_LALUR FROM APURACAO_LALUR A JOIN TIPO_LANCAMENTO_LALUR T"
            " ON T.ID_TIPO_LANCAMENTO_LALUR = A.ID_TIPO_LANCAMENTO_LALUR"
            " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :I"
            " AND T.CODIGO_LANCAMENTO = :C",
            {{"ID", id}, {"I", ini}, {"C", codigo}})
        .asInt();
}

// Source data for the copy tests: one line of the first quarter of computation 1 with a value, a
// history, an account with linked entries, and a Part B entry. Computation 2 is annual and is
// deliberately left without line rows, so the first copy has to create them.
class CopyPeriods : public RoutinesDb {
  protected:
    std::string code;  // an editable LALUR line
    // Row id of the filled line in the first quarter of computation 1; it stays 0 until SetUp has
    // looked it up.
    int64_t source = 0;

    void SetUp() override {
        RoutinesDb::SetUp();
        // A skip raised in the base SetUp only leaves that function, so this one has to return by
        // itself before it touches the database.
        if (IsSkipped()) return;
        computation(1, 1, Date(2024, 1, 1), Date(2024, 12, 31), "T");
        computation(2, 1, Date(2025, 1, 1), Date(2025, 12, 31), "A");
        apu::InserePeriodosLalur(c, 1, 1, Date(2024, 1, 1));
        // Taking the smallest code avoids tying the tests to a seeded one. A later test takes the
        // largest code of the same type to get a second line.
        code = c.scalar(
                    "SELECT MIN(CODIGO_LANCAMENTO) FROM TIPO_LANCAMENTO_LALUR"
                    " WHERE TIPO = 'E'")
                   .asString();
        source = lalurRow(c, 1, Date(2024, 1, 1), code);
        exec(
            "UPDATE APURACAO_LALUR SET VALOR = 150, HISTORICO = 'Multas' WHERE"
            " ID_APURACAO_LALUR = :ID",
            {{"ID", source}});
        exec(
            "INSERT INTO APURACAO_LALUR_CONTAS (ID_APURACAO_LALUR_CONTAS, ID_APURACAO_LALUR,"
            " CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (9001, :ID, 420, 150, 'D')",
            {{"ID", source}});
        // Two links under the single account row, so the counts of accounts and links differ and a
        // mix-up between them is visible.
        exec(
            "INSERT INTO APURACAO_LALUR_LANCAMENTOS (ID_APURACAO_LALUR_LANCAMENTOS,"
            " ID_APURACAO_LALUR_CONTAS, NUMERO_LANCAMENTO) VALUES (9001, 9001, 2), (9002, 9001, "
            "5)");
        // The Part B account belongs to the computation, not to a line. That is why a copy to
        // another computation needs an account of its own there, while a copy between quarters can
        // share this one.
        exec(
            "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB,"
            " ID_APURACAO_CONTABIL, CODIGO_CONTA, DESCRICAO, SALDO_INICIAL, TIPO, TIPO_TRIBUTO)"
            " VALUES (9001, 1, 'PB-01', 'PREJUIZOS', 1000, 'D', 'I')");
        exec(
            "INSERT INTO APURACAO_LALUR_LANC_PARTEB (ID_APURACAO_LALUR_LANC_PARTEB,"
            " ID_APURACAO_LALUR, ID_APURACAO_LALUR_C_PARTEB, VALOR, TIPO)"
            " VALUES (9001, :ID, 9001, 30, 'C')",
            {{"ID", source}});
    }

    // "value|history|accounts|links|Part B entries" of a line row.
    std::string line(int64_t row) {
        // Subqueries count the children separately. Joining them all would multiply the rows, here
        // two links against one Part B entry, and would drop a line that has no children. The
        // prepared source line reads "150|Multas|1|2|1".
        Query q(
            c,
            "SELECT VALOR, HISTORICO,"
            " (SELECT COUNT(*) FROM APURACAO_LALUR_CONTAS K WHERE K.ID_APURACAO_LALUR = :R),"
            " (SELECT COUNT(*) FROM APURACAO_LALUR_LANCAMENTOS L JOIN APURACAO_LALUR_CONTAS K"
            "  ON K.ID_APURACAO_LALUR_CONTAS = L.ID_APURACAO_LALUR_CONTAS"
            "  WHERE K.ID_APURACAO_LALUR = :R),"
            " (SELECT COUNT(*) FROM APURACAO_LALUR_LANC_PARTEB P WHERE P.ID_APURACAO_LALUR = :R)"
            " FROM APURACAO_LALUR WHERE ID_APURACAO_LALUR = :R");
        q.bind("R", row).open();
        if (q.eof()) return "none";
        return Value(q.field(0).asDouble()).asString() + "|" + q.field(1).asString() + "|" +
               q.field(2).asString() + "|" + q.field(3).asString() + "|" + q.field(4).asString();
    }
};

TEST_P(CopyPeriods, QuarterOntoAnotherComputationsYear) {
    // The destination has no rows yet: they are created with the source's values.
    apu::copiaperiodolalur(c, 1, "T1", 2, "A");
    // Looked up only after the copy, since the row does not exist before it.
    int64_t target = lalurRow(c, 2, Date(2025, 1, 1), code);
    EXPECT_EQ(line(target), "150|Multas|1|2|1");
    // The whole period is created, not just the line that carries data: one row per entry of the
    // line table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LALUR WHERE ID_APURACAO_CONTABIL = 2"),
              count("SELECT COUNT(*) FROM TIPO_LANCAMENTO_LALUR"));
    // The Part B entry points to an account of the destination, copied once.
    Value pb = c.scalar(
        "SELECT P.ID_APURACAO_CONTABIL FROM APURACAO_LALUR_LANC_PARTEB E JOIN"
        " APURACAO_LALUR_CONTAS_PARTEB P ON P.ID_LALUR_CONTAS_PARTEB = E.ID_APURACAO_LALUR_C_PARTEB"
        " WHERE E.ID_APURACAO_LALUR = :R",
        {{"R", target}});
    EXPECT_EQ(pb.asInt(), 2);

    // Copying again replaces, it does not add; the source is untouched.
    exec("UPDATE APURACAO_LALUR SET VALOR = 99 WHERE ID_APURACAO_LALUR = :R", {{"R", target}});
    apu::copiaperiodolalur(c, 1, "T1", 2, "A");
    // The altered 99 is back to 150 and the counts are unchanged. A copy that only added would
    // give 2 accounts, 4 links and 2 Part B entries.
    EXPECT_EQ(line(target), "150|Multas|1|2|1");
    EXPECT_EQ(line(source), "150|Multas|1|2|1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LALUR_CONTAS_PARTEB WHERE"
                    " ID_APURACAO_CONTABIL = 2 AND CODIGO_CONTA = 'PB-01'"),
              1);

    // A line the source period lacks (added to the line table later) keeps what it has.
    std::string other = c.scalar(
                             "SELECT MAX(CODIGO_LANCAMENTO) FROM TIPO_LANCAMENTO_LALUR"
                             " WHERE TIPO = 'E'")
                            .asString();
    // This second line has to differ from the filled one; it gets a value and an account in the
    // destination only, and then loses its row in the source quarter.
    int64_t otherTarget = lalurRow(c, 2, Date(2025, 1, 1), other);
    exec("UPDATE APURACAO_LALUR SET VALOR = 7 WHERE ID_APURACAO_LALUR = :R", {{"R", otherTarget}});
    exec(
        "INSERT INTO APURACAO_LALUR_CONTAS (ID_APURACAO_LALUR_CONTAS, ID_APURACAO_LALUR,"
        " CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (9100, :R, 411, 7, 'C')",
        {{"R", otherTarget}});
    exec("DELETE FROM APURACAO_LALUR WHERE ID_APURACAO_LALUR = :R",
         {{"R", lalurRow(c, 1, Date(2024, 1, 1), other)}});
    apu::copiaperiodolalur(c, 1, "T1", 2, "A");
    // Value 7 and its account survive because clearing the destination is tied to lines found in
    // the source. Emptying the whole destination period first would break this check.
    EXPECT_EQ(line(otherTarget), "7||1|0|0");
    EXPECT_EQ(line(target), "150|Multas|1|2|1");
}

TEST_P(CopyPeriods, BetweenQuartersOfOneComputationAndNothingForBadInput) {
    // The id is taken before the copy and still finds the copied data afterwards, so an existing
    // destination row is filled in place and not replaced by a new one. The lower-case "t1" below
    // shows that the period code ignores case.
    int64_t third = lalurRow(c, 1, Date(2024, 7, 1), code);
    apu::copiaperiodolalur(c, 1, "t1", 1, "T3");
    EXPECT_EQ(line(third), "150|Multas|1|2|1");
    // Within one computation the Part B account is shared, not copied.
    EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LALUR_CONTAS_PARTEB"), 1);
    // Only the destination quarter changed.
    EXPECT_EQ(line(lalurRow(c, 1, Date(2024, 4, 1), code)), "0||0|0|0");

    // A period onto itself, unknown periods and computations change nothing.
    std::string before = line(source);
    // Source and destination are the same rows here, so clearing the destination before reading
    // the source would wipe the data.
    apu::copiaperiodolalur(c, 1, "T1", 1, "T1");
    apu::copiaperiodolalur(c, 1, "T5", 2, "A");
    apu::copiaperiodolalur(c, 1, "T1", 77, "A");
    apu::copiaperiodolalur(c, 77, "A", 2, "A");
    EXPECT_EQ(line(source), before);
    // Also covers the copies from "T5" and from computation 77: neither may leave empty rows
    // behind in the valid destination.
    EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LALUR WHERE ID_APURACAO_CONTABIL = 2"), 0);
}

TEST_P(CopyPeriods, L210ValuesAndLacsInTheCallersTransaction) {
    apu::INSERE_PERIODOS_L210(c, 1, 1, Date(2024, 1, 1));
    exec(
        "UPDATE APURACAO_L210 SET VALOR = 100 WHERE ID_APURACAO_CONTABIL = 1 AND DATA_INICIAL = :I",
        {{"I", Date(2024, 4, 1)}});
    // T2 is the quarter starting on 1 April, the only one set to 100. The sum has to be 100 times
    // the number of lines, so a line left out or a copy of another quarter changes the total.
    apu::Copia_Periodos_L210(c, 1, "T2", 2, "A");
    EXPECT_EQ(
        c.scalar("SELECT SUM(VALOR) FROM APURACAO_L210 WHERE ID_APURACAO_CONTABIL = 2").asDouble(),
        100.0 * count("SELECT COUNT(*) FROM TIPO_LANCAMENTO_L210"));

    // Inside an open transaction the copy is the caller's to keep or undo.
    apu::InserePeriodosLacs(c, 1, 1, Date(2024, 1, 1));
    c.startTransaction();
    apu::copiaperiodolacs(c, 1, "T1", 2, "A");
    // Read on the same connection, the uncommitted rows are visible. This shows that the copy did
    // something, without which the zero after the rollback would prove nothing.
    EXPECT_GT(count("SELECT COUNT(*) FROM APURACAO_LACS WHERE ID_APURACAO_CONTABIL = 2"), 0);
    c.rollback();
    // Fails if the routine commits on its own while a transaction is already open.
    EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LACS WHERE ID_APURACAO_CONTABIL = 2"), 0);
}

// Follows the set-up over three consecutive years: proposed in the first, carried to the second by
// one routine and to the third by the other. Each computation ends up with one row for the
// affiliate.
TEST_P(Apuracao, ConsolidationSetUpCarriedAndAffiliatesAdded) {
    computation(1, 1, Date(2024, 1, 1), Date(2024, 12, 31));
    computation(2, 1, Date(2025, 1, 1), Date(2025, 12, 31));
    computation(3, 1, Date(2026, 1, 1), Date(2026, 12, 31));
    account(3111, 3, 1, "1.1.01.001", Value(), 1);  // an account of the affiliate

    // First consolidated year: the affiliate (company 3) is proposed.
    apu::geraempresaconsolidada(c, 1, 1, Date(2024, 1, 1), Date(2024, 12, 31));
    // The proposal comes with a participation of 0. The update below sets 60 and 100, which makes
    // a carried row distinguishable from a freshly proposed one in the later years.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = 1"
                    " AND CODIGO_EMPRESA = 3 AND PARTICIPACAO = 0"),
              1);
    exec("UPDATE ECD_EMPRESA_CONSOLIDADA SET PARTICIPACAO = 60, PERCENTUAL_CONSOLIDACAO = 100");
    exec(
        "INSERT INTO ECD_CONTA_CONSOLIDADA (ID_ECD_CONTA_CONSOLIDADA, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA_CONSOLIDADA) VALUES (9001, 1, 111, 3, "
        "3111)");
    exec(
        "INSERT INTO ECD_VALOR_ELIMINADO (ID_ECD_VALOR_ELIMINADO, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA_CONTABIL, EMPRESA_PARTICIPANTE, CONTRA_PARTIDA, VALOR, TIPO)"
        " VALUES (9001, 1, 111, 3, 112, 10, 'D')");

    // The next year starts from that set-up, in its own period; eliminated values stay behind.
    apu::geranovoregistro(c, 1, 2, Date(2025, 1, 1), Date(2025, 12, 31));
    // The repeated call has to leave one row; the reading below checks this by expecting the end
    // of the result after the first row.
    apu::geranovoregistro(c, 1, 2, Date(2025, 1, 1), Date(2025, 12, 31));
    Query q(c,
            "SELECT CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PARTICIPACAO, PERCENTUAL_CONSOLIDACAO"
            " FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = 2");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asInt(), 3);
    EXPECT_EQ(q.field(1).asDate(), Date(2025, 1, 1));
    EXPECT_EQ(q.field(2).asDate(), Date(2025, 12, 31));
    EXPECT_EQ(q.field(3).asDouble(), 60);
    EXPECT_EQ(q.field(4).asDouble(), 100);
    q.next();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_CONTA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = 2"
                    " AND CODIGO_CONTA_CONTABIL = 111 AND CONTA_CONSOLIDADA = 3111"),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_VALOR_ELIMINADO WHERE ID_APURACAO_CONTABIL = 2"), 0);

    // Ticking the box on a later year carries the latest set-up; the affiliate is not doubled.
    apu::geraempresaconsolidada(c, 3, 1, Date(2026, 1, 1), Date(2026, 12, 31));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = 3"),
              1);
    // A participation of 60 proves that the row was carried over, since a new proposal would have
    // 0, while the start date has to be that of the new computation.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = 3"
                    " AND PARTICIPACAO = 60 AND DATA_INICIAL = :I",
                    {{"I", Date(2026, 1, 1)}}),
              1);

    // Unknown computations: nothing, no error.
    apu::geranovoregistro(c, 1, 77, Date(2025, 1, 1), Date(2025, 12, 31));
    apu::geraempresaconsolidada(c, 77, 1, Date(2025, 1, 1), Date(2025, 12, 31));
    // One row for each of the three computations, so the two calls with computation 77 wrote
    // nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA"), 3);
}

// A TEST_P suite runs only once it is instantiated, and this goes by suite name, so each fixture
// used above needs its own line here.
KALVO_BACKEND_SUITE(Apuracao);
KALVO_BACKEND_SUITE(CopyPeriods);

}  // namespace
