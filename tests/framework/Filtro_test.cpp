/*
 * Tests the filter dialog that narrows a list window, from single criteria up to the statement the
 * list runs. The lower tests turn criteria directly into SQL lines and check quoting, number and
 * date reading and refusals. The upper ones open a list over a small table, let a scripted driver
 * fill in and close the dialog when the filter button is clicked, then compare the rows, the
 * statement and the criteria the list keeps. The driver must be queued before the click that opens
 * the dialog.
 */
#include <QTest>

#include "framework/CriterioFiltro.h"
#include "framework/DBGrid.h"
#include "framework/DialogScript.h"
#include "framework/SqlMarkers.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/UserRights.h"
#include "hostdb/Query.h"
#include "hostdb/TestDb.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {

// Movements of a few people, with a text, a date and a number to filter by.
struct MovimentoDb {
    // Members are built in the order they are declared, so the file and the database holder must
    // stand before the connection, and the connection before the reference to it. Destruction runs
    // backwards and closes the connection first.
    TempDbFile file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> conn = openTestConnection(file, pg);
    hostdb::Connection& db = *conn;
    MovimentoDb() {
        // Group 1 holds codes 1 to 3 and group 2 only code 4, so a 4 in a list would mean the
        // group parameter was lost. Code 2 has a quote in its name, written doubled here, and code
        // 3 has no value.
        db.executeScript(
            "CREATE TABLE MOVIMENTO (CODIGO INTEGER PRIMARY KEY, NOME VARCHAR(40), DATA DATE, "
            "VALOR NUMERIC(15,2), GRUPO INTEGER);"
            "INSERT INTO MOVIMENTO VALUES (1, 'Ana', '2024-01-05', 10.5, 1);"
            "INSERT INTO MOVIMENTO VALUES (2, 'O''Brien', '2024-01-31', 1234.56, 1);"
            "INSERT INTO MOVIMENTO VALUES (3, 'Bia', '2024-02-01', NULL, 1);"
            "INSERT INTO MOVIMENTO VALUES (4, 'Caio', '2023-12-31', 7, 2);");
    }
    // Counts the whole table across both groups, past any filter. It stays at 4 as long as no
    // typed text has run as a statement.
    int count() { return static_cast<int>(db.scalar("SELECT COUNT(*) FROM MOVIMENTO").asInt()); }
};

// The group's rows as a derived table: the filter owns the outer WHERE.
const char* kListaSql =
    "SELECT * FROM (SELECT CODIGO, NOME, DATA, VALOR FROM MOVIMENTO\n"
    "WHERE GRUPO = :grupo) M\n"
    "/* Clausula WHERE */\n"
    "/* Clausula ORDER BY */\n"
    "ORDER BY CODIGO DESC";

// A minimal list window over the table above. Its statement can be replaced to try one without
// markers, but should keep the :grupo parameter, which the constructor sets to 1.
class MovimentoLista : public TF_EntryGrid5 {
  public:
    explicit MovimentoLista(hostdb::Connection& db, const char* sql = kListaSql)
        : TF_EntryGrid5(db) {
        setObjectName("F_MovimentoLista");
        setWindowTitle("Movimentos");
        MainTable.setSql(sql);
        MainTable.setParam("grupo", 1);
        Grid = new DBGrid(this);
        Grid->setObjectName("Grid");
        Grid->setDataset(&MainTable);
        body()->addWidget(Grid);
    }
    // Joins the first column of the rows in their current order, such as "3,2,1", so one
    // comparison covers both which rows are listed and how they are sorted. The statement must
    // select CODIGO first.
    std::string codigos() {
        std::string s;
        for (int r = 0; r < MainTable.recordCount(); ++r)
            s += (r ? "," : "") + MainTable.valueAt(r, 0).asString();
        return s;
    }
};

