/*
 * Works the closing tab through its real windows on a temporary database and checks what each
 * action leaves behind: messages, files on disk, the stored copy and the generation stamps in the
 * computation's row. A test prepares the row, then calls altera, which opens the modal detail
 * window and runs a lambda while it is open. Whatever opens on top is answered by a handler or
 * file name given to the script beforehand, because the click that opens it returns only after it
 * closes. Checks inside the lambda see live widgets; those after it see what lasted.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "ApuracaoFixture.h"
#include "computation/AbaFechamento.h"
#include "computation/TF_ExportacaoECD_90.h"
#include "framework/DBEdit.h"
#include "framework/DialogScript.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Mensagem.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/StoredFile.h"
#include "sped/ecf/EcfGenerator.h"
#include "support/TestRegistry.h"
#include "util/Rotinas.h"

using computation::TF_ExportacaoECD_90;
using hostdb::Date;
using hostdb::Value;
using namespace framework;

namespace {

// A file that cannot be opened reads as empty, so a missing file and an empty one look alike here;
// tests that need the difference ask QFile::exists.
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Opened without text mode, so the "\r\n" of the test contents reaches the disk unchanged. The
// QFile closes at the end of the function, so the file is complete when the caller goes on.
void escreve(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Null and an empty blob both become an empty array; where nothing may have been stored, the tests
// check isNull instead.
QByteArray bytes(const Value& v) {
    if (v.isNull()) return {};
    const auto& b = v.asBlob().bytes;
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<int>(b.size()));
}
// Messages that begin with the text (a success message goes on with the file).
int comecam(const QStringList& textos, const QString& inicio) {
    return static_cast<int>(std::count_if(textos.begin(), textos.end(),
                                          [&](const QString& t) { return t.startsWith(inicio); }));
}

// The closing date is what marks a computation as closed: the fixture finds the open one by its
// null DATA_FECHAMENTO.
const ApuracaoFixture::Campos kFechada = {{"DATA_FECHAMENTO", Date(2023, 7, 25)},
                                          {"USUARIO_FECHAMENTO", "CONTADOR"}};

// Closes the demo's open computation of 2023 (layouts ECD 9.00 and ECF 0010).
void fecha2023(ApuracaoFixture& f) {
    // Changes the row directly, past the windows, so it is called before altera, which reopens the
    // list's table and then sees the computation as closed.
    f.db().execute(
        "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = '2024-07-25', "
        "USUARIO_FECHAMENTO = 'CONTADOR' WHERE ID_APURACAO_CONTABIL = 2");
}

}  // namespace

// The ECD and ECF groups of the closing tab: refusals, export of stored
// files, the term of verification, the ECD dialog and both generations.
class ArquivosApuracaoTest : public QObject {
    Q_OBJECT
  private slots:
    // Qt Test pairs this function with the test of the same name without "_data" and runs that
    // test once per row. QFETCH finds a column by its name, and its type must be the one declared
    // here.
    void geracaoRecusada_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("ano");
        QTest::addColumn<bool>("fechada");
        QTest::addColumn<QString>("finalidade");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("ECD aberta") << "ECD" << 2022 << false << "0"
                                    << "/tmp/ECD.txt"
                                    << "Operação não permitida! Não existe apuração fechada no "
                                       "período informado.";
        // The path is two spaces, not empty: a path of blanks alone counts as missing.
        QTest::newRow("ECD sem caminho") << "ECD" << 2022 << true << "0"
                                         << "  "
                                         << "Operação não permitida! Informar o caminho do "
                                            "arquivo ECD.";
        // Purpose "1" is the substitute book. The row stores no verification term, and that alone
        // brings the refusal.
        QTest::newRow("ECD substituta sem termo")
            << "ECD" << 2022 << true << "1"
            << "/tmp/ECD.txt"
            << "Operação não permitida!\rÉ necessário Informar o Termo de Verificação quando a "
               "Finalidade da Escrituração for Substituta.";
        // The year decides the layout: 2018 leads to 7.00, which has no ECD generator, while the
        // other ECD rows use 2022.
        QTest::newRow("ECD leiaute sem gerador")
            << "ECD" << 2018 << true << "0"
            << "/tmp/ECD.txt"
            << "Não há gerador do arquivo ECD para a versão de leiaute \"7.00\" deste período.";
        QTest::newRow("ECF aberta") << "ECF" << 2023 << false << "0"
                                    << "/tmp/ECF.txt"
                                    << "A Apuração Contábil precisa estar fechada para gerar o "
                                       "arquivo do SPED ECF!";
        QTest::newRow("ECF sem caminho") << "ECF" << 2023 << true << "0"
                                         << ""
                                         << "É necessário informar o Caminho! Por favor, "
                                            "verifique!";
    }
    void geracaoRecusada() {
        QFETCH(QString, tipo);
        QFETCH(int, ano);
        QFETCH(bool, fechada);
        QFETCH(QString, finalidade);
        QFETCH(QString, caminho);
        QFETCH(QString, mensagem);
        ApuracaoFixture f;
        // The closing date falls in the year after the period: 2022 is closed on 25/07/2023. An
        // open computation simply lacks both fields.
        ApuracaoFixture::Campos c =
            fechada ? ApuracaoFixture::Campos{{"DATA_FECHAMENTO", Date(ano + 1, 7, 25)},
                                              {"USUARIO_FECHAMENTO", "CONTADOR"}}
                    : ApuracaoFixture::Campos{};
        // Replaces the fixture's default purpose "0"; fields that are not given here keep their
        // defaults.
        c["ECD_FINALIDADE_ESCRITURACAO"] = finalidade.toStdString();
        f.apuracao(101, Date(ano, 1, 1), Date(ano, 12, 31), c);
        // A check that fails inside this lambda leaves only the lambda. The window still closes
        // and the checks after altera still run, so one fault can be reported more than once.
        f.altera(101, [&] {
            auto* fe = f.detalhe().fechamento;
            (tipo == "ECD" ? fe->edtCaminhoECD : fe->edtCaminhoECF)->setText(caminho);
            (tipo == "ECD" ? fe->btnGerarECD : fe->btnGerarECF)->click();
            QCOMPARE(f.script.lastText(), mensagem);
            QVERIFY(!f.detalhe().F_Mensagem->isVisible());
        });
        // A second modal run would mean that the ECD dialog had opened before the refusal.
        QCOMPARE(f.script.modalRuns().size(), size_t(1));  // the detail window only
        // The stamps of both files are read for each row, so a refused ECD that stamped the ECF
        // columns would fail too.
        for (const char* c :
             {"USUARIO_ECD", "ULTIMA_DATA_GERACAO_ECD", "USUARIO_ECF", "ULTIMA_DATA_GERACAO_ECF"})
            QVERIFY(f.campo(101, c).isNull());
    }

    void exportarSegueOEstadoEOTipo_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("fechada");
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QStringList>("mensagens");
        // On an open computation the export does nothing and says nothing, even with a good path.
        QTest::newRow("ECD aberta") << "ECD" << false << "x.txt" << QStringList();
        QTest::newRow("ECF aberta") << "ECF" << false << "x.txt" << QStringList();
        QTest::newRow("ECD sem arquivo")
            << "ECD" << true << "x.txt"
            << QStringList{"Não foi encontrado o arquivo gerado para a transmissão do SPED ECD!"};
        QTest::newRow("ECF sem arquivo")
            << "ECF" << true << "x.txt"
            << QStringList{"Não foi encontrado o arquivo gerado para a transmissão do SPED ECF!"};
        // Open and without a path: the message shows that the path is checked before the state,
        // since an open computation with a path stays silent.
        QTest::newRow("sem caminho")
            << "ECF" << false << ""
            << QStringList{"É necessário informar o Caminho! Por favor, verifique!"};
    }
    void exportarSegueOEstadoEOTipo() {
        QFETCH(QString, tipo);
        QFETCH(bool, fechada);
        QFETCH(QString, caminho);
        QFETCH(QStringList, mensagens);
        QTemporaryDir dir;
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31),
                   fechada ? kFechada : ApuracaoFixture::Campos{});
        // The target lies in the temporary folder, where nothing else could have created it, so
        // its absence at the end proves that no export was written.
        const QString destino = caminho.isEmpty() ? QString() : dir.filePath(caminho);
        f.altera(101, [&] {
            auto* fe = f.detalhe().fechamento;
            (tipo == "ECD" ? fe->edtCaminhoECD : fe->edtCaminhoECF)->setText(destino);
            (tipo == "ECD" ? fe->btnExportarECD : fe->btnExportarECF)->click();
            // The ECF export button has to stay enabled for open and closed computations alike, in
            // the ECD rows too.
            QVERIFY(fe->btnExportarECF->isEnabled());
        });
        // Compares the whole list, so an extra message fails as well as a missing one.
        QCOMPARE(f.script.texts(), mensagens);
        QVERIFY(destino.isEmpty() || !QFile::exists(destino));
    }

    void botaoDeCaminhoEF3_data() {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("ECD") << "ECD";
        QTest::newRow("ECF") << "ECF";
    }
    void botaoDeCaminhoEF3() {
        QFETCH(QString, tipo);
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31), kFechada);
        QTemporaryDir dir;
        // The last folder used is state that outlives a window, and an earlier test may have
        // changed it; it is read now because the first proposal depends on it.
        const QString antes = framework::ultimaPasta();
        f.altera(101, [&] {
            // The widgets are found by object name: "ECD" gives edtCaminhoECD and, below,
            // btnCaminhoECD. Renaming one of them in the window breaks this lookup, not the build.
            auto* e = f.detalhe().findChild<QLineEdit*>("edtCaminho" + tipo);
            // The answer must be set before the key press, which returns only once the file dialog
            // has been dealt with.
            f.script.answerFile(dir.filePath(tipo + "-2022.txt"));
            QTest::keyClick(e, Qt::Key_F3);
            QCOMPARE(e->text(), dir.filePath(tipo + "-2022.txt"));
            f.script.answerFile("");  // cancelled: the path stays
            f.detalhe().findChild<QToolButton*>("btnCaminho" + tipo)->click();
            QCOMPARE(e->text(), dir.filePath(tipo + "-2022.txt"));
        });
        // The first proposal is in the folder used last (never the working
        // folder), the next one in the folder just chosen.
        QVERIFY(QDir(antes).exists());
        // The cancelled dialog counts as a proposal too, hence two entries. Only the folder is
        // carried over: after "ECD-2022.txt" was chosen, the second proposal is again "ECD.txt",
        // now in the chosen folder.
        QCOMPARE(f.script.fileDialogProposals(),
                 QStringList({QDir(antes).filePath(tipo + ".txt"),
                              QDir(dir.path()).filePath(tipo + ".txt")}));
        // The cancelled dialog did not change the remembered folder.
        QCOMPARE(framework::ultimaPasta(), dir.path());
    }

    void termoAnexadoEExcluido() {
        QTemporaryDir dir;
        // The escapes and the final line break would show any conversion of the text: the document
        // must be stored byte for byte.
        const QByteArray rtf = "{\\rtf1\\ansi Termo de verifica\\'e7\\'e3o}\r\n";
        escreve(dir.filePath("termo.rtf"), rtf);
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31),
                   {{"ECD_FINALIDADE_ESCRITURACAO", "1"}});
        f.altera(101, [&] {
            auto* fe = f.detalhe().fechamento;
            // The same table the detail window edits. The checks read both the database and this
            // table, since the screen would show an old name if only the database had changed.
            auto& t = f.lista().MainTable;
            f.script.answerFile(dir.filePath("termo.rtf"));
            fe->btnAnexarTermo->click();
            QCOMPARE(bytes(f.campo(101, "ECD_ARQUIVO_RTF")), rtf);
            QCOMPARE(f.campo(101, "ECD_NOME_ARQUIVO_RTF").asString(), std::string("termo.rtf"));
            QCOMPARE(t.value("ECD_NOME_ARQUIVO_RTF").asString(), std::string("termo.rtf"));
            QCOMPARE(fe->edtArquivoRtf->text(), QString("termo.rtf"));

            // Removing clears the document and its name together, in the database and in the open
            // table.
            fe->btnExcluirTermo->click();
            QVERIFY(f.campo(101, "ECD_ARQUIVO_RTF").isNull());
            QVERIFY(f.campo(101, "ECD_NOME_ARQUIVO_RTF").isNull());
            QVERIFY(t.value("ECD_NOME_ARQUIVO_RTF").isNull());

            // This file was not created, so reading it fails after it has been chosen. The message
            // joins a fixed opening and the cause, and only the start of the cause is compared.
            f.script.answerFile(dir.filePath("falta.rtf"));
            fe->btnAnexarTermo->click();
            QVERIFY(f.script.lastText().startsWith(
                "Ocorreu um erro ao anexar o arquivo. Por favor verifique.Não foi possível ler"));
            // The failed attempt must leave the term as it was before, here removed.
            QVERIFY(f.campo(101, "ECD_ARQUIVO_RTF").isNull());
            t.cancel();
        });
        // A new computation is saved first, so the document has a row to go to.
        f.novo([&] {
            auto& t = f.lista().MainTable;
            // The two dates are the only fields the test fills in before attaching; the save that
            // the button triggers has to succeed with these.
            t.setValue("DATA_INICIAL", Date(2023, 1, 1));
            t.setValue("DATA_FINAL", Date(2023, 12, 31));
            f.script.answerFile(dir.filePath("termo.rtf"));
            f.detalhe().fechamento->btnAnexarTermo->click();
            // Read after the press, because the row is stored only then and the query below needs
            // the id it was stored under.
            const int64_t id = t.value("ID_APURACAO_CONTABIL").asInt();
            QCOMPARE(bytes(f.campo(id, "ECD_ARQUIVO_RTF")), rtf);
            QCOMPARE(f.campo(id, "ECD_NOME_ARQUIVO_RTF").asString(), std::string("termo.rtf"));
        });
        // Closed: the term can no longer be changed.
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = '2023-07-25', USUARIO_FECHAMENTO = "
            "'CONTADOR' WHERE ID_APURACAO_CONTABIL = 101");
        // altera reopens the table, so the window now sees the closing date set by the statement
        // above.
        f.altera(101, [&] {
            QVERIFY(!f.detalhe().fechamento->btnAnexarTermo->isEnabled());
            QVERIFY(!f.detalhe().fechamento->btnExcluirTermo->isEnabled());
        });
    }

    // The dialog on its own: companies, branches of the chosen company and the
    // nature boxes by book form.
    void dialogoEcdEmpresaFiliaisENaturezas_data() {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<bool>("livros");    // boxes 1 to 10
        QTest::addColumn<bool>("resumido");  // boxes 11 and 12
        // Form G enables none of the twelve boxes, R the first ten and Z the last two.
        QTest::newRow("G") << "G" << false << false;
        QTest::newRow("R") << "R" << true << false;
        QTest::newRow("Z") << "Z" << false << true;
    }
    void dialogoEcdEmpresaFiliaisENaturezas() {
        QFETCH(QString, forma);
        QFETCH(bool, livros);
        QFETCH(bool, resumido);
        ApuracaoFixture f{Demo{}};
        // Set before the dialog is given its company, so that the boxes follow the form under
        // test.
        f.db().execute("UPDATE EMPRESA SET FORMA_ESCRITURACAO_SPED = :F WHERE CODIGO_EMPRESA = 1",
                       {{"F", forma.toStdString()}});
        // Built without a parent and without the closing tab, so its fields are free here; opened
        // from a computation, several of them are locked.
        TF_ExportacaoECD_90 g(f.db(), nullptr);
        QVERIFY(g.setEmpresa(1));
        g.show();
        QCOMPARE(g.DBLookupComboBox1->currentText(),
                 QString("( 01) Metalúrgica Serra do Cedro Ltda."));
        // The box holds one branch code per line.
        QCOMPARE(g.MemoFilial->toPlainText(), QString("0\n1\n2"));
        QVERIFY(g.MemoFilial->isEnabled());
        QCOMPARE(g.CB_IndicadorTipoECD->currentIndex(), 0);
        QVERIFY(!g.EdCodigoSCP->isEnabled());
        // isHidden asks about the field's own state; isVisible would also be false merely because
        // a window around it is not shown.
        QVERIFY(g.edtHash->isHidden());
        // The index runs one behind the box number: i = 9 is box 10 and follows `livros`, i = 10
        // is box 11 and follows `resumido`.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(g.CheckBox[i]->isEnabled(), i < 10 ? livros : resumido);
        // Boxes 11 and 12 exclude each other: ticking the second clears the first.
        if (resumido) {
            g.CheckBox[10]->click();
            g.CheckBox[11]->click();
            QVERIFY(!g.CheckBox[10]->isChecked());
            QVERIFY(g.CheckBox[11]->isChecked());
        }

        // The branch search appends the picked code.
        f.script.drive([](QDialog* d) {
            // The cast gives null for any other kind of dialog, so the next check also proves that
            // the right window opened.
            auto* p = qobject_cast<TF_PesquisaGlobal5*>(d);
            QVERIFY(p);
            QCOMPARE(p->Query->recordCount(), 3);  // <Matriz>, 1 and 2
            QVERIFY(p->Query->locate("Código", 2));
            // Closes the search, which lets the F3 key press below return.
            p->B_OK->click();
        });
        g.MemoFilial->setFocus();
        // F3 opens the search modally, so the handler above had to be in place first.
        QTest::keyClick(g.MemoFilial, Qt::Key_F3);
        // The picked code is added at the end even though 2 is already in the list: the search
        // does not drop duplicates.
        QCOMPARE(g.MemoFilial->toPlainText(), QString("0\n1\n2\n2"));

        // An affiliate lists only its links and cannot change them.
        QVERIFY(g.setEmpresa(hostdb::demo::kEmpresaColigada));
        // Qt sends this signal only when a user picks an entry, not when code changes the
        // selection; sending it by hand plays that choice.
        emit g.DBLookupComboBox1->activated(g.DBLookupComboBox1->currentIndex());
        QCOMPARE(g.MemoFilial->toPlainText(), QString("3"));
        QVERIFY(!g.MemoFilial->isEnabled());
        QVERIFY(!g.b_filial->isEnabled());
    }

    void dialogoEcdMostraAsRecusas_data() {
        QTest::addColumn<QString>("inicio");
        QTest::addColumn<QString>("filiais");
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("ordem") << "01/01/2022"
                               << "0"
                               << ""
                               << "É necessário preencher o campo Ordem!"
                               << "Edit2";
        // The empty line between the codes is passed over: the message names 99, the first code
        // that does not exist.
        QTest::newRow("filial") << "01/01/2022"
                                << "0\n\n99"
                                << "1"
                                << "Filial (99) não cadastrada para empresa informada!"
                                << "MemoFilial";
        // The start date alone decides here, since the test sets the same end date, 31/12/2022,
        // for each row. The empty last column means that the focus is not checked.
        QTest::newRow("periodo") << "01/01/2013"
                                 << "0"
                                 << "1"
                                 << "Período não permitido nesta versão. Para datas até "
                                    "31/12/2013 utilizar a versão anterior específica para o "
                                    "período!"
                                 << "";
    }
    void dialogoEcdMostraAsRecusas() {
        QFETCH(QString, inicio);
        QFETCH(QString, filiais);
        QFETCH(QString, ordem);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        QTemporaryDir dir;
        ApuracaoFixture f{Demo{}};
        TF_ExportacaoECD_90 g(f.db(), nullptr);
        // Shown before the fields are filled, because the refusals move the focus and a hidden
        // dialog could not take it.
        g.show();
        // Computation 1 of the demo is the closed one of 2022, so the fields of the row are what
        // brings the refusal.
        g.vIdApuracaoContabil = 1;
        g.cxDateEdit1->setText(inicio);
        g.cxDateEdit2->setText("31/12/2022");
        g.MemoFilial->setPlainText(filiais);
        g.Edit2->setText(ordem);
        g.EditCaminho->setText(dir.filePath("ECD.txt"));
        g.B_Visualiza->click();
        QCOMPARE(f.script.texts(), QStringList{mensagem});
        // focusWidget gives the field that holds the focus within this dialog, also when the
        // window is not the active one, as can happen on a test machine.
        if (!foco.isEmpty()) QCOMPARE(g.focusWidget()->objectName(), foco);
        QVERIFY(!QFile::exists(dir.filePath("ECD.txt")));
        // A refusal has to leave the dialog reporting that no file was generated, besides leaving
        // the disk untouched.
        QVERIFY(!g.arquivoGerado());
    }

    // From the closing tab to the stored file: the dialog gets the
    // computation's fields locked, the run shows the waiting window and
    // ignores a second press, the file is stored, the generation stamped, and
    // the stored copy exported byte for byte.
    void geracaoEcdCompletaArmazenaEAssina() {
        QTemporaryDir dir;
        const QString caminho = dir.filePath("ECD.txt");
        // An earlier file of the same name must not stop the run; the new one takes its place.
        escreve(caminho, "arquivo anterior\r\n");
        ApuracaoFixture f{Demo{}};
        // Filled in while the run is going on and checked after the windows have closed, where a
        // failure ends the test itself and not just a callback. If the callback never came, both
        // would keep values that fail.
        bool ocupado = false;
        QString espera;
        f.altera(1, [&] {
            auto* fe = f.detalhe().fechamento;
            QCOMPARE(fe->lblVersaoECD->text(), QString("9.00"));
            fe->edtCaminhoECD->setText(caminho);
            // Set before the generate button is pressed further down: that click opens the dialog
            // and returns only when it has closed.
            f.script.drive([&](QDialog* d) {
                auto* g = qobject_cast<TF_ExportacaoECD_90*>(d);
                QVERIFY(g);
                QCOMPARE(g->vIdApuracaoContabil, int64_t(1));
                QCOMPARE(g->empresa(), hostdb::demo::kEmpresaMatriz);
                QCOMPARE(g->cxDateEdit1->text(), QString("01/01/2022"));
                QCOMPARE(g->cxDateEdit2->text(), QString("31/12/2022"));
                QCOMPARE(g->EditCaminho->text(), caminho);
                // These fields are disabled outright, while the SCP code below is only read-only.
                const QList<QWidget*> travados = {g->EditCaminho,   g->SpeedButton2,
                                                  g->cxDateEdit1,   g->cxDateEdit2,
                                                  g->rdgFinalidade, g->CB_IndicadorTipoECD};
                for (QWidget* w : travados) QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
                QVERIFY(g->EdCodigoSCP->isReadOnly());
                QCOMPARE(g->finalidade(), 0);
                // The order has to be filled in by the user; left empty, the dialog refuses to
                // start.
                g->Edit2->setText("1");
                // A timer of zero fires as soon as events are processed, which happens inside the
                // run started by the click below. Placed after that click, the code would see only
                // the finished run. The press in here is the second one; had it started a run, the
                // success message would be counted twice at the end.
                QTimer::singleShot(0, g, [&, g] {
                    ocupado = g->BotaoClicado;
                    auto* m = f.detalhe().F_Mensagem;
                    espera = m->isVisible() ? m->lblMensagem2->text() : QString();
                    g->B_Visualiza->click();
                });
                g->B_Visualiza->click();
                QVERIFY(g->arquivoGerado());
            });
            fe->btnGerarECD->click();
            QVERIFY(!f.detalhe().F_Mensagem->isVisible());

            // The export reads the stored copy and not the file just written, so it gets a new
            // name to be compared with both.
            fe->edtCaminhoECD->setText(dir.filePath("copia.txt"));
            fe->btnExportarECD->click();
        });
        QVERIFY(ocupado);
        QCOMPARE(espera, QString("Gerando arquivo ECD..."));
        QCOMPARE(comecam(f.script.texts(), "Processamento Concluído!"), 1);
        // The success names the file and its size and offers its folder.
        const auto sucesso = std::find_if(
            f.script.messages().begin(), f.script.messages().end(),
            [](const auto& m) { return m.text.startsWith("Processamento Concluído!"); });
        // Taking the found message is allowed because the count above has already proved that
        // there is exactly one.
        QVERIFY(sucesso->text.contains("Arquivo: " + QDir::toNativeSeparators(caminho)));
        QVERIFY(sucesso->text.contains("Tamanho: "));
        QVERIFY(sucesso->text.endsWith("Deseja abrir a pasta do arquivo?"));
        QCOMPARE(sucesso->buttons, int(mbYesNo));
        // The export comes after the generation, so its message is the last.
        QCOMPARE(f.script.lastText(), QString("Arquivo Exportado com sucesso!"));

        const QByteArray arquivo = le(caminho);
        // The dates of the period stand in the header as day, month and year without separators:
        // 01/01/2022 becomes 01012022.
        QVERIFY(arquivo.startsWith("|0000|LECD|01012022|31122022|"));
        QVERIFY(arquivo.endsWith("\r\n"));
        QVERIFY(!arquivo.contains("QTD_LIN_"));
        QCOMPARE(bytes(f.campo(1, "ECD_ARQUIVO_GERADO")), arquivo);
        QCOMPARE(le(dir.filePath("copia.txt")), arquivo);
        // Only the final file is left next to it.
        QStringList arquivos = QDir(dir.path()).entryList(QDir::Files);
        // Sorts by character code, where capitals come before small letters: "ECD.txt" precedes
        // "copia.txt". The expected list depends on this order.
        arquivos.sort();
        QCOMPARE(arquivos, QStringList({"ECD.txt", "copia.txt"}));
        QCOMPARE(f.campo(1, "USUARIO_ECD").asString(), std::string(kUsuarioSessaoDemo));
        QCOMPARE(f.campo(1, "ULTIMA_DATA_GERACAO_ECD").asDate(), util::DataServidor(f.db()).date());
    }

    // A substitute book of an SCP: the purpose, type, SCP code and the hash of
    // the replaced book reach the dialog from the computation, locked.
    void dialogoEcdRecebeScpHashTipoEFinalidade() {
        const QString hash = "0123456789ABCDEF0123456789ABCDEF01234567";
        ApuracaoFixture f{Demo{}};
        // The name of a term is set along with the other fields because a substitute book without
        // one is refused before the dialog opens, as geracaoRecusada shows.
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET ECD_FINALIDADE_ESCRITURACAO = '1', ECF_ECD_TIPO = 1, "
            "ECF_ECD_COD_SCP = '98765432000198', ECD_HASH_ESCRITU_SUBSTITUIDA = :H, "
            "ECD_NOME_ARQUIVO_RTF = 'termo.rtf' WHERE ID_APURACAO_CONTABIL = 1",
            {{"H", hash.toStdString()}});
        // The checks on the dialog sit in a handler that would not run at all if the dialog failed
        // to open; this flag turns that case into a failure.
        bool visto = false;
        f.altera(1, [&] {
            auto* fe = f.detalhe().fechamento;
            fe->edtCaminhoECD->setText("/tmp/ECD.txt");
            f.script.drive([&](QDialog* d) {
                auto* g = qobject_cast<TF_ExportacaoECD_90*>(d);
                QVERIFY(g);
                visto = true;
                QCOMPARE(g->finalidade(), 1);
                QCOMPARE(g->CB_IndicadorTipoECD->currentIndex(), 1);
                QCOMPARE(g->EdCodigoSCP->text(), QString("98765432000198"));
                QCOMPARE(g->edtHash->text(), hash);
                QVERIFY(g->EdCodigoSCP->isReadOnly());
                QVERIFY(g->edtHash->isReadOnly());
                QVERIFY(!g->rdgFinalidade->isEnabled());
                QVERIFY(!g->CB_IndicadorTipoECD->isEnabled());
            });
            fe->btnGerarECD->click();
        });
        QVERIFY(visto);
        // The handler returns without starting a run, so passing the values to the dialog must not
        // by itself stamp the generation.
        QVERIFY(f.campo(1, "USUARIO_ECD").isNull());  // closed without generating
    }

    // A run that fails leaves the earlier file under the final name, stores
    // nothing and stamps nothing.
    void geracaoEcdQueFalha_data() {
        QTest::addColumn<QString>("forma");
        QTest::addColumn<bool>("pastaExiste");
        QTest::addColumn<QStringList>("mensagens");
        const QString erro =
            "Ocorreu um erro tentar gerar o arquivo ECD. Segue abaixo o erro "
            "retornado.\n";
        // The folder is missing, so a single message is enough. Only its beginning is given,
        // because the tests compare beginnings.
        QTest::newRow("caminho impossível") << "G" << false << QStringList{"A pasta do arquivo"};
        // Book form R needs at least one nature box ticked, and the handler ticks none. The
        // refusal appears twice: alone, then again behind the general error text.
        QTest::newRow("natureza faltando")
            << "R" << true
            << QStringList{"É necessário selecionar a Natureza do Livro!",
                           erro + "É necessário selecionar a Natureza do Livro!"};
    }
    void geracaoEcdQueFalha() {
        QFETCH(QString, forma);
        QFETCH(bool, pastaExiste);
        QFETCH(QStringList, mensagens);
        QTemporaryDir dir;
        // The subfolder "nao-existe" is not created, so no file can be made there.
        const QString caminho =
            pastaExiste ? dir.filePath("ECD.txt") : dir.filePath("nao-existe/ECD.txt");
        if (pastaExiste) escreve(caminho, "arquivo anterior\r\n");
        ApuracaoFixture f{Demo{}};
        // Written before the window opens, since the dialog takes the book form from the company.
        f.db().execute("UPDATE EMPRESA SET FORMA_ESCRITURACAO_SPED = :F WHERE CODIGO_EMPRESA = 1",
                       {{"F", forma.toStdString()}});
        f.altera(1, [&] {
            auto* fe = f.detalhe().fechamento;
            fe->edtCaminhoECD->setText(caminho);
            f.script.drive([&](QDialog* d) {
                auto* g = static_cast<TF_ExportacaoECD_90*>(d);
                g->Edit2->setText("1");
                // Returns when the failed run is over, so the next check sees the dialog as the
                // user finds it afterwards.
                g->B_Visualiza->click();
                QVERIFY(g->isVisible());  // the dialog stays for another try
            });
            fe->btnGerarECD->click();
            QVERIFY(!f.detalhe().F_Mensagem->isVisible());
        });
        // Also protects the loop below: with a different number of messages the test ends here,
        // before a missing entry is read.
        QCOMPARE(f.script.texts().size(), mensagens.size());
        for (int i = 0; i < mensagens.size(); ++i)
            QVERIFY2(f.script.texts()[i].startsWith(mensagens[i]), qPrintable(f.script.texts()[i]));
        // Only the row with an existing folder could have an earlier file to keep.
        if (pastaExiste) QCOMPARE(le(caminho), QByteArray("arquivo anterior\r\n"));
        QVERIFY(f.campo(1, "ECD_ARQUIVO_GERADO").isNull());
        QVERIFY(f.campo(1, "USUARIO_ECD").isNull());
        QVERIFY(f.campo(1, "ULTIMA_DATA_GERACAO_ECD").isNull());
    }

    // Each press gets a new generator: the second file equals the first.
    // While a run lasts the window shows the waiting window and takes no
    // second run, no save and no closing.
    void duasGeracoesEcfSeguidas() {
        QTemporaryDir dir;
        ApuracaoFixture f{Demo{}};
        // Computation 2 is open in the demo, and an open one is refused for the ECF.
        fecha2023(f);
        QByteArray primeiro;
        QString espera;
        bool travada = false;
        f.altera(2, [&] {
            auto& d = f.detalhe();
            auto* fe = d.fechamento;
            QCOMPARE(fe->lblVersaoECF->text(), QString("0010"));
            fe->edtCaminhoECF->setText(dir.filePath("ECF.txt"));
            // Fires during the first run, as its events are processed. In here the user's possible
            // interruptions are tried: a second press and closing the window. The state of the
            // save button is recorded first.
            QTimer::singleShot(0, &d, [&] {
                espera = d.F_Mensagem->isVisible() ? d.F_Mensagem->lblMensagem2->text() : "";
                travada = !d.B_Grava->isEnabled();
                fe->btnGerarECF->click();
                d.close();
            });
            fe->btnGerarECF->click();
            // The window is still open, so the close request made during the run was ignored, and
            // saving is possible again.
            QVERIFY(d.isVisible());
            QVERIFY(d.B_Grava->isEnabled());
            // Read now, because the next press writes to the same path.
            primeiro = le(dir.filePath("ECF.txt"));
            // Unlike the press inside the timer, this one comes after the run has ended and must
            // really generate.
            fe->btnGerarECF->click();
            QVERIFY(!f.detalhe().F_Mensagem->isVisible());
            fe->edtCaminhoECF->setText(dir.filePath("copia.txt"));
            fe->btnExportarECF->click();
        });
        QCOMPARE(espera, QString("Gerando arquivo ECF..."));
        QVERIFY(travada);
        // Two successes for three presses: the one made during the first run started nothing. A
        // count of 3 would mean that it was queued or run as well.
        QCOMPARE(comecam(f.script.texts(), sped::ecf::kEcfSucesso), 2);
        QVERIFY(primeiro.startsWith("|0000|LECF|0010|"));
        // Compares the second run's file with the first: nothing in it may depend on the time of
        // the run or on what the first one left behind.
        QCOMPARE(le(dir.filePath("ECF.txt")), primeiro);
        QCOMPARE(bytes(f.campo(2, "ECF_ARQUIVO_GERADO")), primeiro);
        QCOMPARE(le(dir.filePath("copia.txt")), primeiro);
        QCOMPARE(f.campo(2, "USUARIO_ECF").asString(), std::string(kUsuarioSessaoDemo));
        QCOMPARE(f.campo(2, "ULTIMA_DATA_GERACAO_ECF").asDate(), util::DataServidor(f.db()).date());
    }

    // A failed ECF run reports the error and stores and stamps nothing; the
    // earlier file stays and what was written is kept under a name that says
    // so (a path that cannot be created leaves nothing).
    void geracaoEcfQueFalhaNaoAssina_data() {
        QTest::addColumn<bool>("pastaExiste");
        QTest::newRow("caminho impossível") << false;
        QTest::newRow("falha no meio") << true;
    }
    void geracaoEcfQueFalhaNaoAssina() {
        QFETCH(bool, pastaExiste);
        QTemporaryDir dir;
        ApuracaoFixture f{Demo{}};
        fecha2023(f);
        // As in the ECD test, the missing subfolder makes it impossible to create the file, while
        // the other row fails with the file already begun.
        const QString caminho =
            pastaExiste ? dir.filePath("ECF.txt") : dir.filePath("nao-existe/ECF.txt");
        if (pastaExiste) escreve(caminho, "arquivo anterior\r\n");
        f.altera(2, [&] {
            auto* fe = f.detalhe().fechamento;
            fe->edtCaminhoECF->setText(caminho);
            // Block Y, near the end of the file, cannot read its partners
            // (gone after the window listed them).
            if (pastaExiste) f.db().execute("DROP TABLE APURACAO_CONTABIL_SOCIOS");
            fe->btnGerarECF->click();
            QVERIFY(!f.detalhe().F_Mensagem->isVisible());
            // Saving is locked while a run lasts; a failure has to unlock it just as success does.
            QVERIFY(f.detalhe().B_Grava->isEnabled());
        });
        // A failure midway gives two messages, the first about the incomplete file. A path that
        // cannot be created gives only one, since there is nothing to keep.
        QCOMPARE(f.script.texts().size(), pastaExiste ? 2 : 1);
        QCOMPARE(comecam(f.script.texts(), sped::ecf::kEcfSucesso), 0);
        QVERIFY(f.campo(2, "USUARIO_ECF").isNull());
        QVERIFY(f.campo(2, "ULTIMA_DATA_GERACAO_ECF").isNull());
        QVERIFY(f.campo(2, "ECF_ARQUIVO_GERADO").isNull());
        if (pastaExiste) {
            // The run does not write straight to the final name, so the earlier file survives a
            // failure near the end.
            QCOMPARE(le(caminho), QByteArray("arquivo anterior\r\n"));
            QCOMPARE(f.script.texts()[0],
                     "O arquivo incompleto foi mantido em " + caminho + ".incompleto");
            // The suffix goes after the whole name, ECF.txt.incompleto, and the header proves that
            // real output was kept there.
            QVERIFY(le(caminho + ".incompleto").startsWith("|0000|LECF|"));
        }
    }

    // "Cancelar" in the waiting window stops the ECD run: the last file, the
    // stored copy and the stamp of the last generation stay as they were.
    void geracaoEcdCanceladaNaoMexeEmNada() {
        QTemporaryDir dir;
        const QString caminho = dir.filePath("ECD.txt");
        escreve(caminho, "arquivo anterior\r\n");
        ApuracaoFixture f{Demo{}};
        // A short stand-alone content that no real generation would produce, so the stored copy
        // can be recognised afterwards.
        const std::string guardado = "|0000|";
        size_t lido = 0;
        hostdb::storeFile(f.db(), 1, hostdb::StoredFileKind::Ecd,
                          [&](unsigned char* buf, size_t cap) {
                              // Hands over the content in pieces of at most `cap` bytes and
                              // returns 0 when nothing is left. With cap 4 the six bytes go as 4,
                              // then 2, then 0; with a larger cap as 6, then 0.
                              size_t n = std::min(cap, guardado.size() - lido);
                              std::copy_n(guardado.data() + lido, n, buf);
                              lido += n;
                              return n;
                          });
        // User and date differ from what a generation in this session would stamp, so a stamp
        // written despite the cancelling would show.
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET USUARIO_ECD = 'ANTIGO', ULTIMA_DATA_GERACAO_ECD = :D "
            "WHERE ID_APURACAO_CONTABIL = 1",
            {{"D", Date(2023, 1, 10)}});
        bool acima = false, comBarra = false;
        f.altera(1, [&] {
            auto* fe = f.detalhe().fechamento;
            fe->edtCaminhoECD->setText(caminho);
            f.script.drive([&](QDialog* d) {
                auto* g = static_cast<TF_ExportacaoECD_90*>(d);
                g->Edit2->setText("1");
                auto* m = f.detalhe().F_Mensagem;
                // Has to be set before the click that starts the run; it then fires while the run
                // processes its events, the only time the cancel button is on screen.
                QTimer::singleShot(0, g, [&, g, m] {
                    // Over the dialog that started the run, so it is seen and clickable.
                    acima = m->isVisible() && m->parentWidget() == g;
                    comBarra = m->pbProgresso->isVisible();
                    m->btnCancelar->click();
                });
                // Returns once the run has stopped, so the checks below see the state after the
                // cancelling.
                g->B_Visualiza->click();
                QVERIFY(!g->arquivoGerado());
                QVERIFY(!m->isVisible());
                QVERIFY(g->isVisible());  // another try stays possible
            });
            fe->btnGerarECD->click();
            // During the run the waiting window belongs to the dialog. It must be handed back
            // before the dialog goes, because Qt destroys a window's children along with it and
            // later runs need this one.
            QVERIFY(f.detalhe().F_Mensagem->parentWidget() == &f.detalhe());
        });
        QVERIFY(acima);
        QVERIFY(comBarra);
        // Cancelling gives this one message and no error text.
        QCOMPARE(f.script.texts(),
                 QStringList({"Geração do arquivo ECD cancelada. O último arquivo gerado e a cópia "
                              "gravada na apuração não foram alterados."}));
        QCOMPARE(le(caminho), QByteArray("arquivo anterior\r\n"));
        // The stored copy is still the six bytes put there above.
        QCOMPARE(bytes(f.campo(1, "ECD_ARQUIVO_GERADO")), QByteArray("|0000|"));
        QCOMPARE(f.campo(1, "USUARIO_ECD").asString(), std::string("ANTIGO"));
        QCOMPARE(f.campo(1, "ULTIMA_DATA_GERACAO_ECD").asDate(), Date(2023, 1, 10));
    }
};

// Constructed before main starts, which is how the test class gets known to the runner without
// being listed anywhere else.
static RegisterTest<ArquivosApuracaoTest> registro;
#include "ArquivosApuracao_test.moc"
