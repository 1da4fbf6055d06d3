/*
 * Exercises the screens that keep Part B accounts and post entries to them, working the real
 * windows against a database and comparing what they show with what ends up stored. A test builds
 * an ApuracaoFixture, seeds rows through the SQL helpers or uses the demo data, and opens a
 * computation with altera, inside whose callback the tabs and buttons are used. Modal windows are
 * worked by handlers passed to f.script.drive, which must be set up before the click that opens
 * the window; a window opened from another needs its own handler, set inside the first. The
 * helpers write to computation 101, so the tests that seed rows create that one. The last part of
 * the path, from window to the generated ECF records, is checked on the demo computation.
 */
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "ApuracaoFixture.h"
#include "RegistrosEcf.h"
#include "computation/AbaContasParteB.h"
#include "computation/AbaIrpjCsll.h"
#include "computation/AbaParteA.h"
#include "computation/DemonstracaoLucroDetalhes.h"
#include "computation/ParteBDetalhes.h"
#include "computation/TF_Lalur_IdentificacaoConta_Detalhes.h"
#include "framework/DBEdit.h"
#include "framework/DBNumberEdit.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Errors.h"
#include "sped/ecf/EcfGenerator.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace computation;

namespace {

// This is a zero-based position handed to setCurrentIndex, so a tab inserted before it or a change
// of order makes the tests open the wrong page.
constexpr int kIrpj = 5;  // "IRPJ e CSLL" among the parameter tabs

// Counts in the table itself and not in the grid's dataset, so a result here shows that a save or
// delete reached the database. The tax is 'I' for accounts of the LALUR tab and 'C' for those of
// the LACS tab.
int64_t contas(hostdb::Connection& db, const char* tributo) {
    return db
        .scalar(
            "SELECT COUNT(*) FROM APURACAO_LALUR_CONTAS_PARTEB WHERE ID_APURACAO_CONTABIL = 101"
            " AND TIPO_TRIBUTO = :T",
            {{"T", tributo}})
        .asInt();
}

// Adds one row to the official table of standard codes, valid from 2014. A null `fim` leaves the
// validity open; a date makes the code expire then, which decides whether the search still offers
// it.
void padrao(hostdb::Connection& db, int64_t id, const char* codigo, const char* tributo,
            const Value& fim) {
    db.execute(
        "INSERT INTO APURACAO_LALUR_TABELA_RFB (ID_APURACAO_LALUR_TABELA_RFB, CODIGO_TABELA_RFB,"
        " DESCRICAO, TRIBUTO, DATA_INICIO_VIGENCIA, DATA_FIM_VIGENCIA)"
        " VALUES (:ID, :C, :D, :T, :I, :F)",
        {{"ID", id},
         {"C", codigo},
         {"D", std::string("Descrição de ") + codigo},
         {"T", tributo},
         {"I", Date(2014, 1, 1)},
         {"F", fim}});
}

// Fills the account window's row as the user would type it.
void preenche(TF_Lalur_IdentificacaoConta_Detalhes* j, const char* codigo, const char* padrao) {
    // Writing to the dataset moves no focus, so the exit handler of the code field is called by
    // hand to resolve the code into ID_APURACAO_LALUR_TABELA_RFB. With the official table filled,
    // an unknown code makes it throw hostdb::Abort after the three fields are already written; a
    // caller passing such a code has to catch it.
    hostdb::Dataset& d = *j->MainTable;
    d.setValue("CODIGO_CONTA", codigo);
    d.setValue("DESCRICAO", "CONTA " + std::string(codigo));
    d.setValue("CODIGO_TABELA_RFB", padrao);
    j->DBE_CodigoPadraoParteBExit();
}

// Stores an account directly, without the window's checks. It points at official row 1, so padrao
// must have created that id first. The balance is given as a positive amount with its side in
// `tipo`, and the creation date is the day before the 2024 computation, the kind of date for which
// the window allows an opening balance.
void conta(hostdb::Connection& db, int64_t id, const char* codigo, const char* tributo,
           double saldo, const char* tipo) {
    db.execute(
        "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA, DESCRICAO, DATA_CRIACAO, ID_APURACAO_LALUR_TABELA_RFB, SALDO_INICIAL,"
        " TIPO, TIPO_TRIBUTO) VALUES (:ID, 101, :C, :D, :DC, 1, :S, :T, :TR)",
        {{"ID", id},
         {"C", codigo},
         {"D", std::string("CONTA ") + codigo},
         {"DC", Date(2023, 12, 31)},
         {"S", saldo},
         {"T", tipo},
         {"TR", tributo}});
}

// The id of a line of the book in the period starting at `inicio`.
int64_t idLinha(hostdb::Connection& db, AbaParteA::Livro livro, const Date& inicio,
                const char* codigo) {
    namespace ll = hostdb::routines::LalurLacs;
    // Each book has its own set of tables, and the id column of a table is its name with "ID_" in
    // front. Names have to be concatenated because SQL parameters can stand only for values; the
    // date and the code are bound.
    const ll::Tabelas& t = ll::tabelas(livro);
    return db
        .scalar("SELECT A.ID_" + t.linha + " FROM " + t.linha + " A JOIN " + t.tipo +
                    " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo +
                    " WHERE A.ID_APURACAO_CONTABIL = 101 AND A.DATA_INICIAL = :I"
                    " AND T.CODIGO_LANCAMENTO = :C",
                {{"I", inicio}, {"C", codigo}})
        .asInt();
}

// Posts an entry behind the windows' back, so a caller chooses the id and can later delete or
// count exactly that row. `conta` here is an account id and hides the helper of the same name.
void lancamento(hostdb::Connection& db, AbaParteA::Livro livro, int64_t id, int64_t linha,
                int64_t conta, double valor, const char* tipo) {
    namespace ll = hostdb::routines::LalurLacs;
    // The account column comes from its own field because it follows no common pattern:
    // ID_APURACAO_LALUR_C_PARTEB in one book, ID_APURACAO_LACS_CONTAS_PARTEB in the other.
    const ll::Tabelas& t = ll::tabelas(livro);
    db.execute("INSERT INTO " + t.parteB + " (ID_" + t.parteB + ", ID_" + t.linha + ", " +
                   t.parteBConta + ", VALOR, TIPO) VALUES (:ID, :L, :C, :V, :T)",
               {{"ID", id}, {"L", linha}, {"C", conta}, {"V", valor}, {"T", tipo}});
}

}  // namespace

