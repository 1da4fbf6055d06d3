/*
 * Tests the grid panel, the master-detail link, the joint save, the read-only switch and the
 * navigator combo against a small real database. Each test builds its own PaiFilhoDb, changes rows
 * through the record sets or through clicks and keys on the widgets, and then compares what a
 * record set holds in memory with what a separate query finds in the tables. The two can differ on
 * purpose: a posted row stays cached until gravaRegistros runs, unless the panel is told to write
 * at each post.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "framework/AreaSomenteLeitura.h"
#include "framework/DBGrid.h"
#include "framework/DialogScript.h"
#include "framework/GradePainel.h"
#include "framework/GravaRegistros.h"
#include "framework/MestreDetalhe.h"
#include "framework/NavegadorCombo.h"
#include "framework/SomenteLeitura.h"
#include "framework/SpeedButton.h"
#include "framework/UserRights.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/TestDb.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {

// Computations and their lines: a master and its detail, with a rule the
// database enforces on the lines.
struct PaiFilhoDb {
    // Members are built in this order and destroyed in reverse, so the record sets go before the
    // connection they refer to. Both record sets are built before the constructor body creates
    // their tables, so neither can be opened in an initialiser.
    TempDbFile file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> conn = openTestConnection(file, pg);
    hostdb::Connection& db = *conn;
    hostdb::Dataset pai{db, "SELECT ID, NOME FROM PAI ORDER BY ID"};
    hostdb::Dataset filho{
        db, "SELECT ID_PAI, LINHA, TEXTO FROM FILHO WHERE ID_PAI = :id ORDER BY LINHA"};
    PaiFilhoDb() {
        db.executeScript(
            "CREATE TABLE PAI (ID INTEGER PRIMARY KEY, NOME VARCHAR(30));"
            "CREATE TABLE FILHO (ID_PAI INTEGER NOT NULL, LINHA INTEGER NOT NULL, "
            "TEXTO VARCHAR(30) CHECK (TEXTO <> 'proibido'), PRIMARY KEY (ID_PAI, LINHA));"
            "INSERT INTO PAI VALUES (1, 'Primeira'), (2, 'Segunda');"
            "INSERT INTO FILHO VALUES (1, 1, 'a'), (1, 2, 'b'), (2, 1, 'c');");
        // The statements are update, insert and delete, in that order. Rows are located by the
        // OLD_ key parameters, not by the current field values.
        pai.setUpdateObject({"UPDATE PAI SET NOME = :NOME WHERE ID = :OLD_ID",
                             "INSERT INTO PAI (ID, NOME) VALUES (:ID, :NOME)",
                             "DELETE FROM PAI WHERE ID = :OLD_ID"});
        filho.setUpdateObject(
            {"UPDATE FILHO SET TEXTO = :TEXTO WHERE ID_PAI = :OLD_ID_PAI AND LINHA = :OLD_LINHA",
             "INSERT INTO FILHO (ID_PAI, LINHA, TEXTO) VALUES (:ID_PAI, :LINHA, :TEXTO)",
             "DELETE FROM FILHO WHERE ID_PAI = :OLD_ID_PAI AND LINHA = :OLD_LINHA"});
    }
    // Reads the stored lines with its own query, so edits still cached in filho do not show. Each
    // row gives parent.line=text; the starting data reads "1.1=a;1.2=b;2.1=c;".
    std::string filhos() {
        std::string s;
        hostdb::Query q(db, "SELECT ID_PAI, LINHA, TEXTO FROM FILHO ORDER BY ID_PAI, LINHA");
        for (q.open(); !q.eof(); q.next())
            s += q.field(0).asString() + "." + q.field(1).asString() + "=" + q.field(2).asString() +
                 ";";
        return s;
    }
    std::string nome(int id) {
        return db.scalar("SELECT NOME FROM PAI WHERE ID = :id", {{"id", id}}).asString();
    }
};

// Joins TEXTO of the rows held in memory, unsaved ones included, which is the counterpart of
// filhos(). It reads by row number instead of stepping with next(), and an empty record set gives
// an empty string.
std::string textos(hostdb::Dataset& d) {
    std::string s;
    int f = d.fieldIndex("TEXTO");
    for (int r = 0; r < d.recordCount(); ++r) s += d.valueAt(r, f).asString();
    return s;
}

}  // namespace

class GradePainelTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test calls init() before each test slot and cleanup() after it. The stub answers without
    // touching the connection, since this database has no user table to read rights from.
    void init() {
        setUserRightsReader([](hostdb::Connection&) { return UserRights{}; });
    }
    void cleanup() { setUserRightsReader(nullptr); }

    void detailFollowsItsMaster() {
        PaiFilhoDb d;
        // The pair feeds the master's ID field to the detail's :id parameter. From here on the
        // tests open, move and close only the master, and the detail has to follow.
        MestreDetalhe ligacao(d.pai, d.filho, {{"ID", "id"}});
        QVERIFY(!d.filho.isOpen());
        d.pai.open();
        QCOMPARE(textos(d.filho), std::string("ab"));
        d.pai.next();
        QCOMPARE(textos(d.filho), std::string("c"));
        // Unsaved lines stay while the master moves away.
        d.filho.append();
        d.filho.setValue("ID_PAI", 2);
        d.filho.setValue("LINHA", 2);
        d.filho.setValue("TEXTO", "d");
        d.filho.post();
        // The detail now holds lines of parent 2 while the master is back on parent 1. Requerying
        // here would lose the unsaved "d", so the rows stay "cd" until the edits are cancelled and
        // the link is reopened.
        d.pai.first();
        QCOMPARE(textos(d.filho), std::string("cd"));
        d.filho.cancelUpdates();
        ligacao.reabre();
        QCOMPARE(textos(d.filho), std::string("ab"));
        d.pai.close();
        QVERIFY(!d.filho.isOpen());
    }

    // Master and detail saved together: a line the database refuses leaves
    // both tables as they were and both record sets with their edits.
    void severalRecordSetsSaveAllOrNone() {
        PaiFilhoDb d;
        MestreDetalhe ligacao(d.pai, d.filho, {{"ID", "id"}});
        d.pai.open();
        d.pai.edit();
        d.pai.setValue("NOME", "Renomeada");
        d.pai.post();
        // The last line of parent 1 is (1, 2), so the edit turns "b" into "B". That gives the save
        // one valid update of the detail besides the line that will be refused.
        d.filho.last();
        d.filho.edit();
        d.filho.setValue("TEXTO", "B");
        d.filho.post();
        d.filho.append();
        d.filho.setValue("ID_PAI", 1);
        d.filho.setValue("LINHA", 3);
        d.filho.setValue("TEXTO", "proibido");  // still being edited: posted by the save
        const std::string antes = d.filhos();
        // The CHECK on TEXTO refuses the third line after the other changes were valid, so a save
        // that kept partial work would show up as a renamed parent or a "B" in the table.
        QVERIFY_THROWS_EXCEPTION(hostdb::DatabaseError, gravaRegistros(d.db, {&d.pai, &d.filho}));
        // The save opened the transaction itself, so it must also have ended it by the time the
        // exception gets here.
        QVERIFY(!d.db.inTransaction());
        QCOMPARE(d.nome(1), std::string("Primeira"));
        QCOMPARE(d.filhos(), antes);
        QVERIFY(d.pai.updatesPending());
        QVERIFY(d.filho.updatesPending());
        QCOMPARE(textos(d.filho), std::string("aBproibido"));

        // The cursor is still on the refused line, so correcting it in place is enough. It is
        // still saved as an insertion, and the parent's rename, kept pending, goes through with
        // it.
        d.filho.edit();
        d.filho.setValue("TEXTO", "c2");
        d.filho.post();
        gravaRegistros(d.db, {&d.pai, &d.filho});
        QCOMPARE(d.nome(1), std::string("Renomeada"));
        QCOMPARE(d.filhos(), std::string("1.1=a;1.2=B;1.3=c2;2.1=c;"));
        QVERIFY(!d.pai.updatesPending() && !d.filho.updatesPending());

        // Inside the caller's transaction the save joins it.
        d.db.startTransaction();
        d.filho.first();
        d.filho.remove();
        gravaRegistros(d.db, {&d.filho});
        QVERIFY(d.db.inTransaction());
        d.db.rollback();
        QCOMPARE(d.filhos(), std::string("1.1=a;1.2=B;1.3=c2;2.1=c;"));
    }

    void panelLifeCycleRightsAndKeys() {
        PaiFilhoDb d;
        GradePainel painel;
        painel.setRegistros(&d.filho);
        QVERIFY(!painel.B_Novo->isEnabled());  // nothing open yet
        // With id 1 the record set opens with two lines, "a" and "b", which is the base for the
        // counts below.
        d.filho.setParam("id", 1);
        d.filho.open();
        painel.show();
        QVERIFY(painel.B_Novo->isEnabled() && painel.B_Exclui->isEnabled());
        QVERIFY(!painel.B_Grava->isEnabled() && !painel.B_Cancela->isEnabled());

        // Insert key in the grid: a new row; Ctrl+S posts it.
        painel.Grade->setFocus();
        QTest::keyClick(painel.Grade, Qt::Key_Insert);
        QCOMPARE(d.filho.state(), hostdb::DatasetState::Insert);
        QVERIFY(painel.B_Grava->isEnabled() && !painel.B_Exclui->isEnabled());
        d.filho.setValue("ID_PAI", 1);
        d.filho.setValue("LINHA", 3);
        d.filho.setValue("TEXTO", "novo");
        QTest::keyClick(painel.Grade, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(d.filho.state(), hostdb::DatasetState::Browse);
        QCOMPARE(d.filho.recordCount(), 3);
        QCOMPARE(d.filhos(), std::string("1.1=a;1.2=b;2.1=c;"));  // cached until the save

        // Cancelling right after a new row drops that row only. The row posted earlier is also
        // unsaved but must survive, so the count stays 3.
        painel.B_Novo->click();
        painel.B_Cancela->click();
        QCOMPARE(d.filho.recordCount(), 3);

        DialogScript s;
        s.answer(mrNo);
        s.answer(mrYes);
        d.filho.first();
        painel.B_Exclui->click();
        QCOMPARE(d.filho.recordCount(), 3);
        QTest::keyClick(painel.Grade, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(d.filho.recordCount(), 2);
        QCOMPARE(s.lastText(), QString("Deseja excluir registro?"));
        gravaRegistros(d.db, {&d.filho});
        QCOMPARE(d.filhos(), std::string("1.2=b;1.3=novo;2.1=c;"));

        // Written at each post.
        painel.GravaAoPostar = true;
        painel.B_Novo->click();
        d.filho.setValue("ID_PAI", 1);
        d.filho.setValue("LINHA", 4);
        d.filho.setValue("TEXTO", "já");
        painel.B_Grava->click();
        QCOMPARE(d.filhos(), std::string("1.2=b;1.3=novo;1.4=já;2.1=c;"));

        // Rights.
        painel.setDireitos({true, true, true});
        QVERIFY(!painel.B_Novo->isEnabled() && !painel.B_Exclui->isEnabled());
        QVERIFY(painel.Grade->readOnly());
        painel.setDireitos({false, false, false});
        QVERIFY(!painel.Grade->readOnly());
    }

    // A closed record's tab: readable and selectable, nothing changes; the
    // buttons that only read keep working.
    void readOnlySwitchOfATab() {
        PaiFilhoDb d;
        // Declared after d, so the widgets, the panel among them, are destroyed before the record
        // set the panel points to. The controls made with new belong to aba.
        QWidget aba;
        auto* edit = new QLineEdit("texto", &aba);
        auto* check = new QCheckBox("marca", &aba);
        auto* gera = new QPushButton("Gerar", &aba);
        auto* fixo = new QLineEdit(&aba);
        // This property exempts a control from the switch: fixo stays editable while the other
        // line edit becomes read-only.
        fixo->setProperty("fixo", true);
        auto* painel = new GradePainel(&aba);
        d.filho.setParam("id", 1);
        d.filho.open();
        painel->setRegistros(&d.filho);
        aba.show();
        d.filho.edit();  // an edit under way is dropped
        d.filho.setValue("TEXTO", "x");
        areaSomenteLeitura(&aba, true);
        QVERIFY(edit->isReadOnly() && edit->isEnabled());
        QVERIFY(ehSomenteLeitura(check) && check->isEnabled());
        // The check box stays enabled, so it does receive the click; read-only means that the
        // click must not toggle it.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!check->isChecked());
        QVERIFY(gera->isEnabled() && !ehSomenteLeitura(gera));
        QVERIFY(!fixo->isReadOnly());
        QVERIFY(painel->somenteLeitura() && painel->Grade->readOnly());
        QVERIFY(painel->Grade->isEnabled());
        QVERIFY(!painel->B_Novo->isEnabled() && !painel->B_Exclui->isEnabled());
        // "ab" and not "xb": the switch cancelled the pending edit instead of posting it.
        QCOMPARE(textos(d.filho), std::string("ab"));
        areaSomenteLeitura(&aba, false);
        QVERIFY(!edit->isReadOnly() && !ehSomenteLeitura(check));
        QVERIFY(painel->B_Novo->isEnabled() && !painel->Grade->readOnly());
    }

    void navigatorComboFollowsAndMovesTheCursor() {
        PaiFilhoDb d;
        NavegadorCombo combo;
        combo.setRegistros(&d.pai, "NOME");
        QCOMPARE(combo.count(), 0);
        d.pai.open();
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.currentText(), QString("Primeira"));
        d.pai.next();
        QCOMPARE(combo.currentIndex(), 1);
        combo.show();
        // Qt emits activated only when the user picks an item, not when the index is set in code,
        // so the test emits it to stand for a choice. Rows and items both count from 0.
        emit combo.activated(0);
        QCOMPARE(d.pai.recNo(), 0);
        d.pai.close();
        QCOMPARE(combo.count(), 0);
    }
};

static RegisterTest<GradePainelTest> reg;

#include "GradePainel_test.moc"
