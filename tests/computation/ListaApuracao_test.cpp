/*
 * Exercises the window that lists accounting computations and its detail window, checking what
 * they show and what reaches APURACAO_CONTABIL. Each test body builds its own ApuracaoFixture,
 * usually inserts rows with fixed keys through f.apuracao, and edits inside the callback passed to
 * f.novo or f.altera. In there, f.lista().MainTable is the record being edited and f.detalhe() the
 * window whose B_Grava saves it. Dialogs are handled by f.script, so an answer or a drive callback
 * must be queued before the click that opens the dialog. The closing checks are the exception:
 * they call computation::verificaFechamento directly on a dataset.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "ApuracaoFixture.h"
#include "computation/ApuracaoRegras.h"
#include "computation/TF_ApuracaoContabil.h"
#include "framework/Dialogs.h"
#include "framework/ImprimeListagem.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_Preview.h"
#include "support/TestRegistry.h"

using hostdb::Date;
using hostdb::Value;
using namespace framework;

// The computation record as the list window keeps it: new values and the copy
// from the latest computation, the save rule, the delete refusal.
class ListaApuracaoTest : public QObject {
    Q_OBJECT
  private slots:
    // With no computation stored there is nothing to copy, so the values seen here are the plain
    // defaults of a new record. The checks run inside the callback because the record exists only
    // while it is being inserted; t.cancel() then drops it. By default a failed QCOMPARE returns
    // from the lambda only, so code after f.novo still runs.
    void novaApuracaoSemAnterioresTemSoOsValoresNovos() {
        ApuracaoFixture f;
        f.novo([&] {
            auto& t = f.lista().MainTable;
            // Zero stands for no earlier computation; the next test expects the key of the source
            // row here.
            QCOMPARE(f.lista().v_ultima_apuracao, 0.0);
            QCOMPARE(t.value("CODIGO_EMPRESA").asInt(), 1);
            QCOMPARE(t.value("USUARIO_CRIACAO").asString(), std::string("CONTADOR"));
            QCOMPARE(t.value("ECF_CONTADOR_COD_QUALIF").asInt(), 900);
            QCOMPARE(t.value("ECF_FORMA_APURACAO").asString(), std::string("A"));
            QCOMPARE(t.value("IND_REPETRO_TEMPORARIO").asString(), std::string("N"));
            QVERIFY(t.value("ECF_CONTADOR_CRC").isNull());
            t.cancel();
        });
    }

    void novaApuracaoCopiaAUltimaPorDataInicialNaoPelaChave() {
        ApuracaoFixture f;
        // The highest key is not the latest period.
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ECF_FORMA_APURACAO", "T"},
                    {"ECF_CONTADOR_CRC", "SP-123"},
                    {"ECF_IND_LUC_EXP", "S"},
                    {"ECF_IND_OP_EXT", "S"},
                    {"ECF_PROCURADOR_COD_QUALIF", Value()},
                    {"ECF_CONTADOR_NOME", "FULANO"}});
        // Key order and date order are opposed on purpose: 102 is the higher key but starts in
        // 2022, while 101 starts in 2023. A copy by key would bring form A and SP-999, so T and
        // SP-123 below can only come from 101.
        f.apuracao(102, Date(2022, 1, 1), Date(2022, 12, 31),
                   {{"ECF_FORMA_APURACAO", "A"}, {"ECF_CONTADOR_CRC", "SP-999"}});
        f.novo([&] {
            auto& t = f.lista().MainTable;
            QCOMPARE(f.lista().v_ultima_apuracao, 101.0);
            QCOMPARE(t.value("ECF_FORMA_APURACAO").asString(), std::string("T"));
            QCOMPARE(t.value("ECF_CONTADOR_CRC").asString(), std::string("SP-123"));
            QCOMPARE(t.value("ECF_IND_OP_EXT").asString(), std::string("S"));
            // Not carried over: the profit-exploration flag and the signer's name;
            // a null attorney qualification keeps the new value.
            QCOMPARE(t.value("ECF_IND_LUC_EXP").asString(), std::string("N"));
            QVERIFY(t.value("ECF_CONTADOR_NOME").isNull());
            QCOMPARE(t.value("ECF_PROCURADOR_COD_QUALIF").asInt(), 309);
            // The key must not travel with the copied values, or the new record would claim the
            // identity of its source.
            QVERIFY(t.value("ID_APURACAO_CONTABIL").asInt() != 101);
            t.cancel();
        });
    }

    // Every row is applied to a computation that starts on 15/03/2023. Dates are dd/mm/yyyy text,
    // and an empty dataSituacao means that no date is entered.
    void dataFinalDaApuracaoAbertaAoGravar_data() {
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QString>("dataSituacao");
        QTest::addColumn<QString>("dataFinal");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("sem situação especial") << 0 << ""
                                               << "31/12/2023" << false;
        QTest::newRow("situação 9: um dia antes") << 9 << "30/06/2023"
                                                  << "29/06/2023" << false;
        QTest::newRow("outra situação: a própria data") << 3 << "30/06/2023"
                                                        << "30/06/2023" << false;
        // 01/01/2023 lies before the start of 15/03/2023, so the date is not used: the warning
        // appears and the end date falls back to the end of the year, as if there were no special
        // situation.
        QTest::newRow("data especial antes do início") << 3 << "01/01/2023"
                                                       << "31/12/2023" << true;
    }
    void dataFinalDaApuracaoAbertaAoGravar() {
        QFETCH(int, situacao);
        QFETCH(QString, dataSituacao);
        QFETCH(QString, dataFinal);
        QFETCH(bool, aviso);
        ApuracaoFixture f;
        // The end date is stored equal to the start, a value that no data row expects, so the date
        // checked after saving must have been worked out by the save.
        f.apuracao(101, Date(2023, 3, 15), Date(2023, 3, 15));
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            t.setValue("ECF_SIT_ESPECIAL", situacao);
            if (!dataSituacao.isEmpty())
                t.setValue("ECD_DATA_SIT_ESP", Date::parseDmy(dataSituacao.toStdString()));
            f.detalhe().B_Grava->click();
        });
        QCOMPARE(QString::fromStdString(f.campo(101, "DATA_FINAL").asDate().toDmy()), dataFinal);
        // Comparing with the flag also proves that the warning stays away in the other rows. It
        // does not block the save: in the last row DATA_FINAL is still written.
        QCOMPARE(f.script.texts().contains(
                     "Data Situação Especial precisa ser maior que Data Inicial! Por favor, "
                     "verifique!"),
                 aviso);
    }

    // The same data is refused or accepted depending only on whether the computation is closed.
    // ECF_FORMA_APURACAO is left to the fixture, whose default has to be annual for the expected
    // message to apply.
    void fechadaAnualSemEstimativaRecusadaAbertaGrava() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 1, 1),
                   {{"ECF_MES_BAL_RED", Value()},
                    {"DATA_FECHAMENTO", Date(2024, 2, 1)},
                    {"USUARIO_FECHAMENTO", "CONTADOR"}});
        f.altera(101, [&] {
            auto& t = f.lista().MainTable;
            t.setValue("ECF_ECD_COD_SCP", "X");
            f.detalhe().B_Grava->click();
            // Refused: still open for editing with the user's value.
            QCOMPARE(t.state(), hostdb::DatasetState::Edit);
            QCOMPARE(t.value("ECF_ECD_COD_SCP").asString(), std::string("X"));
            t.cancel();
        });
        QCOMPARE(f.script.messages().front().text,
                 QString("Se Forma de Apuração igual \"Anual\" a forma de apuração da estivativa "
                         "mensal deve ser informada!"));
        QCOMPARE(f.script.messages().front().caption, QString("Apuração Contábil"));
        // Null in the table shows that the refused edit never reached the database, although the
        // window still held "X".
        QVERIFY(f.campo(101, "ECF_ECD_COD_SCP").isNull());

        // The same computation while open saves (and gets its end date).
        f.db().execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = NULL, "
            "USUARIO_FECHAMENTO = NULL WHERE ID_APURACAO_CONTABIL = 101");
        // Drops the messages recorded so far; otherwise the refusal above would make the empty()
        // check below fail.
        f.script.clear();
        f.altera(101, [&] { f.detalhe().B_Grava->click(); });
        QVERIFY(f.script.messages().empty());
        // The row was inserted ending on 01/01/2023, the same day it starts, so 31/12/2023 comes
        // from saving it while open.
        QCOMPARE(f.campo(101, "DATA_FINAL").asDate(), Date(2023, 12, 31));
    }

    void crcDoAssinanteSoFicaParaContador_data() {
        QTest::addColumn<int>("qualificacao");
        QTest::addColumn<bool>("mantem");
        QTest::newRow("203") << 203 << false;
        QTest::newRow("900") << 900 << true;
        QTest::newRow("910") << 910 << true;
    }
    // No field is changed before the save, so saving alone applies the rule. The three CRC fields
    // go together: with 203 all become null, with 900 or 910 all stay.
    void crcDoAssinanteSoFicaParaContador() {
        QFETCH(int, qualificacao);
        QFETCH(bool, mantem);
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ECF_CONTADOR_COD_QUALIF", qualificacao},
                    {"ECF_CONTADOR_CRC", "1SP000001"},
                    {"ECF_CONTADOR_CRC_UF", "SP"},
                    {"ECF_CONTADOR_CRC_DATA", Date(2025, 1, 1)}});
        f.altera(101, [&] { f.detalhe().B_Grava->click(); });
        for (const char* c : {"ECF_CONTADOR_CRC", "ECF_CONTADOR_CRC_UF", "ECF_CONTADOR_CRC_DATA"})
            QCOMPARE(f.campo(101, c).isNull(), !mantem);
    }

    // The stored qualification is 203, which would clear the CRC fields. The chosen list row has
    // to reach ECF_CONTADOR_COD_QUALIF before the CRC rule runs; in the opposite order the rule
    // would still see 203 and wipe the CRC that now belongs to a 900.
    void qualificacaoEscolhidaValeJaNoMesmoSalvamento() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31),
                   {{"ECF_CONTADOR_COD_QUALIF", 203},
                    {"ECF_CONTADOR_CRC", "1SP000001"},
                    {"ECF_CONTADOR_CRC_UF", "SP"},
                    {"ECF_CONTADOR_CRC_DATA", Date(2025, 1, 1)}});
        f.altera(101, [&] {
            // The accountant's row of the qualification list (its id is its code).
            f.lista().MainTable.setValue("ID_ECF_COD_QUALIFICACAO", 900);
            f.detalhe().B_Grava->click();
        });
        QCOMPARE(f.campo(101, "ECF_CONTADOR_COD_QUALIF").asInt(), 900);
        QCOMPARE(f.campo(101, "ECF_CONTADOR_CRC").asString(), std::string("1SP000001"));
    }

    // Each row overrides only the fields needed to trip one check, which works because the
    // fixture's defaults pass them all, as the first row proves. The expected text is just the
    // beginning of the message and has to include its "\r" line breaks.
    void verificacoesDeFechamentoNaOrdem_data() {
        QTest::addColumn<QString>("campos");  // COLUMN=value;... (value "" is null)
        QTest::addColumn<QString>("inicio");  // start of the expected message; "" none
        QTest::newRow("tudo certo") << ""
                                    << "";
        QTest::newRow("trimestral com estimativa") << "ECF_FORMA_APURACAO=T"
                                                   << "Se Forma de Apuração igual \"Trimestral\"";
        QTest::newRow("anual presumido fora do período")
            << "ECF_FORMA_TRIB_PER=P"
            << "Se Forma de Apuração igual \"Anual\"\rForma de Tributação no Período diferente";
        QTest::newRow("anual real estimativa inválida")
            << "ECF_MES_BAL_RED=X"
            << "Se Forma de Apuração igual \"Anual\"\rForma de Tributação no Período igual";
        QTest::newRow("nenhum responsável legal")
            << "ECF_CONTADOR_RESP_LEGAL=N"
            << "Um dos assinantes deve ser o Responsável Legal";
        QTest::newRow("contador sem CRC") << "ECF_CONTADOR_COD_QUALIF=900"
                                          << "O assinante da escrituração que estiver";
        // ECD_FINALIDADE_ESCRITURACAO=1 brings in the checks on whoever signs the verification
        // term. The three rows give that signer no qualification, then 910, which demands a CRC,
        // then 920, which passes without one.
        QTest::newRow("substituta sem qualificação do termo")
            << "ECD_FINALIDADE_ESCRITURACAO=1"
            << "A qualificação do responsável pelo termo";
        QTest::newRow("substituta, termo contador sem CRC")
            << "ECD_FINALIDADE_ESCRITURACAO=1;ECD_RESP_TERMO_COD_QUALIF=910"
            << "O responsável pelo termo de verificação";
        QTest::newRow("substituta, termo 920") << "ECD_FINALIDADE_ESCRITURACAO=1;"
                                                  "ECD_RESP_TERMO_COD_QUALIF=920"
                                               << "";
    }
    void verificacoesDeFechamentoNaOrdem() {
        QFETCH(QString, campos);
        QFETCH(QString, inicio);
        ApuracaoFixture f;
        ApuracaoFixture::Campos c;
        for (const QString& par : campos.split(';', Qt::SkipEmptyParts)) {
            QString valor = par.section('=', 1);
            // For "ECF_FORMA_TRIB_PER=P" the name is the part before the first "=" and the value
            // everything after it. Values are passed as text even for numeric codes such as 900.
            // An empty campos yields no pairs, so the defaults stay as they are.
            c[par.section('=', 0, 0).toStdString()] =
                valor.isEmpty() ? Value() : Value(valor.toStdString());
        }
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31), c);
        // No WHERE is needed: the row just inserted is the only one, and the opened dataset stands
        // on it.
        hostdb::Dataset d(f.db(), "SELECT * FROM APURACAO_CONTABIL");
        d.open();
        auto falha = computation::verificaFechamento(d);
        // Presence is compared first because startsWith("") is true for any text, so an unexpected
        // failure would otherwise slip through the rows that expect none.
        QCOMPARE(falha.has_value(), !inicio.isEmpty());
        if (falha) QVERIFY2(falha->mensagem.startsWith(inicio), qPrintable(falha->mensagem));
    }

    // The refusal comes after the confirmation: the user answers yes and only then learns that the
    // computation is closed. The open computation, deleted the same way, shows that the closing
    // date makes the difference.
    void excluirApuracaoFechadaRecusadoAbertaExcluida() {
        ApuracaoFixture f;
        f.apuracao(101, Date(2022, 1, 1), Date(2022, 12, 31),
                   {{"DATA_FECHAMENTO", Date(2023, 2, 1)}, {"USUARIO_FECHAMENTO", "CONTADOR"}});
        f.apuracao(102, Date(2023, 1, 1), Date(2023, 12, 31));
        auto& l = f.lista();
        l.MainTable.locate("ID_APURACAO_CONTABIL", 101);
        f.script.answer(mrYes);
        l.B_Exclui->click();
        QCOMPARE(f.script.texts(),
                 QStringList({"Deseja excluir registro?",
                              "Não é possível excluir o período de apuração contábil pois o "
                              "mesmo se encontra fechado!"}));
        QCOMPARE(f.script.messages().back().type, MsgType::Information);
        QCOMPARE(
            f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :id",
                       101),
            1);
        // The refused row must also stay in the list, not just in the table.
        QCOMPARE(l.MainTable.recordCount(), 2);

        l.MainTable.locate("ID_APURACAO_CONTABIL", 102);
        // The first answer was used up by the refused attempt, so the second question needs its
        // own.
        f.script.answer(mrYes);
        l.B_Exclui->click();
        QCOMPARE(
            f.contagem("SELECT COUNT(*) FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :id",
                       102),
            0);
    }

    void erroDoBancoAoGravarMantemOsValoresEmEdicao() {
        ApuracaoFixture f;
        f.novo([&] {
            auto& t = f.lista().MainTable;
            t.setValue("ECF_ECD_COD_SCP", "SCP1");
            // No start date: the database refuses the row.
            f.detalhe().B_Grava->click();
            // Either state will do; what matters is that the failed save neither posted nor
            // discarded the record, so the user can correct it and try again.
            QVERIFY(t.state() == hostdb::DatasetState::Edit ||
                    t.state() == hostdb::DatasetState::Insert);
            QCOMPARE(t.value("ECF_ECD_COD_SCP").asString(), std::string("SCP1"));
            QCOMPARE(f.script.messages().back().type, MsgType::Error);
            t.cancel();
        });
        QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM APURACAO_CONTABIL").asInt(), 0);
    }

    // Company 3 is a branch of 2 through FILIAL and is made the current company. The list must
    // open on its head office, 2, and offer only companies that are not branches.
    void abreNaMatrizDaEmpresaAtualSemListarFiliais() {
        ApuracaoFixture f;
        auto& db = f.db();
        db.execute(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA, CGC) "
            "VALUES (2, 'MATRIZ DOIS', 'J', '11444777000161')");
        db.execute(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, TIPO_PESSOA, CGC) "
            "VALUES (3, 'FILIAL DA DOIS', 'J', '11444777000242')");
        db.execute(
            "INSERT INTO FILIAL (ID_FILIAL, CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL, "
            "CODIGO_FILIAL, COLIGADA) VALUES (1, 2, 3, 1, 0)");
        // The branch gets access as well, so its absence from the combo box cannot be put down to
        // lacking rights.
        for (int e : {2, 3})
            db.execute(
                "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES "
                "('CONTADOR', :e)",
                {{"e", e}});
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        f.apuracao(201, Date(2023, 1, 1), Date(2023, 12, 31), {{"CODIGO_EMPRESA", 2}});
        // Done before the list is first used in this test, since the company it opens on is what
        // is being checked.
        hostdb::routines::PkgKalvo::SET_EMPRESA(db, 3);

        auto& l = f.lista();
        QStringList empresas;
        for (int i = 0; i < l.DBLookupComboBoxEmpresa->count(); ++i)
            empresas << l.DBLookupComboBoxEmpresa->itemText(i);
        QCOMPARE(empresas, QStringList({"(01) EMPRESA TESTE", "(02) MATRIZ DOIS"}));
        QCOMPARE(l.DBLookupComboBoxEmpresa->currentText(), QString("(02) MATRIZ DOIS"));
        QCOMPARE(l.MainTable.recordCount(), 1);
        QCOMPARE(l.MainTable.value("ID_APURACAO_CONTABIL").asInt(), 201);
        // The stored digits 11444777000161 are shown punctuated, followed by a separator with
        // nothing after it.
        QCOMPARE(QString::fromStdString(l.Q_Empresa.value("cgc").asString()),
                 QString("11.444.777/0001-61 / "));

        // Choosing the other company lists its computations.
        l.DBLookupComboBoxEmpresa->setCurrentIndex(0);
        // Qt emits activated only when the user picks an item, not on setCurrentIndex, so the
        // signal is sent by hand.
        emit l.DBLookupComboBoxEmpresa->activated(0);
        QCOMPARE(l.MainTable.value("ID_APURACAO_CONTABIL").asInt(), 101);
    }

    // The filter narrows the list by any of its columns (on both databases)
    // and the print button previews what the list shows.
    void filtroEListagemDaLista() {
        framework::instalaFiltroGlobal();
        framework::instalaImprimeListagem();
        ApuracaoFixture f;
        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        f.apuracao(102, Date(2024, 1, 1), Date(2024, 12, 31));
        auto& l = f.lista();
        QVERIFY(!l.B_Filtro->isHidden() && !l.B_Print->isHidden());
        QCOMPARE(l.MainTable.recordCount(), 2);
        // The click on B_Filtro opens a modal dialog, so the steps to perform in it are registered
        // beforehand. The criterion asks for DATA_INICIAL greater than 31/12/2023: 101 starts on
        // 01/01/2023 and drops out, 102 starts on 01/01/2024 and stays.
        f.script.drive([](QDialog* w) {
            auto* d = qobject_cast<framework::TF_FiltroGlobal2*>(w);
            QVERIFY(d);
            d->B_NavInsere->click();
            d->Q_Criterio().setValue("campo", "DATA_INICIAL");
            d->Q_Criterio().setValue("operador", "MAIOR");
            d->Q_Criterio().setValue("valor1", "31/12/2023");
            d->B_OK->click();
        });
        l.B_Filtro->click();
        QCOMPARE(l.MainTable.recordCount(), 1);
        QCOMPARE(l.MainTable.value("ID_APURACAO_CONTABIL").asInt(), 102);
        f.script.drive([&](QDialog* w) {
            auto* p = qobject_cast<framework::TF_Preview*>(w);
            QVERIFY(p);
            QCOMPARE(p->totalPaginas(), 1);
            p->B_Sair->click();
        });
        l.B_Print->click();
        // One run for the filter and one for the preview, which proves that both dialogs really
        // opened.
        QCOMPARE(f.script.modalRuns().size(), size_t(2));
        // These hooks are global rather than part of the fixture, so they are reset to keep them
        // from reaching tests that run later in the same process.
        framework::setFiltroGlobalFactory(nullptr);
        framework::TF_EntryGrid5::setImprimeListagem(nullptr);
    }

    // With an empty list the button does nothing at all: it neither asks for a file name nor shows
    // a message.
    void exportarSoComLinhas() {
        ApuracaoFixture f;
        f.lista().btnExportaExcel->click();
        QVERIFY(f.script.fileDialogTitles().isEmpty());
        QVERIFY(f.script.messages().empty());

        f.apuracao(101, Date(2023, 1, 1), Date(2023, 12, 31));
        // The row went straight into the database after the list was already in use, so the list
        // has to search again before there is a line to export.
        f.lista().B_Localiza->click();
        // The process id keeps test runs at the same time from sharing a file. Any leftover is
        // removed first, so that finding the file later proves this export wrote it.
        QString arquivo = QDir::temp().filePath(
            QString("apuracoes_%1.xlsx").arg(QCoreApplication::applicationPid()));
        QFile::remove(arquivo);
        f.script.answerFile(arquivo);
        f.lista().btnExportaExcel->click();
        QVERIFY(QFile::exists(arquivo));
        QCOMPARE(f.script.lastText(), QString("Exportação do grid concluída."));
        QFile::remove(arquivo);
    }
};

// Constructing this object registers the class with the test runner; nothing else refers to it.
// Being static, its name can be repeated in other test files without clashing.
static RegisterTest<ListaApuracaoTest> registro;
#include "ListaApuracao_test.moc"