// The Part B accounts (M010) of the LALUR and LACS tabs and their window.
class ParteBJanelaTest : public QObject {
    Q_OBJECT
  private slots:
    // Without the official table the standard code is typed by hand, and the
    // window says so; the checks of the save, the creation-date rule and the
    // tax of the inner tab.
    void contaComCodigoDigitadoAMao() {
        // No call to padrao in this test: the official table stays empty, which is the condition
        // for the notice and for accepting a code typed by hand.
        ApuracaoFixture f;
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31));
        hostdb::Connection& db = f.db();
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaIrpjCsll& irpj = *d.irpjCsll;
            // The account must be added from the LACS side, since the window takes the tax of the
            // new row from there; the checks of 'C' further down depend on it.
            irpj.pgcIrpjCsll->setCurrentWidget(irpj.tsLacs);
            AbaContasParteB& m010 = *irpj.tsLacs->tsM010;
            irpj.tsLacs->pgcSubAbas->setCurrentWidget(&m010);
            QCOMPARE(m010.CXG_M010->objectName(), QString("CX_M010_Lacs"));
            QVERIFY(m010.B_AddM010->isEnabled());
            // With no account listed only adding makes sense; the same button is checked again
            // after the save, when there is a row to change.
            QVERIFY(!m010.B_ModM010->isEnabled());
            // QVERIFY and QCOMPARE leave only the lambda they stand in, so these handlers return
            // nothing. The window closes when the last save below passes its checks, and only then
            // does the click on B_AddM010 return.
            f.script.drive([&](QDialog* w) {
                auto* j = dynamic_cast<TF_Lalur_IdentificacaoConta_Detalhes*>(w);
                QVERIFY(j);
                QVERIFY(j->lblTabelaVazia->isVisible());
                QVERIFY(j->lblDescricaoPadrao->text().isEmpty());
                hostdb::Dataset& c = *j->MainTable;
                // The two 'C' values are unrelated: in TIPO_TRIBUTO it is the tax of the LACS tab,
                // in TIPO the credit side that a new account starts with.
                QCOMPARE(c.value("TIPO_TRIBUTO").asString(), std::string("C"));
                QCOMPARE(c.value("TIPO").asString(), std::string("C"));
                QCOMPARE(c.value("SALDO_INICIAL").asDouble(), 0.0);
                // Each check in its turn keeps the window open.
                j->B_Grava->click();
                QCOMPARE(f.script.lastText(), QString("Por favor, informe o Código Conta!"));
                // One field is filled between saves, so each message also fixes the order of the
                // checks: account code, description, creation date, standard code. Swapping two
                // checks in the window would break this sequence.
                c.setValue("CODIGO_CONTA", "PREJ-24");
                j->B_Grava->click();
                QCOMPARE(f.script.lastText(), QString("Por favor, informe a Descrição!"));
                c.setValue("DESCRICAO", "BASE NEGATIVA");
                c.setValue("DATA_CRIACAO", Value());
                j->B_Grava->click();
                QCOMPARE(f.script.lastText(), QString("Por favor, informe a Data de Criação!"));
                // The creation-date rule: within the period the balance is 0 and closed.
                c.setValue("SALDO_INICIAL", 500.0);
                // 15 March 2024 lies between 1 January and 31 December, so leaving the date field
                // must wipe the 500 just set. An account born inside the period can have no
                // balance from before it.
                c.setValue("DATA_CRIACAO", Date(2024, 3, 15));
                j->DTEDT_CriacaoExit();
                QCOMPARE(c.value("SALDO_INICIAL").asDouble(), 0.0);
                QVERIFY(!j->DBE_SaldoInicial->isEnabled());
                // The day before the period starts is already outside it. The field opens again,
                // and the 1000 set next is the value expected in the grid after the save.
                c.setValue("DATA_CRIACAO", Date(2023, 12, 31));
                j->DTEDT_CriacaoExit();
                QVERIFY(j->DBE_SaldoInicial->isEnabled());
                c.setValue("SALDO_INICIAL", 1000.0);
                j->B_Grava->click();
                QCOMPARE(f.script.lastText(),
                         QString("Por favor, informe o Código Padrão da Parte B!"));
                c.setValue("CODIGO_TABELA_RFB", "81.05");
                // There is no official row to look 81.05 up in, so the code is taken as typed and
                // a fixed text stands in for the description. The count at the end of the test
                // shows that one row was stored for it.
                j->DBE_CodigoPadraoParteBExit();
                QCOMPARE(j->lblDescricaoPadrao->text(), QString("Código informado à mão"));
                c.setValue("TIPO", "D");
                // Called directly so that the explanation is worked out again from the 'D' just
                // written to the dataset.
                j->ConfiguraLabelTipo();
                QCOMPARE(j->lblTipo->text(),
                         QString("Para prejuízos ou valores que reduzam o lucro real em períodos "
                                 "subsequentes."));
                j->B_Grava->click();
            });
            m010.B_AddM010->click();
            // One account under 'C' and none under 'I' proves that the save kept the tax of the
            // tab it was opened from.
            QCOMPARE(contas(db, "C"), int64_t{1});
            QCOMPARE(contas(db, "I"), int64_t{0});
            QCOMPARE(m010.Q_M010.recordCount(), 1);
            QCOMPARE(m010.Q_M010.value("CODIGO_TABELA_RFB").asString(), std::string("81.05"));
            QCOMPARE(m010.Q_M010.value("SALDO_INICIAL").asDouble(), 1000.0);
            QVERIFY(m010.B_ModM010->isEnabled());
            // Only on the LACS tab.
            irpj.pgcIrpjCsll->setCurrentWidget(irpj.tsLalur);
            QCOMPARE(irpj.tsLalur->tsM010->Q_M010.recordCount(), 0);
            QVERIFY(!irpj.tsLalur->tsM010->B_ExcluiM010->isEnabled());
            // The typed code is recorded once and reused.
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM APURACAO_LALUR_TABELA_RFB").asInt(),
                     int64_t{1});
        });
    }

    // With the official table: an unknown code is refused, the search offers
    // the codes valid at the end of the computation, an expired one is still
    // accepted when typed.
    void contaComTabelaOficial() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31));
        hostdb::Connection& db = f.db();
        // The two codes differ in validity: 10.001 has no end, while 20.001 ended in 2020, well
        // before the computation's last day, 31 December 2024. Only the first may appear in the
        // search.
        padrao(db, 1, "10.001", "I", Value());
        padrao(db, 2, "20.001", "A", Value(Date(2020, 12, 31)));
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaContasParteB& m010 = *d.irpjCsll->tsLalur->tsM010;
            f.script.drive([&](QDialog* w) {
                auto* j = dynamic_cast<TF_Lalur_IdentificacaoConta_Detalhes*>(w);
                QVERIFY(!j->lblTabelaVazia->isVisible());
                bool parou = false;
                // The exit handler runs as a plain call from the test, so its Abort arrives here
                // and must be caught. The flag makes the test fail if the unknown code is accepted
                // without an exception.
                try {
                    preenche(j, "PF-24", "99.999");
                } catch (const hostdb::Abort&) {
                    parou = true;
                }
                QVERIFY(parou);
                QCOMPARE(f.script.lastText(),
                         QString("Código não encontrado, por favor, verifique!"));
                // A refused code must leave no link behind, otherwise a later save could store the
                // account under a standard code the user never chose.
                QVERIFY(j->MainTable->value("ID_APURACAO_LALUR_TABELA_RFB").isNull());
                QStringList oferecidos;
                // A second handler, for the search window that B_CodPadraoParteBClick opens while
                // the account window is still up.
                f.script.drive([&](QDialog* s) {
                    auto* p = static_cast<framework::TF_PesquisaGlobal5*>(s);
                    for (int r = 0; r < p->Query->recordCount(); ++r)
                        oferecidos << QString::fromStdString(p->Query->valueAt(r, 0).asString());
                    // Column 0 holds the code and column 2 the tax, shown as a name: the stored
                    // 'I' appears as IRPJ.
                    QCOMPARE(p->Query->valueAt(0, 2).asString(), std::string("IRPJ"));
                    // OK takes the current row. With a single row offered that is 10.001, hence id
                    // 1 in the account afterwards.
                    p->B_OK->click();
                });
                j->B_CodPadraoParteBClick();
                QCOMPARE(oferecidos, QStringList{"10.001"});
                QCOMPARE(j->MainTable->value("ID_APURACAO_LALUR_TABELA_RFB").asInt(), int64_t{1});
                QCOMPARE(j->lblDescricaoPadrao->text(), QString("Descrição de 10.001"));
                // Expired, typed: taken.
                preenche(j, "PF-24", "20.001");
                // The id moves from 1 to 2, so typing a code replaces the earlier choice from the
                // search, and the expiry date is no bar to it.
                QCOMPARE(j->MainTable->value("ID_APURACAO_LALUR_TABELA_RFB").asInt(), int64_t{2});
                j->B_Grava->click();
            });
            m010.B_AddM010->click();
            QCOMPARE(contas(db, "I"), int64_t{1});
            QCOMPARE(m010.Q_M010.value("CODIGO_TABELA_RFB").asString(), std::string("20.001"));
            // Still the two rows inserted at the start: a code found in the official table is
            // linked to its row and no new one is made, unlike the code typed into an empty table.
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM APURACAO_LALUR_TABELA_RFB").asInt(),
                     int64_t{2});
        });
    }

    // An account an entry still uses is not deleted; a free one is.
    void excluiContaEmUso() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31));
        hostdb::Connection& db = f.db();
        padrao(db, 1, "10.001", "I", Value());
        // The accounts are alike except for id and code, C7001 and C7002, so the entry posted to
        // the first is the only thing that can make their deletions end differently.
        for (int64_t id : {7001, 7002})
            db.execute(
                "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB,"
                " ID_APURACAO_CONTABIL, CODIGO_CONTA, DESCRICAO, DATA_CRIACAO,"
                " ID_APURACAO_LALUR_TABELA_RFB, SALDO_INICIAL, TIPO, TIPO_TRIBUTO)"
                " VALUES (:ID, 101, :C, 'CONTA', :D, 1, 10, 'D', 'I')",
                {{"ID", id}, {"C", "C" + std::to_string(id)}, {"D", Date(2023, 12, 31)}});
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaParteA& lalur = *d.irpjCsll->tsLalur;
            // An entry of a line on the first account.
            QVERIFY(lalur.periodos[0].linhas->locate("CODIGO_LANCAMENTO", "6"));
            // The line id is read from the current row of the grid, so the locate just above has
            // to succeed first. This entry is what ties account 7001 down.
            db.execute(
                "INSERT INTO APURACAO_LALUR_LANC_PARTEB (ID_APURACAO_LALUR_LANC_PARTEB,"
                " ID_APURACAO_LALUR, ID_APURACAO_LALUR_C_PARTEB, VALOR, TIPO)"
                " VALUES (1, :L, 7001, 5, 'D')",
                {{"L", lalur.periodos[0].linhas->value("ID_APURACAO_LALUR")}});
            AbaContasParteB& m010 = *lalur.tsM010;
            QCOMPARE(m010.Q_M010.recordCount(), 2);
            QVERIFY(m010.Q_M010.locate("ID_LALUR_CONTAS_PARTEB", int64_t{7001}));
            // Deleting asks for confirmation, and the answer has to be ready before the click.
            f.script.answer(framework::mrYes);
            m010.B_ExcluiM010->click();
            // Two messages are the question and then the database's error. A single one would mean
            // that the delete went through or was never tried.
            QCOMPARE(f.script.messages().size(), size_t{2});
            // The database's refusal, on either server.
            QVERIFY2(f.script.lastText().contains("foreign key", Qt::CaseInsensitive),
                     qPrintable(f.script.lastText()));
            QCOMPARE(contas(db, "I"), int64_t{2});
            // The list must still show both accounts after the failed delete, as the table does.
            QCOMPARE(m010.Q_M010.recordCount(), 2);
            QVERIFY(m010.Q_M010.locate("ID_LALUR_CONTAS_PARTEB", int64_t{7002}));
            // The second delete asks again and gets its own answer; with nothing posted to 7002
            // the row goes, from the table and from the list.
            f.script.answer(framework::mrYes);
            m010.B_ExcluiM010->click();
            QCOMPARE(contas(db, "I"), int64_t{1});
            QCOMPARE(m010.Q_M010.recordCount(), 1);
        });
    }

    // The available balance of the entry window: the opening balance and the
    // entries of the account in the line's quarter, on its side; an account
    // another entry of the same line uses is refused; the save's checks.
    void lancamentoNaParteB() {
        ApuracaoFixture f;
        // This option gives the book quarterly periods. Without it there would be no line starting
        // on 1 April for the entry of another quarter.
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31), {{"ECF_FORMA_APURACAO", "T"}});
        hostdb::Connection& db = f.db();
        padrao(db, 1, "10.001", "A", Value());
        // PREJ is the account under test, with 1000 C to start from. OUTRA will be occupied by an
        // entry of the same line, and PREJ-CS belongs to the other tax, so neither may be offered
        // for the LALUR line.
        conta(db, 7001, "PREJ", "I", 1000, "C");
        conta(db, 7002, "OUTRA", "I", 50, "D");
        conta(db, 7003, "PREJ-CS", "C", 1000, "C");
        using L = AbaParteA::Livro;
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaParteA& lalur = *d.irpjCsll->tsLalur;
            // Three lines with different roles: l6 is the one edited, l7 is another line of the
            // same quarter whose entries count, and l6t2 is the same code one quarter later, whose
            // entries must not.
            const int64_t l6 = idLinha(db, L::Lalur, Date(2024, 1, 1), "6");
            const int64_t l7 = idLinha(db, L::Lalur, Date(2024, 1, 1), "7");
            const int64_t l6t2 = idLinha(db, L::Lalur, Date(2024, 4, 1), "6");
            QVERIFY(l6 && l7 && l6t2);
            // The line already has an entry on the other account.
            lancamento(db, L::Lalur, 9001, l6, 7002, 10, "D");
            QVERIFY(lalur.periodos[0].linhas->locate("CODIGO_LANCAMENTO", "6"));
            f.script.drive([&](QDialog* w) {
                auto* linha = dynamic_cast<DemonstracaoLucroDetalhes*>(w);
                QVERIFY(linha);
                QVERIFY(linha->B_AddParteB->isVisible());
                QCOMPARE(linha->Q_ParteB->recordCount(), 1);
                f.script.drive([&](QDialog* w2) {
                    auto* j = dynamic_cast<TF_Detalhes_ParteB*>(w2);
                    QVERIFY(j);
                    QCOMPARE(j->windowTitle(), QString("Detalhes Parte B - LALUR"));
                    QVERIFY(!j->edtCodigo->isReadOnly());
                    hostdb::Dataset& e = *j->MainTable;
                    // Another quarter's entry never counts.
                    lancamento(db, L::Lalur, 9002, l6t2, 7001, 400, "D");
                    struct Caso {
                        double valor;
                        const char* tipo;
                        double lanc;
                        const char* letraLanc;
                        double disp;
                        const char* letraDisp;
                    };
                    // Entries on the account's side add and those on the other side subtract: 1000
                    // C with 200 C gives 1200 C, with 300 D it gives 700 C, and with 1000 D it
                    // gives 0, which has no side and so an empty letter.
                    const Caso casos[] = {{0, nullptr, 0, "", 1000, "C"},
                                          {200, "C", 200, "C", 1200, "C"},
                                          {300, "D", 300, "D", 700, "C"},
                                          {1000, "D", 1000, "D", 0, ""}};
                    for (const Caso& c : casos) {
                        // Removes the entry of the previous case so that amounts do not pile up.
                        // The first pass finds nothing to delete.
                        db.execute(
                            "DELETE FROM APURACAO_LALUR_LANC_PARTEB"
                            " WHERE ID_APURACAO_LALUR_LANC_PARTEB = 9003");
                        // The entry of the last case, 1000 D, is not removed after the loop; the
                        // amounts read from the window below rely on it.
                        if (c.tipo) lancamento(db, L::Lalur, 9003, l7, 7001, c.valor, c.tipo);
                        const SaldoParteB s = j->saldo("PREJ");
                        QCOMPARE(s.conta.asInt(), int64_t{7001});
                        QCOMPARE(s.lancamento, c.lanc);
                        QCOMPARE(s.letraLancamento, std::string(c.letraLanc));
                        QCOMPARE(s.disponivel, c.disp);
                        QCOMPARE(s.letraDisponivel, std::string(c.letraDisp));
                    }
                    // As the window shows it: with the 1000 D of another line.
                    e.setValue("CODIGO_CONTA", "PREJ");
                    // Leaving the code field fills in the account id, the description and the
                    // balances. Here 1000 C against 1000 D leaves 0,00 without a letter.
                    j->edtCodigoExit();
                    QCOMPARE(e.value("ID_APURACAO_LALUR_C_PARTEB").asInt(), int64_t{7001});
                    QCOMPARE(e.value("DESCRICAO").asString(), std::string("CONTA PREJ"));
                    QCOMPARE(j->edtSaldoInicial->text(), QString("1.000,00"));
                    QCOMPARE(j->lblTipoSaldo->text(), QString("C"));
                    QCOMPARE(j->edtLancamentos->text(), QString("1.000,00"));
                    QCOMPARE(j->lblLetraLancamentos->text(), QString("D"));
                    QCOMPARE(j->edtDisponivel->text(), QString("0,00"));
                    QCOMPARE(j->lblLetraDisponivel->text(), QString(""));
                    // The account of the line's other entry: refused, not offered.
                    e.setValue("CODIGO_CONTA", "OUTRA");
                    bool parou = false;
                    try {
                        j->edtCodigoExit();
                    } catch (const hostdb::Abort&) {
                        parou = true;
                    }
                    QVERIFY(parou);
                    QCOMPARE(f.script.lastText(), QString("Código de Conta Inválido"));
                    // The LALUR window empties the refused code. The LACS window, tested further
                    // down, keeps it, so the two must not be made alike without changing these
                    // checks.
                    QVERIFY(e.value("CODIGO_CONTA").isNull());
                    QStringList oferecidas;
                    f.script.drive([&](QDialog* s) {
                        auto* p = static_cast<framework::TF_PesquisaGlobal5*>(s);
                        for (int r = 0; r < p->Query->recordCount(); ++r)
                            oferecidas
                                << QString::fromStdString(p->Query->valueAt(r, 0).asString());
                        // The search is located by the title its column shows, not by the table's
                        // column name CODIGO_CONTA.
                        QVERIFY(p->Query->locate("Código", "PREJ"));
                        p->B_OK->click();
                    });
                    j->B_CodPadraoParteBClick();
                    // OUTRA is left out because the line already uses it, and PREJ-CS because its
                    // tax is 'C'.
                    QCOMPARE(oferecidas, QStringList{"PREJ"});
                    QCOMPARE(e.value("CODIGO_CONTA").asString(), std::string("PREJ"));
                    // The save's checks, then the save.
                    j->B_Grava->click();
                    QCOMPARE(f.script.lastText(), QString("Obrigatório informar o valor!"));
                    e.setValue("VALOR", 250.0);
                    // TIPO is emptied on purpose: the amount is now present, so the missing side
                    // is the next thing the save can object to.
                    e.setValue("TIPO", Value());
                    j->B_Grava->click();
                    QCOMPARE(f.script.lastText(),
                             QString("Obrigatório informar se é crédito ou débito!"));
                    e.setValue("TIPO", "C");
                    j->B_Grava->click();
                });
                linha->B_AddParteB->click();
                // The new entry joins 9001, the one already on OUTRA.
                QCOMPARE(linha->Q_ParteB->recordCount(), 2);
                // The line is valued from its entries: 10 D and 250 C.
                QCOMPARE(linha->MainTable->value("VALOR").asDouble(), -240.0);
                // A stored entry keeps its account.
                QVERIFY(linha->Q_ParteB->locate("CODIGO_CONTA", "PREJ"));
                // The same entry, now opened for change. The posted total must still read 1.000,00
                // D; if the stored 250 C were counted as well, it would come down to 750,00.
                f.script.drive([&](QDialog* w2) {
                    auto* j = dynamic_cast<TF_Detalhes_ParteB*>(w2);
                    QVERIFY(j->edtCodigo->isReadOnly());
                    QVERIFY(!j->B_CodPadraoParteB->isEnabled());
                    // Its own amount is left out of what was already posted.
                    QCOMPARE(j->edtLancamentos->text(), QString("1.000,00"));
                    j->MainTable->setValue("VALOR", 260.0);
                    j->B_Grava->click();
                });
                linha->B_ModParteB->click();
                // In the line's value debits add and credits subtract: 10 - 260 = -250, where the
                // first save gave 10 - 250 = -240.
                QCOMPARE(linha->MainTable->value("VALOR").asDouble(), -250.0);
                linha->B_Grava->click();
            });
            lalur.periodos[0].B_Altera->click();
            // Reads the entry by line and account. The 260 shows that the change overwrote the 250
            // and was stored once the line was saved.
            QCOMPARE(
                db.scalar("SELECT VALOR FROM APURACAO_LALUR_LANC_PARTEB"
                          " WHERE ID_APURACAO_LALUR = :L AND ID_APURACAO_LALUR_C_PARTEB = 7001",
                          {{"L", l6}})
                    .asDouble(),
                260.0);

            // LACS: accounts of tax 'C' and the LACS entries; a refused code stays typed.
            AbaParteA& lacs = *d.irpjCsll->tsLacs;
            d.irpjCsll->pgcIrpjCsll->setCurrentWidget(&lacs);
            const int64_t c6 = idLinha(db, L::Lacs, Date(2024, 1, 1), "6");
            const int64_t c7 = idLinha(db, L::Lacs, Date(2024, 1, 1), "7");
            lancamento(db, L::Lacs, 9101, c7, 7003, 200, "C");
            QVERIFY(lacs.periodos[0].linhas->locate("ID_APURACAO_LACS", c6));
            f.script.drive([&](QDialog* w) {
                auto* linha = dynamic_cast<DemonstracaoLucroDetalhes*>(w);
                f.script.drive([&](QDialog* w2) {
                    auto* j = dynamic_cast<TF_Detalhes_ParteB_Lacs*>(w2);
                    QVERIFY(j);
                    hostdb::Dataset& e = *j->MainTable;
                    // PREJ exists, but under tax 'I', so the LACS window has to treat it as
                    // invalid.
                    e.setValue("CODIGO_CONTA", "PREJ");
                    e.setValue("DESCRICAO", "X");
                    // The exception itself is not checked; the message and the state of the two
                    // fields after it show the refusal. The code stays, while the description,
                    // which no longer matches any account, is cleared.
                    try {
                        j->edtCodigoExit();
                    } catch (const hostdb::Abort&) {
                    }
                    QCOMPARE(f.script.lastText(), QString("Código de Conta Inválido"));
                    QCOMPARE(e.value("CODIGO_CONTA").asString(), std::string("PREJ"));
                    QVERIFY(e.value("DESCRICAO").isNull());
                    e.setValue("CODIGO_CONTA", "PREJ-CS");
                    j->edtCodigoExit();
                    QCOMPARE(e.value("ID_APURACAO_LACS_CONTAS_PARTEB").asInt(), int64_t{7003});
                    QCOMPARE(j->edtLancamentos->text(), QString("200,00"));
                    QCOMPARE(j->edtDisponivel->text(), QString("1.200,00"));
                    QCOMPARE(j->lblLetraDisponivel->text(), QString("C"));
                    e.setValue("VALOR", 5.0);
                    e.setValue("TIPO", "D");
                    j->B_Grava->click();
                });
                linha->B_AddParteB->click();
                QCOMPARE(linha->Q_ParteB->recordCount(), 1);
                linha->B_Grava->click();
            });
            lacs.periodos[0].B_Altera->click();
            QCOMPARE(db.scalar("SELECT COUNT(*) FROM APURACAO_LACS_LANC_PARTEB"
                               " WHERE ID_APURACAO_LACS = :L",
                               {{"L", c6}})
                         .asInt(),
                     int64_t{1});
        });
    }

    // On the demo: an account made in the window and an entry posted to it
    // from a LALUR line reach the next ECF as M010 and M305.
    void contaELancamentoNoEcf() {
        ApuracaoFixture f{Demo{}};
        hostdb::Connection& db = f.db();
        // The demo has its own computation id, not 101, so the SQL helpers above cannot be used in
        // this test.
        const int64_t aberta = f.apuracaoAberta();
        f.altera(aberta, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaParteA& lalur = *d.irpjCsll->tsLalur;
            AbaContasParteB& m010 = *lalur.tsM010;
            // The demo may already hold accounts, so the test compares with the count before
            // adding.
            const int antes = m010.Q_M010.recordCount();
            f.script.drive([&](QDialog* w) {
                auto* j = dynamic_cast<TF_Lalur_IdentificacaoConta_Detalhes*>(w);
                preenche(j, "NOVA-PB", "20.001");
                // A date long before the period goes with an opening balance, and it is easy to
                // recognise in the record later, as 01012000.
                j->MainTable->setValue("DATA_CRIACAO", Date(2000, 1, 1));
                j->MainTable->setValue("SALDO_INICIAL", 300.0);
                j->MainTable->setValue("TIPO", "D");
                j->B_Grava->click();
            });
            m010.B_AddM010->click();
            QCOMPARE(m010.Q_M010.recordCount(), antes + 1);
            QVERIFY(lalur.periodos[0].linhas->locate("CODIGO_LANCAMENTO", "6"));
            f.script.drive([&](QDialog* w) {
                auto* linha = dynamic_cast<DemonstracaoLucroDetalhes*>(w);
                f.script.drive([&](QDialog* w2) {
                    auto* j = dynamic_cast<TF_Detalhes_ParteB*>(w2);
                    j->MainTable->setValue("CODIGO_CONTA", "NOVA-PB");
                    j->edtCodigoExit();
                    // Nothing has been posted to the new account yet, so all of the opening 300 D
                    // is available.
                    QCOMPARE(j->edtDisponivel->text(), QString("300,00"));
                    QCOMPARE(j->lblLetraDisponivel->text(), QString("D"));
                    j->MainTable->setValue("VALOR", 120.0);
                    j->MainTable->setValue("TIPO", "C");
                    j->B_Grava->click();
                });
                linha->B_AddParteB->click();
                linha->B_Grava->click();
            });
            lalur.periodos[0].B_Altera->click();
        });
        QStringList m010Linha, m305;
        bool periodo = false, linha6 = false;
        for (const QStringList& r : ecf(db, aberta)) {
            if (r[0] == "M010" && r.value(1) == "NOVA-PB") m010Linha = r;
            if (r[0] == "M030") periodo = r.value(3) == "A00";
            if (r[0] == "M300") linha6 = periodo && r.value(1) == "6";
            if (r[0] == "M305" && linha6 && r.value(1) == "NOVA-PB") m305 = r;
        }
        // value(n) returns an empty string past the end of a list, so if a record was not found
        // these comparisons fail instead of reading out of range.
        QCOMPARE(m010Linha.value(3), QString("01012000"));
        QCOMPARE(m010Linha.value(4), QString("20.001"));
        QCOMPARE(m010Linha.value(6), QString("I"));
        auto numero = [](const QString& t) { return QString(t).replace(',', '.').toDouble(); };
        QCOMPARE(numero(m010Linha.value(7)), 300.0);
        QCOMPARE(m010Linha.value(8), QString("D"));
        QCOMPARE(m305.value(1), QString("NOVA-PB"));
        QCOMPARE(numero(m305.value(2)), 120.0);
        QCOMPARE(m305.value(3), QString("C"));
    }

    // A closed computation: no button of either M010 tab, whatever tab is shown.
    void apuracaoFechadaSemBotoes() {
        ApuracaoFixture f;
        // The closing date and user are what make this computation closed; the rest is set up as
        // in the other tests on 101.
        f.apuracao(101, Date(2024, 1, 1), Date(2024, 12, 31),
                   {{"DATA_FECHAMENTO", Date(2025, 1, 10)}, {"USUARIO_FECHAMENTO", "X"}});
        f.altera(101, [&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(kIrpj);
            AbaIrpjCsll& irpj = *d.irpjCsll;
            // LACS comes twice, so there is a switch away and back. Both tabs' buttons are checked
            // after each switch, in case showing one tab enables buttons on it or on the other.
            for (AbaParteA* aba : {irpj.tsLacs, irpj.tsLalur, irpj.tsLacs}) {
                irpj.pgcIrpjCsll->setCurrentWidget(aba);
                for (AbaParteA* a : {irpj.tsLalur, irpj.tsLacs}) {
                    QVERIFY(!a->tsM010->B_AddM010->isEnabled());
                    QVERIFY(!a->tsM010->B_ModM010->isEnabled());
                    QVERIFY(!a->tsM010->B_ExcluiM010->isEnabled());
                }
            }
            // Calling the click method directly goes past the disabled button. An unchanged number
            // of modal windows proves that the method itself refuses to open one.
            const size_t janelas = f.script.modalRuns().size();
            irpj.tsLalur->tsM010->B_AddM010Click();
            QCOMPARE(f.script.modalRuns().size(), janelas);
        });
    }
};

// Constructing this static object registers the class before main runs. The moc include has to
// follow because a class with Q_OBJECT is defined in a .cpp, and its generated code needs the full
// definition.
static RegisterTest<ParteBJanelaTest> registro;
#include "ParteBJanela_test.moc"
