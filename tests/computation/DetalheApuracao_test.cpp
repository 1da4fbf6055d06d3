/*
 * Drives the detail window of an accounting computation with simulated input and checks what its
 * rules leave on screen, in the pending record and in the database. A test seeds rows through the
 * fixture, then hands altera or novo a lambda that works on the open window. Inside the lambda
 * MainTable shows the edit in progress; after it, campo and contagem read what was stored.
 * Messages and questions go through the fixture's script, so an answer has to be queued before the
 * click that raises its question. Several lambdas end with a cancel, which drops edits the test
 * does not want kept.
 */
#include <QAbstractItemView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/ApuracaoRegras.h"
#include "computation/PainelSimNao.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"
#include "framework/DBRadioGroup.h"
#include "framework/Dialogs.h"
#include "framework/SomenteLeitura.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;

namespace {

// Reads the captions in button order. The loop has no count to go by: it stops at the first index
// for which button(i) gives null, so a group without buttons yields an empty list.
QStringList itens(DBRadioGroup* g) {
    QStringList l;
    for (int i = 0; g->button(i); ++i) l << g->button(i)->text();
    return l;
}

}  // namespace

// The detail window's rules: period and CSLL rate, closing and reopening, the
// program indicators, the switch of the form of computation, CNPJ/CPF edits
// and the layout-dependent question.
class DetalheApuracaoTest : public QObject {
    Q_OBJECT
  private slots:
    // Starts in 2014, when the question is a plain Sim/Não, and moves the start into 2016, when it
    // becomes a choice of rates. The stored "S" has no place among the new options, so the rule
    // has to replace the options, the label and the value together.
    void dataInicialNovaRefazAliquotaCsllEMesmaDataNaoMexe() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2014, 1, 1), Date(2014, 12, 31), {{"ECF_IND_ALIQ_CSLL", "S"}});
        f.altera(101, [&] {
            auto* csll = f.controle<DBRadioGroup>("rdgECF_IND_ALIQ_CSLL");
            auto* data = f.controle<DBDateEdit>("edtDataInicial");
            QCOMPARE(itens(csll), QStringList({"Sim", "Não"}));
            // Leaving without a change leaves radio and value alone.
            entra(data);
            // Entering and leaving fires the same exit handling as a real edit. If the rule ran on
            // exit alone, without comparing dates, the "S" would be overwritten here.
            sai(data);
            QCOMPARE(f.lista().MainTable.value("ECF_IND_ALIQ_CSLL").asString(), std::string("S"));

            // Typed as bare digits, day first: 15032016 is 15/03/2016. The end date is expected to
            // follow to the last day of the same year, 31/12/2016, although the start is not the
            // first of January.
            digita(data, "15032016");
            auto& t = f.lista().MainTable;
            QCOMPARE(t.value("DATA_INICIAL").asDate(), Date(2016, 3, 15));
            QCOMPARE(t.value("DATA_FINAL").asDate(), Date(2016, 12, 31));
            QCOMPARE(itens(csll), QStringList({"9%", "17%", "20%"}));
            QCOMPARE(f.controle<QLabel>("lblECF_IND_ALIQ_CSLL")->text(),
                     QString("PJ Sujeita à Alíquota da CSLL de 9% ou 17% ou 20%"));
            // The default for 2016 is the code "2", which is the second option, 17%. Codes count
            // from 1 and buttons from 0, hence button(1) on the next line.
            QCOMPARE(t.value("ECF_IND_ALIQ_CSLL").asString(), std::string("2"));
            QVERIFY(csll->button(1)->isChecked());
            f.detalhe().B_Grava->click();
        });
        // Read after the window has saved, so this proves that the replaced value reached the
        // database and not just the pending record.
        QCOMPARE(f.campo(101, "ECF_IND_ALIQ_CSLL").asString(), std::string("2"));
    }

    // Qt Test runs this before the test of the same name and then runs that test once per row.
    // 2019 has its own middle rate, 15%, between the Sim/Não of 2014 and the 17% of 2018.
    void aliquotaCsllAoAbrirPeloAno_data() {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QStringList>("opcoes");
        QTest::newRow("2014") << 2014 << QStringList({"Sim", "Não"});
        QTest::newRow("2018") << 2018 << QStringList({"9%", "17%", "20%"});
        QTest::newRow("2019") << 2019 << QStringList({"9%", "15%", "20%"});
    }
    void aliquotaCsllAoAbrirPeloAno() {
        QFETCH(int, ano);
        QFETCH(QStringList, opcoes);
        ApuracaoFixture f;
        // The stored "3" is the same in the three rows. For 2014 the group offers just Sim and
        // Não, so the value matches neither button and still must not be rewritten on opening.
        f.apuracao(101, Date(ano, 1, 1), Date(ano, 12, 31), {{"ECF_IND_ALIQ_CSLL", "3"}});
        f.altera(101, [&] {
            QCOMPARE(itens(f.controle<DBRadioGroup>("rdgECF_IND_ALIQ_CSLL")), opcoes);
            // Opening does not change the stored rate.
            QCOMPARE(f.lista().MainTable.value("ECF_IND_ALIQ_CSLL").asString(), std::string("3"));
        });
        // The year tables of the two rules differ only for 2019.
        QCOMPARE(computation::aliquotaCsllAoMudarData(2019).valores, QStringList({"1", "2", "3"}));
        // The default depends on the year too: "1" for 2020, against the "2" that a change to 2016
        // gives in the first test.
        QCOMPARE(computation::aliquotaCsllAoMudarData(2020).valorPadrao, QString("1"));
    }

    // Leaving the special-situation date moves the end of the period to the day before it,
    // provided that day does not fall before the start. The start is 15/03/2021 in both steps.
    void periodoAoSairDaDataDaSituacaoEspecial() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2021, 3, 15), Date(2021, 12, 31), {{"ECF_SIT_ESPECIAL", 9}});
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            digita(f.controle<DBDateEdit>("edtDataSitEspecial"), "30062021");
            // 30/06/2021 less one day gives 29/06/2021, which is after the start and is accepted.
            QCOMPARE(t.value("DATA_FINAL").asDate(), Date(2021, 6, 29));
            // Not later than the start: the year's end stays.
            digita(f.controle<DBDateEdit>("edtDataSitEspecial"), "15032021");
            // The day before 15/03/2021 would be 14/03/2021, earlier than the start. DATA_FINAL
            // held 29/06/2021 from the step above, so finding 31/12/2021 shows that the year's end
            // was written back.
            QCOMPARE(t.value("DATA_FINAL").asDate(), Date(2021, 12, 31));
            t.cancel();
        });
    }

    // Years close in order and reopen in the reverse order: 2022 cannot close while 2021 is open,
    // and 2021 cannot reopen while 2022 is closed. The flags give the state of the two years
    // before the click, abre is the id whose window is opened, and an empty erro means the click
    // must succeed.
    void fechamentoEReabertura_data() {
        QTest::addColumn<bool>("anteriorFechada");
        QTest::addColumn<bool>("posteriorFechada");
        QTest::addColumn<int>("abre");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<bool>("fechadaDepois");
        QTest::newRow("fechar 2022 com 2021 aberta")
            << false << false << 102 << computation::kMsgApuracaoAnteriorAberta << false;
        // A refused reopening leaves 2021 closed, so the expected final state is true here while
        // it is false in the refused closing above.
        QTest::newRow("reabrir 2021 com 2022 fechada")
            << true << true << 101 << computation::kMsgApuracaoPosteriorFechada << true;
        QTest::newRow("fechar 2022 com 2021 fechada") << true << false << 102 << "" << true;
        QTest::newRow("reabrir 2022") << true << true << 102 << "" << false;
    }
    // The same button closes an open computation and reopens a closed one, so a single click
    // covers the four rows and the seeded state decides which way it goes.
    void fechamentoEReabertura() {
        QFETCH(bool, anteriorFechada);
        QFETCH(bool, posteriorFechada);
        QFETCH(int, abre);
        QFETCH(QString, erro);
        QFETCH(bool, fechadaDepois);
        ApuracaoFixture f;
        // Builds the seed fields for a closed or an open year. The closing user is OUTRO, a name
        // different from the CONTADOR expected further down, so a seeded value cannot pass for one
        // written by the click.
        auto fechada = [](bool sim) {
            return sim ? ApuracaoFixture::Campos{{"DATA_FECHAMENTO", Date(2023, 3, 1)},
                                                 {"USUARIO_FECHAMENTO", "OUTRO"}}
                       : ApuracaoFixture::Campos{};
        };
        // Id 101 is the earlier year and 102 the later one; the numbers in the abre column refer
        // to these.
        f.apuracao(101, Date(2021, 1, 1), Date(2021, 12, 31), fechada(anteriorFechada));
        f.apuracao(102, Date(2022, 1, 1), Date(2022, 12, 31), fechada(posteriorFechada));
        QString botao;
        f.altera(abre, [&] {
            f.controle<QPushButton>("btnFechar")->click();
            // The caption is copied out while the window is open, because the button belongs to
            // the window and is compared after the lambda has ended.
            botao = f.controle<QPushButton>("btnFechar")->text();
        });
        if (erro.isEmpty()) {
            QVERIFY2(f.script.messages().empty(), qPrintable(f.script.texts().join("|")));
        } else {
            QCOMPARE(f.script.texts(), QStringList({erro}));
            QCOMPARE(f.script.messages().front().type, MsgType::Error);
        }
        // A null closing date means open. The comparison covers refused clicks as well, where the
        // stored state must equal the seeded one.
        QCOMPARE(!f.campo(abre, "DATA_FECHAMENTO").isNull(), fechadaDepois);
        // The caption names the next possible action, so a closed year shows Reabrir. It must
        // agree with the database after a refusal too.
        QCOMPARE(botao, QString(fechadaDepois ? "Reabrir" : "Fechar"));
        if (erro.isEmpty() && fechadaDepois)
            QCOMPARE(f.campo(abre, "USUARIO_FECHAMENTO").asString(), std::string("CONTADOR"));
    }

    // The empty ECF_MES_BAL_RED makes the closing fail. The checks inside the lambda look at the
    // pending record, where date and user must be null again; otherwise a later save would store a
    // closing that had been refused.
    void fechamentoRecusadoDesfazAMarcaDeFechada() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31), {{"ECF_MES_BAL_RED", Value()}});
        f.altera(101, [&] {
            f.controle<QPushButton>("btnFechar")->click();
            auto& t = f.lista().MainTable;
            QVERIFY(t.value("DATA_FECHAMENTO").isNull());
            QVERIFY(t.value("USUARIO_FECHAMENTO").isNull());
            QCOMPARE(f.controle<QPushButton>("btnFechar")->text(), QString("Fechar"));
            t.cancel();
        });
        // front() needs at least one recorded message, so this line also relies on the refusal
        // having been announced.
        QCOMPARE(f.script.messages().front().caption, QString("Apuração Contábil"));
        QVERIFY(f.campo(101, "DATA_FECHAMENTO").isNull());
    }

    // Answering S to ECF_IND_PJ_HAB demands at least one marked program. The computation is first
    // refused with none marked, then closes once IND_EBAS is S, which shows that the missing
    // program was what held it back.
    void habilitadaSemProgramaNaoFecha() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31), {{"ECF_IND_PJ_HAB", "S"}});
        f.altera(101, [&] { f.controle<QPushButton>("btnFechar")->click(); });
        // The text is compared whole, including the carriage return before "da aba", so a change
        // of wording or of line break in the rule has to be repeated here.
        QCOMPARE(f.script.texts(),
                 QStringList(
                     {"O campo \"PJ Habilitada ao Repes, Recap, Padis, Reidi, Recine, Retid, Óleo "
                      "Bunker, Reporto, RET II, RET PMCMV/PCVA, RET EEI, EBAS Imune, "
                      "Repetro-Industrialização, Repetro-Nacional, Repetro-Permanente e "
                      "Repetro-Temporário\"\rda aba \"Questionário\" estiver valendo 'Sim', é "
                      "necessário que ao menos um do campos da aba \"Identificação dos Tipos de "
                      "Programa\" também esteja valendo 'Sim'!"}));
        QCOMPARE(f.script.messages().front().caption, QString("Apuração Contábil"));
        QVERIFY(f.campo(101, "DATA_FECHAMENTO").isNull());

        // One program marked: the computation closes.
        f.db().execute("UPDATE APURACAO_CONTABIL SET IND_EBAS = 'S'");
        // Drops the refusal recorded by the first attempt, so that the second one starts with an
        // empty record.
        f.script.clear();
        f.altera(101, [&] { f.controle<QPushButton>("btnFechar")->click(); });
        QVERIFY(!f.campo(101, "DATA_FECHAMENTO").isNull());
    }

    // Going from quarterly to annual asks separately about the LALUR and the LACS periods. Yes to
    // the first and No to the second deletes the LALUR rows, keeps the others and leaves the form
    // of computation at T.
    void trimestralParaAnualSimParaLalurNaoParaLacs() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ECF_FORMA_APURACAO", "T"}, {"ECF_MES_BAL_RED", Value()}});
        namespace pkg = hostdb::routines::PkgApuracaoContabil;
        // The routines create the quarterly rows that the questions are about. They run before the
        // window is opened, so the rows are already there when the form is switched.
        pkg::InserePeriodosLalur(f.db(), 101, 1, Date(2023, 1, 1));
        pkg::InserePeriodosLacs(f.db(), 101, 1, Date(2023, 1, 1));
        pkg::INSERE_PERIODOS_L210(f.db(), 101, 1, Date(2023, 1, 1));
        const char* lalur = "SELECT COUNT(*) FROM APURACAO_LALUR WHERE ID_APURACAO_CONTABIL = :id";
        const char* lacs = "SELECT COUNT(*) FROM APURACAO_LACS WHERE ID_APURACAO_CONTABIL = :id";
        const char* l210 = "SELECT COUNT(*) FROM APURACAO_L210 WHERE ID_APURACAO_CONTABIL = :id";
        int64_t lacsAntes = f.contagem(lacs, 101), l210Antes = f.contagem(l210, 101);
        // Guards against an empty pass: with no LALUR rows at the start, the later check for zero
        // would hold without anything having been deleted.
        QVERIFY(f.contagem(lalur, 101) > 0 && lacsAntes > 0);

        // Answers are used in the order queued, so mrYes goes to the LALUR question and mrNo to
        // the LACS one.
        f.script.answer(mrYes);
        f.script.answer(mrNo);
        f.altera(101, [&] {
            auto* forma = f.controle<DBRadioGroup>("rdgFormaApuracao");
            // Button 0 is the annual form and button 1 the quarterly one. After the No, both the
            // field and the checked button must be back at quarterly; checking just one would miss
            // a radio that disagrees with its record.
            forma->button(0)->click();
            QCOMPARE(f.lista().MainTable.value("ECF_FORMA_APURACAO").asString(), std::string("T"));
            QVERIFY(forma->button(1)->isChecked());
            f.lista().MainTable.cancel();
        });
        QCOMPARE(f.script.texts(),
                 QStringList({"Já existem apurações Trimestrais, deseja apagá-las para gerar de "
                              "forma anual para LALUR?",
                              "Já existem apurações Trimestrais, deseja apagá-las para gerar de "
                              "forma anual para LACS?"}));
        // The LALUR rows are gone even though the main record was cancelled, so their deletion
        // does not depend on saving the computation.
        QCOMPARE(f.contagem(lalur, 101), 0);
        QCOMPARE(f.contagem(lacs, 101), lacsAntes);
        QCOMPARE(f.contagem(l210, 101), l210Antes);
        QCOMPARE(f.campo(101, "ECF_FORMA_APURACAO").asString(), std::string("T"));
    }

    // Runs good and bad numbers through three edits that share one rule: the length decides
    // between CPF (11) and CNPJ (14), then the check digits are verified, and an empty field is
    // accepted.
    void cnpjCpfVerificaTamanhoEDigitosEAceitaVazio() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        const QString tamanho =
            "Atenção! Para CNPJ preencha com 14 digitos, para CPF preencha com 11 digitos.";
        struct Caso {
            const char* edit;
            const char* coluna;
            QString digitado;
            QString mensagem;     // empty: accepted
            std::string gravado;  // what the field holds when accepted
            QString mostrado;     // the masked text after leaving
        };
        // 123456789012 has 12 characters and fits neither length. For 123456789 the weights 10
        // down to 2 sum to 210, remainder 1 by 11, giving digit 0; the weights 11 down to 2 then
        // sum to 255, remainder 2, giving 9. So the CPF ending in 09 passes and the one ending in
        // 00 fails. For 112223330001 the sums are 102 and 120, giving 8 and 1, so 81 passes and 80
        // fails.
        const Caso casos[] = {
            {"edtContadorCnpjCpf", "ECF_CONTADOR_CNPJ_CPF", "123456789012", tamanho, "", ""},
            {"edtContadorCnpjCpf", "ECF_CONTADOR_CNPJ_CPF", "12345678900",
             "CPF inválido: 12345678900. Verifique os dígitos.", "", ""},
            {"edtContadorCnpjCpf", "ECF_CONTADOR_CNPJ_CPF", "123.456.789-09", "", "12345678909",
             "123.456.789-09"},
            {"edtProcuradorCnpjCpf", "ECF_PROCURADOR_CNPJ_CPF", "11222333000180",
             "CNPJ inválido: 11222333000180. Verifique os dígitos.", "", ""},
            {"edtProcuradorCnpjCpf", "ECF_PROCURADOR_CNPJ_CPF", "11222333000181", "",
             "11222333000181", "11.222.333/0001-81"},
            {"edtTermoCnpjCpf", "ECD_RESP_TERMO_CNPJ_CPF", "12ABC34501DE36",
             "CNPJ inválido: 12ABC34501DE36. Verifique os dígitos.", "", ""},
            // The alphanumeric CNPJ: letters taken and kept in upper case.
            {"edtTermoCnpjCpf", "ECD_RESP_TERMO_CNPJ_CPF", "12abc34501de35", "", "12ABC34501DE35",
             "12.ABC.345/01DE-35"},
            // Punctuation and other signs are not taken.
            {"edtContadorCnpjCpf", "ECF_CONTADOR_CNPJ_CPF", "529.982.247-25#", "", "52998224725",
             "529.982.247-25"},
        };
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            for (const Caso& c : casos) {
                auto* e = f.controle<DBEdit>(c.edit);
                // Empties the edit left over from the previous case. Without this, a refused
                // number could leave the earlier accepted value in the column and the null check
                // below would fail for the wrong reason.
                digita(e, "");
                // Comes after the emptying, so that a message from that step cannot be mistaken
                // for one about the number typed next.
                f.script.clear();
                digita(e, c.digitado);
                if (c.mensagem.isEmpty()) {
                    QVERIFY2(f.script.messages().empty(), qPrintable(c.digitado));
                    // The column holds bare characters and the edit shows the punctuated form, so
                    // the two are compared with different expectations.
                    QCOMPARE(t.value(c.coluna).asString(), c.gravado);
                    QCOMPARE(e->text(), c.mostrado);
                } else {
                    QCOMPARE(f.script.lastText(), c.mensagem);
                    // A refused number must not stay in the record, whatever the edit still shows.
                    QVERIFY2(t.value(c.coluna).isNull(), qPrintable(c.digitado));
                }
            }
            auto* e = f.controle<DBEdit>("edtContadorCnpjCpf");
            // The last case left 52998224725 here. Emptying the edit must null the column and also
            // remove the input mask, since a mask fitted to 11 or 14 characters would hinder
            // typing a number of the other kind.
            digita(e, "");
            QVERIFY(t.value("ECF_CONTADOR_CNPJ_CPF").isNull());
            QVERIFY(e->inputMask().isEmpty());
            f.detalhe().B_Grava->click();
        });
        QVERIFY(f.campo(101, "ECF_CONTADOR_CNPJ_CPF").isNull());
        // The last number accepted in each of these two edits is the one saved; the refused ones
        // typed before them left no trace.
        QCOMPARE(f.campo(101, "ECF_PROCURADOR_CNPJ_CPF").asString(), std::string("11222333000181"));
        QCOMPARE(f.campo(101, "ECD_RESP_TERMO_CNPJ_CPF").asString(), std::string("12ABC34501DE35"));
    }

    // Dependent fields are seeded with values that their controlling fields rule out. The test
    // writes nothing between seeding and reading, so the nulls come from the rules that run when
    // the window opens.
    void regrasDosCamposDependentesAoAbrir() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ECF_ECD_TIPO", 0},
                    {"ECF_ECD_COD_SCP", "SCP"},
                    {"ECF_IND_QTE_SCP", 2},
                    {"ECF_SIT_ESPECIAL", 0},
                    {"ECD_DATA_SIT_ESP", Date(2023, 6, 1)},
                    {"ECF_FORMA_TRIBUTACAO", 1},
                    {"ECF_TIP_ESC_PRE", "L"},
                    {"ECF_FORMA_TRIB_PER", "P"},
                    {"ECF_IND_PJ_HAB", "S"}});
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            for (const char* c :
                 {"ECF_ECD_COD_SCP", "ECF_IND_QTE_SCP", "ECD_DATA_SIT_ESP", "ECF_TIP_ESC_PRE"})
                QVERIFY2(t.value(c).isNull(), c);
            auto& d = f.detalhe();
            // Tabs are hidden by index, so inserting or moving a page in the window means
            // revisiting the numbers here.
            QVERIFY(!d.pgcParametros->isTabVisible(5));  // IRPJ e CSLL: not real profit
            QVERIFY(d.pgcParametros->isTabVisible(4));   // programs: enabled company
            // Clearing the value is not enough: the edit must also refuse focus, or the user could
            // type the code again.
            QVERIFY(f.controle<QWidget>("edtCodigoScp")->focusPolicy() == Qt::NoFocus);

            // RTT chosen: the FCONT answer is cleared.
            t.setValue("ECF_DIF_FCONT", "S");
            // The order matters: ECF_DIF_FCONT is filled first, so that its becoming null is an
            // effect of setting ECF_OPT_EXT_RTT.
            t.setValue("ECF_OPT_EXT_RTT", "S");
            QVERIFY(t.value("ECF_DIF_FCONT").isNull());
            t.cancel();
        });
    }

    // Closed: every field is read-only yet enabled (legible, selectable),
    // takes no change by mouse or keyboard, and the header says since when.
    void apuracaoFechadaSoLeituraELegivel() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2015, 1, 1), Date(2015, 12, 31),
                   {{"DATA_FECHAMENTO", Date(2016, 3, 1)},
                    {"USUARIO_FECHAMENTO", "CONTADOR"},
                    {"ECF_CONTADOR_NOME", "MARIA"},
                    {"ECF_OPT_REFIS", "N"}});
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            QCOMPARE(f.controle<QPushButton>("btnFechar")->text(), QString("Reabrir"));
            QCOMPARE(f.controle<QLabel>("lblSituacao")->text(),
                     QString("Fechada em 01/03/2016 por CONTADOR"));
            // Covers different kinds of control on purpose: date, lookup, radio group, text and
            // single radio button. Being enabled and being read-only are checked side by side
            // because disabling would also block input but would prevent selecting the text.
            for (const char* c :
                 {"edtDataInicial", "cbxFormaTributacao", "rdgFormaApuracao", "edtContadorNome",
                  "rbContadorResponsavel", "rdgECF_OPT_REFIS", "cbxContadorQualificacao"}) {
                QWidget* w = f.controle<QWidget>(c);
                QVERIFY2(w->isEnabled(), c);
                QVERIFY2(framework::ehSomenteLeitura(w), c);
            }
            auto* nome = f.controle<DBEdit>("edtContadorNome");
            QVERIFY(nome->isReadOnly());
            nome->selectAll();
            QCOMPARE(nome->selectedText(), QString("MARIA"));  // copyable
            QTest::keyClicks(nome, "X");
            QCOMPARE(nome->text(), QString("MARIA"));

            auto* refis = f.controle<DBRadioGroup>("rdgECF_OPT_REFIS");
            // A control on a page that is not current is not visible, so the page has to be
            // brought forward before the click can mean anything.
            f.detalhe().pgcParametros->setCurrentIndex(3);  // "Questionário"
            QVERIFY(refis->button(0)->isVisible());
            QTest::mouseClick(refis->button(0), Qt::LeftButton);
            QCOMPARE(t.value("ECF_OPT_REFIS").asString(), std::string("N"));
            // The buttons let mouse events pass through them, which is how the group ignores
            // clicks while still looking enabled.
            QVERIFY(refis->button(0)->testAttribute(Qt::WA_TransparentForMouseEvents));

            auto* forma = f.controle<DBLookupCombo>("cbxFormaTributacao");
            // A combo can change by arrow key or through its popup, so both ways are tried against
            // the index remembered here.
            const int antes = forma->currentIndex();
            QTest::keyClick(forma, Qt::Key_Down);
            forma->showPopup();
            QCOMPARE(forma->currentIndex(), antes);
            QVERIFY(!forma->view()->isVisible());
            QCOMPARE(t.value("ECF_FORMA_TRIBUTACAO").asInt(), int64_t(1));

            // The lock must spare these two: the closing button in particular, since it is the way
            // to reopen.
            QVERIFY(f.controle<QWidget>("memJustificativa")->isEnabled());
            QVERIFY(f.controle<QWidget>("btnFechar")->isEnabled());

            // Reopened: everything takes input again.
            f.controle<QPushButton>("btnFechar")->click();
            QCOMPARE(f.controle<QLabel>("lblSituacao")->text(), QString("Em aberto"));
            QVERIFY(!nome->isReadOnly());
            QVERIFY(!framework::ehSomenteLeitura(refis));
            QVERIFY(!refis->button(0)->testAttribute(Qt::WA_TransparentForMouseEvents));
            // The same click that was ignored above now changes N to S, which shows that the lock
            // was lifted from the buttons as well as from the group.
            QTest::mouseClick(refis->button(0), Qt::LeftButton);
            QCOMPARE(t.value("ECF_OPT_REFIS").asString(), std::string("S"));
            t.cancel();
        });
    }

    // A new record has no start date yet. Leaving the first page is refused with a message and the
    // tab control is put back at index 0.
    void trocaDeAbaSemDataInicialVoltaParaGerais() {
        ApuracaoFixture f;
        f.novo([&] {
            auto& d = f.detalhe();
            d.pgcParametros->setCurrentIndex(3);
            QCOMPARE(f.script.lastText(), QString("ATENÇÃO! Informe a data inicial."));
            QCOMPARE(d.pgcParametros->currentIndex(), 0);
            f.lista().MainTable.cancel();
        });
    }

    // The version follows the year of the period, and the question exists up to 0009 for 2022 and
    // is gone in 0010 for 2023.
    void indOutrosSegueAVersaoDaEcf_data() {
        QTest::addColumn<int>("ano");
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("visivel");
        QTest::newRow("0009") << 2022 << "0009" << true;
        QTest::newRow("0010") << 2023 << "0010" << false;
    }
    void indOutrosSegueAVersaoDaEcf() {
        QFETCH(int, ano);
        QFETCH(QString, versao);
        QFETCH(bool, visivel);
        ApuracaoFixture f;
        // Checks the database routine by itself first, so that a wrong version in the label can be
        // told apart from a wrong version in the tables.
        QCOMPARE(QString::fromStdString(hostdb::routines::PkgApuracaoContabil::BuscaVersaoECF(
                                            f.db(), Date(ano, 1, 1), 0)
                                            .value_or("")),
                 versao);
        f.apuracao(101, Date(ano, 1, 1), Date(ano, 12, 31));
        f.altera(101, [&] {
            QCOMPARE(f.controle<QLabel>("lblVersaoECF")->text(), versao);
            // isHidden is used because isVisible is also false for a widget on a page that is not
            // current; here the question is whether the rule hid it.
            QCOMPARE(!f.controle<DBRadioGroup>("rdgIND_OUTROS")->isHidden(), visivel);
            QCOMPARE(!f.controle<QLabel>("lblIND_OUTROS")->isHidden(), visivel);
        });
    }
};

static RegisterTest<DetalheApuracaoTest> registro;
#include "DetalheApuracao_test.moc"