// A driver that types the criteria (connector, field, operator, value 1,
// value 2) and ends the dialog with the given button.
DialogScript::Driver criterios(std::vector<Criterio> lista, bool ok = true) {
    // Captures by value, because the driver runs only when the dialog opens, after this function
    // has returned.
    return [lista, ok](QDialog* w) {
        // Gives null for a dialog of another class, and the check then ends the driver before it
        // uses the pointer.
        auto* f = qobject_cast<TF_FiltroGlobal2*>(w);
        QVERIFY(f);
        for (const Criterio& c : lista) {
            f->B_NavInsere->click();
            hostdb::Dataset& q = f->Q_Criterio();
            // An empty connector leaves the one a new row starts with.
            if (!c.conector.empty()) q.setValue("conector", c.conector);
            q.setValue("campo", c.campo);
            // The operator is set before the values, since changing it to one that takes a single
            // value clears value 2.
            q.setValue("operador", c.operador);
            q.setValue("valor1", c.valor1);
            q.setValue("valor2", c.valor2);
        }
        (ok ? f->B_OK : f->B_Cancela)->click();
    };
}

}  // namespace

class FiltroTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        // Windows get default rights without a lookup in the test database, which has no tables
        // for them.
        setUserRightsReader([](hostdb::Connection&) { return UserRights{}; });
        instalaFiltroGlobal();
    }
    // Both hooks are global to the program, so they are removed again and tests of other classes
    // do not inherit them.
    void cleanup() {
        setUserRightsReader(nullptr);
        setFiltroGlobalFactory(nullptr);
    }

    // The lines the criteria become: literals by the field's kind, quotes
    // doubled, numbers checked, nothing of the typed text outside a literal.
    void criteriaBecomeLiteralLines_data() {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("valor1");
        QTest::addColumn<QString>("valor2");
        QTest::addColumn<QString>("linha");  // empty: the criterion is refused
        // Blanks around the typed text are trimmed, and the quote inside it is doubled.
        QTest::newRow("quote") << "IGUAL"
                               << "NOME"
                               << " O'Brien "
                               << ""
                               << "OR  \"NOME\" = 'O''Brien'";
        // With each quote doubled the whole text stays one literal, so the typed OR is compared as
        // part of a name.
        QTest::newRow("injection") << "IGUAL"
                                   << "NOME"
                                   << "x' OR '1'='1"
                                   << ""
                                   << "OR  \"NOME\" = 'x'' OR ''1''=''1'";
        QTest::newRow("contendo") << "CONTENDO"
                                  << "NOME"
                                  << "ab"
                                  << ""
                                  << "OR  \"NOME\" LIKE '%ab%'";
        QTest::newRow("iniciado") << "INICIADO"
                                  << "NOME"
                                  << "ab"
                                  << ""
                                  << "OR  \"NOME\" LIKE 'ab%'";
        QTest::newRow("finalizado") << "FINALIZADO"
                                    << "NOME"
                                    << "ab"
                                    << ""
                                    << "OR  \"NOME\" LIKE '%ab'";
        // Dates are typed day first and written year first. A month of one digit is accepted, so
        // 31/1/2024 becomes 2024-01-31.
        QTest::newRow("entre datas") << "ENTRE"
                                     << "DATA"
                                     << "01/01/2024"
                                     << "31/1/2024"
                                     << "OR  \"DATA\" BETWEEN '2024-01-01' AND '2024-01-31'";
        QTest::newRow("numero br") << "MAIOR IGUAL"
                                   << "VALOR"
                                   << "1.234,56"
                                   << ""
                                   << "OR  \"VALOR\" >= 1234.56";
        // A point with no comma after it is read as the decimal mark, unlike the thousands points
        // of the row above.
        QTest::newRow("numero ponto") << "MENOR"
                                      << "VALOR"
                                      << "-12.5"
                                      << ""
                                      << "OR  \"VALOR\" < -12.5";
        // The list is split at the commas, each item is trimmed and checked, and the items are
        // joined again with a comma and a blank.
        QTest::newRow("dentro") << "DENTRO"
                                << "VALOR"
                                << "1, 2,3"
                                << ""
                                << "OR  \"VALOR\" IN (1, 2, 3)";
        QTest::newRow("dentro texto") << "DENTRO"
                                      << "NOME"
                                      << "a,b'c"
                                      << ""
                                      << "OR  \"NOME\" IN ('a', 'b''c')";
        // This operator takes no value, and the line ends in a blank where one would follow.
        QTest::newRow("nulo") << "NULO"
                              << "VALOR"
                              << ""
                              << ""
                              << "OR  \"VALOR\" IS NULL ";
        QTest::newRow("numero com texto") << "IGUAL"
                                          << "VALOR"
                                          << "1; DELETE FROM MOVIMENTO"
                                          << ""
                                          << "";
        // An empty number is refused, not read as zero.
        QTest::newRow("numero vazio") << "DIFERENTE"
                                      << "VALOR"
                                      << ""
                                      << ""
                                      << "";
        // One bad item refuses the whole list, so the 1 before it is not used alone.
        QTest::newRow("dentro invalido") << "DENTRO"
                                         << "VALOR"
                                         << "1,x"
                                         << ""
                                         << "";
        // The pattern operators work on text fields only.
        QTest::newRow("like em numero") << "CONTENDO"
                                        << "VALOR"
                                        << "5"
                                        << ""
                                        << "";
        QTest::newRow("campo inexistente") << "IGUAL"
                                           << "OUTRO"
                                           << "1"
                                           << ""
                                           << "";
        QTest::newRow("operador desconhecido") << "PARECIDO"
                                               << "NOME"
                                               << "a"
                                               << ""
                                               << "";
    }
    void criteriaBecomeLiteralLines() {
        QFETCH(QString, operador);
        QFETCH(QString, campo);
        QFETCH(QString, valor1);
        QFETCH(QString, valor2);
        QFETCH(QString, linha);
        // Stands in for the list's own columns. A name it does not know gives no type, which is
        // how the row with OUTRO comes to be refused.
        auto tipo = [](const std::string& c) -> std::optional<TipoCampo> {
            if (c == "NOME") return TipoCampo::Texto;
            if (c == "DATA") return TipoCampo::Data;
            if (c == "VALOR") return TipoCampo::Numero;
            return std::nullopt;
        };
        // The criterion under test goes second, because the first line drops its connector. "OU"
        // then shows up as the OR in the expected lines.
        std::vector<Criterio> v{{"E", "NOME", "NULO", "", ""},
                                {"OU", campo.toStdString(), operador.toStdString(),
                                 valor1.toStdString(), valor2.toStdString()}};
        auto linhas = linhasCriterios(v, tipo, hostdb::Backend::Sqlite);
        if (linha.isEmpty()) {
            // A single refused criterion voids the whole result, although the first one here is
            // good.
            QVERIFY(!linhas);
            return;
        }
        QVERIFY(linhas);
        QCOMPARE(linhas->size(), size_t(2));
        QCOMPARE((*linhas)[0], std::string("  \"NOME\" IS NULL "));  // no connector first
        QCOMPARE(QString::fromStdString((*linhas)[1]), linha);
    }

    void unreadableDateRaises() {
        // A day that does not exist, the year first, a year of two digits and an empty text. These
        // raise an exception where other bad criteria give an empty result, which lets the dialog
        // show a message of its own for dates.
        for (const char* d : {"31/02/2024", "2024-01-01", "1/1/24", ""})
            QVERIFY_THROWS_EXCEPTION(DataInvalida, literalFiltro(d, TipoCampo::Data));
        // PostgreSQL reads the unquoted names of the list in lower case.
        auto linhas = linhasCriterios(
            {{"", "NOME", "IGUAL", "a", ""}}, [](const std::string&) { return TipoCampo::Texto; },
            hostdb::Backend::Postgres);
        QCOMPARE(linhas->front(), std::string("  \"nome\" = 'a'"));
    }

    void filterNarrowsTheListAndKeepsOrderAndParameters() {
        MovimentoDb d;
        MovimentoLista lista(d.db);
        lista.show();
        QCOMPARE(lista.codigos(), std::string("3,2,1"));
        DialogScript s;
        // The dates let codes 1 and 2 through, and the quote in the name leaves only O'Brien, code
        // 2.
        s.drive(criterios({{"", "DATA", "ENTRE", "01/01/2024", "31/01/2024"},
                           {"E", "NOME", "CONTENDO", "'", ""}}));
        lista.B_Filtro->click();
        // No message was shown on the way, and if one was, its text appears in the failure.
        QCOMPARE(s.texts().join("|"), QString());
        QCOMPARE(lista.codigos(), std::string("2"));  // the parameter still holds: group 1
        QCOMPARE(lista.MainTable.param("grupo").asInt(), 1);
        // The conditions must go in at the WHERE marker. Appended at the end they would follow the
        // ORDER BY and the statement would not run.
        auto linhas = sqlLines(lista.MainTable.sql());
        QCOMPARE(linhas.back(), std::string("ORDER BY CODIGO DESC"));
        QCOMPARE(lista.Q_Criterio_Filtro2.recordCount(), 2);

        // The kept criteria come back; a further one on the number narrows more.
        s.drive([](QDialog* w) {
            auto* f = qobject_cast<TF_FiltroGlobal2*>(w);
            // The dialog starts from the criteria the list kept at the last OK, and offers the
            // columns of the list's statement in their order.
            QCOMPARE(f->Q_Criterio().recordCount(), 2);
            QCOMPARE(f->campos().join(","), QString("CODIGO,NOME,DATA,VALOR"));
            // Removes the date criterion, which was entered first.
            f->Q_Criterio().first();
            f->Q_Criterio().remove();  // the name criterion stays
            f->B_NavInsere->click();
            // A new row starts as "E", "IGUAL" on the first field.
            QCOMPARE(f->Q_Criterio().value("conector").asString(), std::string("E"));
            QCOMPARE(f->Q_Criterio().value("operador").asString(), std::string("IGUAL"));
            QCOMPARE(f->Q_Criterio().value("campo").asString(), std::string("CODIGO"));
            f->Q_Criterio().setValue("campo", "VALOR");
            f->Q_Criterio().setValue("operador", "ENTRE");
            f->Q_Criterio().setValue("valor1", "1");
            f->Q_Criterio().setValue("valor2", "20");
            // Value 2 was filled in under ENTRE, the one operator here that uses it. Left behind,
            // it would be an invisible leftover of the range.
            f->Q_Criterio().setValue("operador", "MENOR");  // value 2 is dropped
            QVERIFY(f->Q_Criterio().value("valor2").isNull());
            QVERIFY(!f->valorEditavel(f->Q_Criterio().recNo(), 2));
            f->Q_Criterio().setValue("valor1", "100");
            f->B_OK->click();
        });
        lista.B_Filtro->click();
        QCOMPARE(s.messages().size(), size_t(0));
        // The remaining name criterion and the new one are joined by "E", so both must hold and no
        // row is left.
        QCOMPARE(lista.MainTable.recordCount(), 0);  // O'Brien's 1234,56 is not < 100
        QCOMPARE(d.count(), 4);
    }

    // Follows one window through three dialogs in turn: a filter is set, a change to it is
    // cancelled, and then the last criterion is removed. Each step builds on what the one before
    // left.
    void cancelAndEmptyCriteria() {
        MovimentoDb d;
        MovimentoLista lista(d.db);
        lista.show();
        DialogScript s;
        s.drive(criterios({{"", "NOME", "IGUAL", "Ana", ""}}));
        lista.B_Filtro->click();
        QCOMPARE(lista.codigos(), std::string("1"));
        // A copy of the filtered statement, to compare with after the cancelled dialog.
        std::string filtrada = lista.MainTable.sql();

        // Cancel: neither the list's statement nor its kept criteria change.
        s.drive(criterios({{"", "NOME", "IGUAL", "Bia", ""}}, false));
        lista.B_Filtro->click();
        QCOMPARE(lista.MainTable.sql(), filtrada);
        QCOMPARE(lista.codigos(), std::string("1"));
        QCOMPARE(lista.Q_Criterio_Filtro2.recordCount(), 1);
        QCOMPARE(lista.Q_Criterio_Filtro2.value("valor1").asString(), std::string("Ana"));

        // No criteria and OK: the marked part goes, the ordering stays.
        s.drive([](QDialog* w) {
            auto* f = qobject_cast<TF_FiltroGlobal2*>(w);
            // Only one criterion was kept, so this empties the set before OK.
            f->Q_Criterio().remove();
            f->B_OK->click();
        });
        lista.B_Filtro->click();
        // The WHERE marker goes together with its condition. The group condition sits inside the
        // derived table and is untouched, so the three rows of group 1 come back.
        QCOMPARE(lista.MainTable.sql(), std::string("SELECT * FROM (SELECT CODIGO, NOME, DATA, "
                                                    "VALOR FROM MOVIMENTO\nWHERE GRUPO = "
                                                    ":grupo) M\n"
                                                    "/* Clausula ORDER BY */\n"
                                                    "ORDER BY CODIGO DESC"));
        QCOMPARE(lista.codigos(), std::string("3,2,1"));
        QCOMPARE(lista.Q_Criterio_Filtro2.recordCount(), 0);
    }

    void refusedCriteriaLeaveTheListAsItWas() {
        MovimentoDb d;
        // Not marked, and a WHERE of its own: the appended one cannot run.
        MovimentoLista sem(d.db,
                           "SELECT CODIGO, NOME, DATA, VALOR FROM MOVIMENTO WHERE GRUPO = :grupo");
        sem.show();
        std::string sql = sem.MainTable.sql();
        DialogScript s;
        s.drive(criterios({{"", "NOME", "IGUAL", "Ana", ""}}));
        // The statement with the added condition is tried and fails, so the list must go back to
        // its former statement and keep no criteria.
        sem.B_Filtro->click();
        QCOMPARE(s.lastText(), QString("Erro no Critério de Seleção!"));
        QCOMPARE(sem.MainTable.sql(), sql);
        QCOMPARE(sem.Q_Criterio_Filtro2.recordCount(), 0);

        MovimentoLista lista(d.db);
        lista.show();
        sql = lista.MainTable.sql();
        s.clear();
        // Day 32 gets the message about dates, while the text in a number field below gets the
        // general one.
        s.drive(criterios({{"", "DATA", "IGUAL", "32/01/2024", ""}}));
        lista.B_Filtro->click();
        QCOMPARE(s.lastText(), QString("Data Inválida!\nFormato válido : DD/MM/AAAA"));
        s.drive(criterios({{"", "VALOR", "IGUAL", "0 OR 1 = 1", ""}}));
        lista.B_Filtro->click();
        QCOMPARE(s.lastText(), QString("Erro no Critério de Seleção!"));
        // Two messages since the script was cleared, one for each refused dialog. The last check
        // relies on this count staying at 2.
        QCOMPARE(s.messages().size(), size_t(2));
        QCOMPARE(lista.MainTable.sql(), sql);
        QCOMPARE(lista.codigos(), std::string("3,2,1"));

        // A text that tries to end the literal finds nobody and changes nothing.
        s.drive(criterios({{"", "NOME", "IGUAL", "x' OR '1'='1", ""}}));
        lista.B_Filtro->click();
        QCOMPARE(s.messages().size(), size_t(2));
        QCOMPARE(lista.MainTable.recordCount(), 0);
        QCOMPARE(d.count(), 4);
    }
};

static RegisterTest<FiltroTest> reg;

#include "Filtro_test.moc"
