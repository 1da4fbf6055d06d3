/*
 * Checks the partner rows of a computation at two levels. The first tests call the message and
 * country functions directly with plain values and open no window. The others create computation
 * 101 in a fresh fixture, enter it through `altera`, show the sub-tab and let a scripted callback
 * work the record window; most then read APURACAO_CONTABIL_SOCIOS to see what was really stored.
 * Order matters throughout: a handler or an answer has to be given to the script before the action
 * that opens the dialog, and earlier messages are cleared before a step whose own messages are
 * judged.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/AbaY600.h"
#include "computation/RegrasY600.h"
#include "computation/TF_ApuracaoContabilY600.h"
#include "framework/DBEdit.h"
#include "framework/DBGrid.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBNumberEdit.h"
#include "framework/DBRadioGroup.h"
#include "framework/SpeedButton.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Query.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;
using computation::TF_ApuracaoContabilY600;

namespace {

// The check digits are right: the weights 10 to 2 give 295, which leaves 9 modulo 11, so the first
// is 2; the weights 11 to 2 give 347, which leaves 6, so the second is 5. The tests spoil this
// number by changing its last digit.
const char* const kCpf = "52998224725";
// Valid as well: the weighted sums 102 and 120 leave 3 and 10 modulo 11, which gives the check
// digits 8 and 1.
const char* const kCnpj = "11222333000181";
// In a CNPJ with letters a character counts as its ASCII code minus 48, so A is 17 and E is 21.
// The sums 459 and 424 leave 8 and 6 modulo 11, hence the final 35.
const char* const kCnpjLetras = "12ABC34501DE35";

// A mask as an edit gives it back.
QString mascara(const QString& m) {
    // QLineEdit may return a mask in another form than it was given: "99; " comes back as "99",
    // since a space is the default blank character. Passing the expected mask through an edit too
    // makes the comparison fair.
    QLineEdit e;
    e.setInputMask(m);
    return e.inputMask();
}
// Cuts each item at its first " - ", so "02 - text" gives "02". The list order is kept, so a
// QCOMPARE on the result checks the order of the items as well as their presence.
QStringList codigos(DBLookupCombo* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemText(i).section(" - ", 0, 0);
    return l;
}
// Picks an item as a user would. The separator is part of the prefix searched for, so that "1"
// cannot match an item beginning "10 - ".
void escolhe(DBLookupCombo* c, const QString& codigo) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).startsWith(codigo + " - ")) {
            // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the
            // user; without the explicit emit a handler on that signal would not run.
            c->setCurrentIndex(i);
            emit c->activated(i);
            return;
        }
    // QFAIL marks the test as failed but returns from this helper only; the caller goes on with
    // the selection unchanged.
    QFAIL(qPrintable("sem o código " + codigo));
}

// Dereferences the detail window's pointer, so that window must exist; the tests call this inside
// `altera`.
computation::AbaY600& abaY600(ApuracaoFixture& f) {
    return *f.detalhe().y600;
}
// Shows the partners' sub-tab (which saves the computation first).
void mostraY600(ApuracaoFixture& f) {
    f.controle<QTabWidget>("pgcAssinantes")->setCurrentIndex(1);
}
// Runs `acao` in the partner's record window opened by `botao`.
void naJanela(ApuracaoFixture& f, std::function<void()> abre,
              std::function<void(TF_ApuracaoContabilY600&)> acao) {
    // The handler goes to the script before `abre` runs, because the window is expected to be
    // opened, worked and closed by the time `abre` returns. The flag makes a window that did not
    // open a failure; otherwise the checks inside `acao` would be skipped in silence. The cast is
    // unchecked, so the first dialog `abre` leads to must be the record window.
    bool abriu = false;
    f.script.drive([&](QDialog* w) {
        abriu = true;
        acao(*static_cast<TF_ApuracaoContabilY600*>(w));
    });
    abre();
    QVERIFY2(abriu, "a janela do Y600 não abriu");
}
// For windows opened by a button. click() does nothing on a disabled button, so this also fails,
// through the flag, when the button is off.
void naJanela(ApuracaoFixture& f, QAbstractButton* botao,
              std::function<void(TF_ApuracaoContabilY600&)> acao) {
    naJanela(
        f, [botao] { botao->click(); }, std::move(acao));
}

}  // namespace

// Partners and officers (Y600): the rules of a row as tables, then the
// sub-tab and its record window on a computation.
class SociosY600Test : public QObject {
    Q_OBJECT
  private slots:
    // Each row pairs a partner type and a number with the start of the expected message. Wrong
    // kind, wrong length and wrong check digits have different messages, so the rows also fix
    // which rule answers.
    void documentoPorTipo_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("mensagem");  // the start of it; empty: accepted
        const QString tamanho = computation::kMsgTamanhoCnpjCpf;
        // An empty number is no error for this rule.
        QTest::newRow("vazio") << "PF"
                               << ""
                               << "";
        QTest::newRow("PF cpf") << "PF" << kCpf << "";
        // Punctuation does not count towards the length: these 14 characters hold 11 digits.
        QTest::newRow("PF cpf com máscara") << "PF"
                                            << "529.982.247-25"
                                            << "";
        QTest::newRow("PF dígito errado") << "PF"
                                          << "52998224724"
                                          << "CPF inválido";
        // Repeated digits pass the arithmetic: the sums 54 and 65 both leave 10 modulo 11, giving
        // check digits 1 and 1. They need a refusal of their own.
        QTest::newRow("PF repetido") << "PF"
                                     << "11111111111"
                                     << "CPF inválido";
        // The number is a valid CNPJ, so the answer must name the kind of partner and not the
        // length or the digits.
        QTest::newRow("PF com cnpj") << "PF" << kCnpj << "Atenção! Para sócio Pessoa Física";
        // Twelve digits are neither a CPF (11) nor a CNPJ (14), so the length message comes before
        // any check of the digits.
        QTest::newRow("PF 12 dígitos") << "PF"
                                       << "529982247251" << tamanho;
        QTest::newRow("PJ cnpj") << "PJ" << kCnpj << "";
        QTest::newRow("PJ cnpj alfanumérico") << "PJ" << kCnpjLetras << "";
        QTest::newRow("PJ dígito errado") << "PJ"
                                          << "11222333000180"
                                          << "CNPJ inválido";
        QTest::newRow("PJ com cpf") << "PJ" << kCpf << "Atenção! Para sócio Pessoa Jurídica";
        QTest::newRow("PJ 13 dígitos") << "PJ"
                                       << "1122233300018" << tamanho;
        // 'FI' follows the rule of a legal person: it takes a CNPJ, and a CPF gets the same
        // message as for 'PJ'.
        QTest::newRow("FI cnpj") << "FI" << kCnpj << "";
        QTest::newRow("FI com cpf") << "FI" << kCpf << "Atenção! Para sócio Pessoa Jurídica";
    }
    void documentoPorTipo() {
        QFETCH(QString, tipo);
        QFETCH(QString, documento);
        QFETCH(QString, mensagem);
        const QString m = QString::fromStdString(
            computation::mensagemDocumentoSocio(tipo.toStdString(), documento.toStdString()));
        // An accepted number needs its own branch: startsWith("") is true for any text, so an
        // unexpected message would otherwise pass.
        QVERIFY2(mensagem.isEmpty() ? m.isEmpty() : m.startsWith(mensagem), qPrintable(m));
    }

    void cpfDoRepresentanteEPercentuais() {
        using computation::mensagemCpfRepresentante;
        using computation::mensagemPercentual;
        QCOMPARE(mensagemCpfRepresentante(""), std::string());
        QCOMPARE(mensagemCpfRepresentante(kCpf), std::string());
        // The representative is a natural person, so even a valid CNPJ is refused, and by length:
        // 14 digits where 11 are required.
        QCOMPARE(mensagemCpfRepresentante(kCnpj), std::string(computation::kMsgTamanhoCpf));
        QCOMPARE(mensagemCpfRepresentante("5299822472"), std::string(computation::kMsgTamanhoCpf));
        QVERIFY(mensagemCpfRepresentante("52998224726").starts_with("CPF inválido"));
        // Both limits belong to the range. 0.0001 and 100.0001 are one step of the edit's four
        // decimals away from them.
        for (double ok : {0.0, 0.0001, 50.5, 100.0})
            QVERIFY2(mensagemPercentual("P", ok).empty(), qPrintable(QString::number(ok)));
        for (double fora : {-0.0001, -10.0, 100.0001, 250.0})
            QCOMPARE(mensagemPercentual("P", fora),
                     std::string("O campo \"P\" deve estar entre 0 e 100."));
        // A null share is not a number outside the range and gives no message.
        QVERIFY(mensagemPercentual("P", Value()).empty());
    }

    void paisPeloCodigoSiscomex_data() {
        // The code may come as an integer, a text or a real number, and equal codes must find the
        // same country whatever the type.
        QTest::addColumn<Value>("codigo");
        QTest::addColumn<QString>("pais");  // empty: none
        QTest::newRow("105") << Value(int64_t(105)) << "Brasil";
        QTest::newRow("texto 23") << Value("23") << "Alemanha";
        QTest::newRow("texto com brancos") << Value(" 607 ") << "Portugal";
        QTest::newRow("número real") << Value(249.0) << "Estados Unidos";
        QTest::newRow("vazio") << Value() << "";
        QTest::newRow("texto vazio") << Value("") << "";
        QTest::newRow("zero") << Value(int64_t(0)) << "";
        // The sign must not be dropped: -105 is not Brazil.
        QTest::newRow("negativo") << Value(int64_t(-105)) << "";
        // A letter O stands in place of the zero. The whole text has to be a number; reading just
        // the leading 1 would not do.
        QTest::newRow("letras") << Value("1O5") << "";
        // A fraction is refused, not cut to 105, which would find Brazil.
        QTest::newRow("fração") << Value(105.5) << "";
        QTest::newRow("sem país") << Value(int64_t(99999)) << "";
    }
    void paisPeloCodigoSiscomex() {
        QFETCH(Value, codigo);
        QFETCH(QString, pais);
        ApuracaoFixture f;
        auto p = computation::paisPorSiscomex(f.db(), codigo);
        // No country turns into a null QString, which compares equal to the empty text of the
        // table.
        QCOMPARE(p ? QString::fromStdString(p->descricao) : QString(), pais);
        // The id is what a partner row stores, so it is compared with the one the PAIS table holds
        // under that description.
        if (p)
            QCOMPARE(p->id, f.db()
                                .scalar("SELECT ID_PAIS FROM PAIS WHERE DESCRICAO = :d",
                                        {{"d", pais.toStdString()}})
                                .asInt());
    }

    // A foreign company as partner: the country typed by its code, the
    // qualifications of a foreign legal person, saved and listed.
    void socioEstrangeiroIncluido() {
        // The row is followed from its defaults through the typed values to the stored columns.
        // Country and type are set before the qualification, because the items of that combo
        // depend on both.
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            QCOMPARE(aba.Q_Y600.recordCount(), 0);
            naJanela(f, aba.btnAdicionarY600, [&](TF_ApuracaoContabilY600& j) {
                auto& q = aba.Q_Y600;
                // A new row: Brazil, a natural person, zeros.
                QCOMPARE(q.value("PAIS_CODIGO_SISCOMEX").asInt(), int64_t(105));
                QCOMPARE(j.edtPaisDescricao->text(), QString("Brasil"));
                QCOMPARE(q.value("IND_QUALIF").asString(), std::string("PF"));
                // The amounts must start as zeros and not as nulls; asDouble alone might not tell
                // the two apart, hence the separate isNull check.
                for (const char* c : {"PERC_CAP_TOT", "PERC_CAP_VOT", "VL_REM_TRAB", "VL_LUC_DIV",
                                      "VL_JUR_CAP", "VL_DEM_REND", "VL_IR_RET"})
                    QVERIFY2(!q.value(c).isNull() && q.value(c).asDouble() == 0, c);
                // Shares show four decimals, amounts of money two.
                QCOMPARE(j.edtperc_cap_tot->text(), QString("0,0000"));
                QCOMPARE(j.edtvl_rem_trab->text(), QString("0,00"));
                // Brazilian natural persons: partners and holders.
                QVERIFY(codigos(j.cmbqualif).contains("02"));
                QVERIFY(!codigos(j.cmbqualif).contains("06"));

                // F3 searches the country by its SISCOMEX code.
                f.script.drive([&](QDialog* w) {
                    // This second handler is given while the record window is still open; it
                    // serves the search window that F3 opens on top of it.
                    auto* p = static_cast<TF_PesquisaGlobal5*>(w);
                    QCOMPARE(p->ComboBox1->currentText(), QString("Código SISCOMEX"));
                    QCOMPARE(p->ComboBox2->currentText(), QString("Contendo"));
                    p->Word_Search->setText("607");
                    p->B_Localiza->click();  // one row: taken at once
                });
                j.edtPais->setFocus();
                QTest::keyClick(j.edtPais, Qt::Key_F3);
                QCOMPARE(j.edtPaisDescricao->text(), QString("Portugal"));
                QCOMPARE(aba.Q_Y600.value("PAIS_CODIGO_SISCOMEX").asInt(), int64_t(607));
                // Button 2 is 'PJ'. The combo must be filled again for a foreign legal person, so
                // 02 is gone and 07 is there.
                j.rbtind_qualif->button(2)->click();
                // The accountant of the fixture is a director (203): the
                // officers come too.
                QCOMPARE(codigos(j.cmbqualif),
                         QStringList({"07", "08", "10", "11", "12", "13", "14", "15"}));
                digita(j.edtCNPJ_CPF, kCnpj);
                QVERIFY(f.script.messages().empty());
                QCOMPARE(j.edtCNPJ_CPF->inputMask(), mascara(f.lista().MASK_CNPJ));
                // Typed in small letters and expected in capitals, both in the grid and in the
                // table.
                digita(j.edtnom_emp, "cedro participacoes");
                escolhe(j.cmbqualif, "07");
                digita(j.edtperc_cap_tot, "12,5");
                digita(j.edtperc_cap_vot, "10");
                // Brazilian notation: the point groups thousands and the comma marks the decimals,
                // so 1500.75 must be stored.
                digita(j.edtvl_luc_div, "1.500,75");
                j.B_Grava->click();
                QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            });
            QCOMPARE(aba.Q_Y600.recordCount(), 1);
            QCOMPARE(aba.grdY600->model()->index(0, 3).data().toString(),
                     QString("CEDRO PARTICIPACOES"));
            // Drops the edit of the computation itself. The partner is still found below, so
            // B_Grava has already written it independently of the main record.
            f.lista().MainTable.cancel();
        });
        hostdb::Query q(f.db(),
                        "SELECT P.CODIGO_SISCOMEX, S.IND_QUALIF, S.CPF_CNPJ, S.NOM_EMP, S.QUALIF,"
                        " S.PERC_CAP_TOT, S.PERC_CAP_VOT, S.VL_LUC_DIV, S.QUALIF_REP_LEG"
                        " FROM APURACAO_CONTABIL_SOCIOS S JOIN PAIS P ON P.ID_PAIS = S.ID_PAIS"
                        " WHERE S.ID_APURACAO_CONTABIL = 101");
        q.open();
        QVERIFY(!q.eof());
        QCOMPARE(q.field(0).asInt(), int64_t(607));
        QCOMPARE(q.field(1).asString(), std::string("PJ"));
        QCOMPARE(q.field(2).asString(), std::string(kCnpj));
        QCOMPARE(q.field(3).asString(), std::string("CEDRO PARTICIPACOES"));
        QCOMPARE(q.field(4).asString(), std::string("07"));
        QCOMPARE(q.field(5).asDouble(), 12.5);
        QCOMPARE(q.field(6).asDouble(), 10.0);
        QCOMPARE(q.field(7).asDouble(), 1500.75);
        // The representative was never filled in, and his qualification must stay null.
        QVERIFY(q.field(8).isNull());
    }

    // Without a country the row would drop out of the ECF (and, joined on the
    // country, out of the grid): the save is refused with the country message.
    void semPaisRecusado() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        // A host without Brazil's code: a new row has no country.
        f.db().execute("UPDATE PAIS SET CODIGO_SISCOMEX = NULL WHERE CODIGO_SISCOMEX = 105");
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            naJanela(f, aba.btnAdicionarY600, [&](TF_ApuracaoContabilY600& j) {
                // The default country is looked up by code 105, which no row has now, so both the
                // code and the id stay empty while the type still starts as 'PF'.
                QVERIFY(aba.Q_Y600.value("PAIS_CODIGO_SISCOMEX").isNull());
                QVERIFY(aba.Q_Y600.value("ID_PAIS").isNull());
                QCOMPARE(aba.Q_Y600.value("IND_QUALIF").asString(), std::string("PF"));
                digita(j.edtCNPJ_CPF, kCpf);
                digita(j.edtnom_emp, "SEM PAIS");
                j.B_Grava->click();
                QCOMPARE(f.script.lastText(), QString(computation::kMsgPaisNaoEncontrado));
                // A refused save leaves the window open, so the same row can be corrected and
                // saved again further down.
                QVERIFY(j.isVisible());
                // An unknown code: the same message when the edit is left.
                f.script.clear();
                digita(j.edtPais, "9999");
                QCOMPARE(f.script.lastText(), QString(computation::kMsgPaisNaoEncontrado));
                f.script.clear();
                // 23 is Germany in the country table. The correction has to clear the way for the
                // save without a new row being started.
                digita(j.edtPais, "23");
                QVERIFY(f.script.messages().empty());
                j.B_Grava->click();
                QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            });
            f.lista().MainTable.cancel();
        });
        QCOMPARE(f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL_SOCIOS S JOIN PAIS P ON"
                            " P.ID_PAIS = S.ID_PAIS WHERE P.CODIGO_SISCOMEX = 23 AND"
                            " S.ID_APURACAO_CONTABIL = :id",
                            101),
                 1);
        // The first count goes through the join and would miss a row without a country; this one
        // makes sure that no such row was left behind by the refused save.
        QCOMPARE(f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL_SOCIOS WHERE ID_PAIS IS NULL"
                            " AND ID_APURACAO_CONTABIL = :id",
                            101),
                 0);
    }

    // Masks on leaving the edits, the length warning, the representative's
    // qualification required with the CPF, digits kept without the mask.
    void cpfCnpjERepresentante() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            naJanela(f, aba.btnAdicionarY600, [&](TF_ApuracaoContabilY600& j) {
                const QString mCpf = mascara(f.lista().MASK_CPF),
                              mCnpj = mascara(f.lista().MASK_CNPJ);
                // If the two masks were equal or empty, the mask checks below could not show which
                // kind of number was recognised.
                QVERIFY(!mCpf.isEmpty() && mCpf != mCnpj);
                digita(j.edtCNPJ_CPF, "529982247251");
                QCOMPARE(f.script.lastText(), QString(computation::kMsgTamanhoCnpjCpf));
                // A number of the wrong length gets no mask, as twelve digits fit neither of them.
                QCOMPARE(j.edtCNPJ_CPF->inputMask(), QString());
                f.script.clear();
                // Letters never go into a natural person's number.
                digita(j.edtCNPJ_CPF, "529A98224725");
                // The A is dropped and eleven digits remain: "529A98224725" becomes "52998224725",
                // which is a valid CPF and so gets its mask.
                QCOMPARE(aba.Q_Y600.value("CPF_CNPJ").asString(), std::string(kCpf));
                QCOMPARE(j.edtCNPJ_CPF->inputMask(), mCpf);
                // Entering shows the digits only.
                entra(j.edtCNPJ_CPF);
                QCOMPARE(j.edtCNPJ_CPF->inputMask(), QString());
                QCOMPARE(j.edtCNPJ_CPF->text(), QString(kCpf));
                sai(j.edtCNPJ_CPF);

                digita(j.edtcpf_rep_leg, "5299822472");
                QCOMPARE(f.script.lastText(), QString(computation::kMsgTamanhoCpf));
                f.script.clear();
                digita(j.edtcpf_rep_leg, kCpf);
                QCOMPARE(j.edtcpf_rep_leg->inputMask(), mCpf);
                digita(j.edtnom_emp, "MENOR REPRESENTADO");
                j.B_Grava->click();
                // A CPF for the representative makes his qualification obligatory; without one the
                // other tests save with the field empty.
                QCOMPARE(f.script.lastText(), QString(computation::kMsgQualifRepLegal));
                QVERIFY(j.isVisible());
                f.script.clear();
                // The representatives of a natural person.
                QVERIFY(codigos(j.cmbqualif_rep_leg).contains("3"));
                // Code 5 is stored as text, without the description shown in the combo.
                escolhe(j.cmbqualif_rep_leg, "5");
                j.B_Grava->click();
                QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            });
            f.lista().MainTable.cancel();
        });
        // The stored numbers must be bare digits although the edits were showing masks when the
        // row was saved.
        hostdb::Query q(f.db(),
                        "SELECT CPF_CNPJ, CPF_REP_LEG, QUALIF_REP_LEG FROM APURACAO_CONTABIL_SOCIOS"
                        " WHERE ID_APURACAO_CONTABIL = 101");
        q.open();
        QCOMPARE(q.field(0).asString(), std::string(kCpf));
        QCOMPARE(q.field(1).asString(), std::string(kCpf));
        QCOMPARE(q.field(2).asString(), std::string("5"));
    }

    // What the save refuses beyond the country: a number of the wrong kind or
    // with wrong check digits, a share outside 0 to 100.
    void gravacaoRecusada_data() {
        QTest::addColumn<QString>("tipo");  // radio item: 0 FI, 1 PF, 2 PJ
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("percentual");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("cnpj de pessoa física") << "1" << kCnpj << "10"
                                               << "Atenção! Para sócio Pessoa Física";
        QTest::newRow("cpf de fundo") << "0" << kCpf << "10"
                                      << "Atenção! Para sócio Pessoa Jurídica";
        QTest::newRow("dígito") << "2"
                                << "11222333000182"
                                << "10"
                                << "CNPJ inválido";
        // The number is valid in this row and the next, so the share alone causes the refusal.
        QTest::newRow("acima de 100") << "2" << kCnpj << "100,01"
                                      << "O campo \"Percentual s/ Capital Total\"";
        QTest::newRow("negativo") << "1" << kCpf << "-1"
                                  << "O campo \"Percentual s/ Capital Total\"";
    }
    void gravacaoRecusada() {
        QFETCH(QString, tipo);
        QFETCH(QString, documento);
        QFETCH(QString, percentual);
        QFETCH(QString, mensagem);
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            naJanela(f, aba.btnAdicionarY600, [&](TF_ApuracaoContabilY600& j) {
                j.rbtind_qualif->button(tipo.toInt())->click();
                // Written straight into the dataset, not typed, so the check made on leaving the
                // edit is passed by and the save has to find the error itself.
                aba.Q_Y600.setValue("CPF_CNPJ", documento.toStdString());
                digita(j.edtperc_cap_tot, percentual);
                // Leaving the share's edit may already have raised a message; clearing it makes
                // lastText the answer of the save.
                f.script.clear();
                j.B_Grava->click();
                QVERIFY2(f.script.lastText().startsWith(mensagem), qPrintable(f.script.lastText()));
                QVERIFY(j.isVisible());
                // The answer must be waiting before the click: leaving with unsaved changes asks
                // whether to save, and "no" must leave no row behind.
                f.script.answer(mrNo);  // do not save
                j.B_Sair->click();
            });
            f.lista().MainTable.cancel();
        });
        QCOMPARE(f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL_SOCIOS WHERE "
                            "ID_APURACAO_CONTABIL = :id",
                            101),
                 0);
    }

    // 'FI' lists the qualifications of every kind of the country; officers
    // are offered when a signatory is a director or administrator.
    void qualificacoesPorTipoEAssinante() {
        ApuracaoFixture f;
        // Both qualification fields are set explicitly, so the officers expected below rest on
        // these values.
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ID_ECF_COD_QUALIFICACAO", 900}, {"ID_ECF_PROC_COD_QUALIFICACAO", 205}});
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            naJanela(f, aba.btnAdicionarY600, [&](TF_ApuracaoContabilY600& j) {
                j.rbtind_qualif->button(0)->click();
                // For Brazil the list joins codes 01 to 04 and 09 with the officers 10 to 15; 07
                // and 08 belong to the foreign kinds and must be absent.
                QCOMPARE(codigos(j.cmbqualif), QStringList({"01", "02", "03", "04", "09", "10",
                                                            "11", "12", "13", "14", "15"}));
                // Abroad: the foreign kinds, and the officers for the director.
                digita(j.edtPais, "249");
                j.rbtind_qualif->button(2)->click();
                QCOMPARE(codigos(j.cmbqualif),
                         QStringList({"07", "08", "10", "11", "12", "13", "14", "15"}));
                // The representative's list depends on the type as well: here 3 and 5, offered for
                // a natural person in the test above, are missing.
                QCOMPARE(codigos(j.cmbqualif_rep_leg), QStringList({"1", "6"}));
                f.script.answer(mrNo);  // do not save
                j.B_Sair->click();
            });
            f.lista().MainTable.cancel();
        });
    }

    // Editing and deleting a row; a row stored without a country is listed,
    // to be given one; nothing changes on a closed computation.
    void alterarExcluirEFechada() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        // Inserts by SQL because the record window refuses a row without a country, and one is
        // needed here.
        auto insere = [&](int64_t id, const char* nome, Value pais) {
            f.db().execute(
                "INSERT INTO APURACAO_CONTABIL_SOCIOS (ID_APURACAO_CONTABIL_SOCIOS,"
                " ID_APURACAO_CONTABIL, ID_PAIS, IND_QUALIF, CPF_CNPJ, NOM_EMP, QUALIF,"
                " PERC_CAP_TOT, PERC_CAP_VOT) VALUES (:i, 101, :p, 'PF', :c, :n, '02', 50, 50)",
                {{"i", id}, {"p", pais}, {"c", kCpf}, {"n", nome}});
        };
        insere(9001, "COM PAIS",
               f.db().scalar("SELECT ID_PAIS FROM PAIS WHERE CODIGO_SISCOMEX = 105"));
        insere(9002, "SEM PAIS", Value());
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            QCOMPARE(aba.Q_Y600.recordCount(), 2);
            // The window edits the current row of the query, so the row has to be chosen before
            // Enter is sent.
            aba.Q_Y600.locate("ID_APURACAO_CONTABIL_SOCIOS", int64_t(9002));
            // Enter in the grid is its menu's "Modifica", not the window's key.
            auto enter = [&] {
                aba.grdY600->setFocus();
                QTest::keyClick(aba.grdY600, Qt::Key_Return);
            };
            naJanela(f, enter, [&](TF_ApuracaoContabilY600& j) {
                QCOMPARE(j.edtnom_emp->text(), QString("SEM PAIS"));
                // The mask must be there on opening, from the stored number, before the edit has
                // been entered or left.
                QCOMPARE(j.edtCNPJ_CPF->inputMask(), mascara(f.lista().MASK_CPF));
                digita(j.edtPais, "105");
                digita(j.edtnom_emp, "AGORA COM PAIS");
                j.B_Grava->click();
                QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
            });
            // Back to the other row, as the edit left the query on 9002 or wherever saving put it.
            aba.Q_Y600.locate("ID_APURACAO_CONTABIL_SOCIOS", int64_t(9001));
            // The first deletion is answered "no" and the second, from the menu, "yes". Starting
            // from two rows, a count of 1 shows that only the confirmed one took effect; 0 would
            // mean that the refusal was ignored.
            f.script.answer(mrNo);
            aba.btnExcluirY600->click();
            f.script.answer(mrYes);
            aba.Exclui1->trigger();
            QCOMPARE(aba.Q_Y600.recordCount(), 1);
            f.lista().MainTable.cancel();
        });
        // No WHERE is needed: 9002 is the one row left, and its name shows that the right row was
        // deleted.
        QCOMPARE(f.db().scalar("SELECT NOM_EMP FROM APURACAO_CONTABIL_SOCIOS").asString(),
                 std::string("AGORA COM PAIS"));
        QVERIFY(!f.db().scalar("SELECT ID_PAIS FROM APURACAO_CONTABIL_SOCIOS").isNull());

        // Closed: the buttons are off and their keys and menu do nothing.
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = :d, USUARIO_FECHAMENTO ="
            " 'CONTADOR' WHERE ID_APURACAO_CONTABIL = 101",
            {{"d", Date(2024, 3, 1)}});
        // Forgets the windows and messages of the first part, so that the counts at the end cover
        // the closed computation alone.
        f.script.clear();
        f.altera(101, [&] {
            mostraY600(f);
            auto& aba = abaY600(f);
            QCOMPARE(aba.Q_Y600.recordCount(), 1);
            for (auto* b : {aba.btnAdicionarY600, aba.btnModificaY600, aba.btnExcluirY600})
                QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
            aba.grdY600->setFocus();
            // Keys, menu actions, double click and Enter reach the grid without the buttons, so
            // disabling those is not enough: each way must be refused by itself.
            QTest::keyClick(aba.grdY600, Qt::Key_Insert);
            QTest::keyClick(aba.grdY600, Qt::Key_Delete, Qt::ControlModifier);
            for (QAction* a : {aba.Adiciona1, aba.Modifica1, aba.Exclui1}) a->trigger();
            aba.grdY600->OnDblClick();
            QTest::keyClick(aba.grdY600, Qt::Key_Return);
            f.lista().MainTable.cancel();
        });
        // A record window or a question from any of the attempts above would raise this to 2 or
        // more.
        QCOMPARE(f.script.modalRuns().size(), size_t(1));  // the detail window only
        QVERIFY(f.script.messages().empty());
        QCOMPARE(f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL_SOCIOS WHERE "
                            "ID_APURACAO_CONTABIL = :id",
                            101),
                 1);
    }
};

// A static object, so it is constructed during the program's start-up, before main runs.
static RegisterTest<SociosY600Test> registro;
#include "SociosY600_test.moc"
