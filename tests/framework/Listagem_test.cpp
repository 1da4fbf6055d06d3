/*
 * Tests the printed listing from grid to paper: placing columns on the page, filling rows from a
 * grid, writing a PDF, previewing it and exporting it, plus the number edit the preview uses for
 * its page number. The database tests fill ItensDb, show an ItemLista over it and let TF_Listagem5
 * copy the visible columns and rows. PDFs are checked by reading them back with external tools, so
 * those checks depend on the tools being installed. Windows opened on the way are driven by a
 * DialogScript.
 */
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "framework/DBGrid.h"
#include "framework/DialogScript.h"
#include "framework/ExportaRelatorio.h"
#include "framework/ImprimeListagem.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_Listagem5.h"
#include "framework/TF_Preview.h"
#include "framework/TF_RelatorioExportar.h"
#include "framework/TNumEdit.h"
#include "framework/UserRights.h"
#include "hostdb/TestDb.h"
#include "support/TestRegistry.h"

using namespace framework;

namespace {

// A list of n numbered items with a long description.
struct ItensDb {
    // The temporary file and the server database are declared before the connection, so they
    // outlive it when the members are destroyed in reverse order.
    TempDbFile file;
    std::unique_ptr<TempPgDatabase> pg;
    std::unique_ptr<hostdb::Connection> conn = openTestConnection(file, pg);
    hostdb::Connection& db = *conn;
    explicit ItensDb(int n) {
        db.executeScript(
            "CREATE TABLE ITEM (CODIGO INTEGER PRIMARY KEY, DESCRICAO VARCHAR(60), "
            "VALOR NUMERIC(15,2), DATA DATE)");
        hostdb::Transaction t(db);
        // Values follow from i so that tests can predict them: item 1 has 1.5 and 2 January 2024.
        // The remainder keeps the day between 1 and 28, so item 28 falls on the 1st and no date is
        // invalid.
        for (int i = 1; i <= n; ++i)
            db.execute("INSERT INTO ITEM VALUES (:c, :d, :v, :dt)",
                       {{"c", i},
                        {"d", "Item número " + std::to_string(i)},
                        {"v", i * 1.5},
                        {"dt", hostdb::Date(2024, 1, 1 + i % 28)}});
        t.commit();
    }
};

class ItemLista : public TF_EntryGrid5 {
  public:
    explicit ItemLista(hostdb::Connection& db) : TF_EntryGrid5(db) {
        setObjectName("F_ItemLista");
        setWindowTitle("Itens");
        // The marker comments belong to the statement: sorting and filtering find their place by
        // them, so they must stay on lines of their own and in this order.
        MainTable.setSql(
            "SELECT CODIGO, DESCRICAO, VALOR, DATA FROM ITEM\n/* Clausula WHERE */\n"
            "/* Clausula ORDER BY */\nORDER BY CODIGO");
        Grid = new DBGrid(this);
        Grid->setObjectName("Grid");
        Grid->setDataset(&MainTable);
        body()->addWidget(Grid);
    }
};

// The text of a PDF's pages (pdftotext), empty when the reader is missing.
QString textoPdf(const QString& arquivo, int primeira, int ultima) {
    // Runs the tool on pages primeira to ultima and takes the text from its standard output, which
    // is what the final "-" asks for. The layout option keeps columns side by side. A failed
    // start, a timeout or a non-zero exit code all give an empty string.
    QProcess p;
    p.start("pdftotext", {"-layout", "-f", QString::number(primeira), "-l", QString::number(ultima),
                          arquivo, "-"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
QString infoPdf(const QString& arquivo) {
    QProcess p;
    p.start("pdfinfo", {arquivo});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}
// Looks for pdftotext only; pdfinfo comes in the same poppler-utils package.
bool temLeitorPdf() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

}  // namespace

class ListagemTest : public QObject {
    Q_OBJECT
  private slots:
    void init() {
        setUserRightsReader([](hostdb::Connection&) { return UserRights{}; });
        // Connects the listing to the print button of the entry forms. cleanup() removes it again,
        // so the hook does not reach tests of other classes.
        instalaImprimeListagem();
    }
    void cleanup() {
        setUserRightsReader(nullptr);
        TF_EntryGrid5::setImprimeListagem(nullptr);
    }

    // Columns go left to right 10 apart; one past the portrait width turns
    // the page and moves the foot; past the landscape width they are left out.
    void columnsArePlacedTurnedAndDropped_data() {
        QTest::addColumn<QList<int>>("larguras");
        QTest::addColumn<QList<int>>("lefts");  // -1: left out
        QTest::addColumn<bool>("paisagem");
        // Each column starts at the previous left plus its width plus 10, so widths of 200 give 1,
        // 211 and 421. The third ends at 421 + 297 = 718, exactly the portrait width; one unit
        // more turns the page.
        QTest::newRow("cabe em retrato")
            << QList<int>{200, 200, 297} << QList<int>{1, 211, 421} << false;
        QTest::newRow("vira paisagem")
            << QList<int>{200, 200, 298} << QList<int>{1, 211, 421} << true;
        // The fourth column would run from 931 to 1231, past the landscape width of 1047, and is
        // left out. It takes up no room, so the narrow fifth one starts at the same 931 and fits,
        // ending at 1031.
        QTest::newRow("deixa de fora")
            << QList<int>{300, 300, 300, 300, 100} << QList<int>{1, 311, 621, -1, 931} << true;
    }
    void columnsArePlacedTurnedAndDropped() {
        QFETCH(QList<int>, larguras);
        QFETCH(QList<int>, lefts);
        QFETCH(bool, paisagem);
        TF_Listagem5 l;
        QList<int> obtidos;
        for (int w : larguras) {
            // The return value tells whether the column was accepted. When it was not,
            // colunas.back() is still the previous column, so its left must not be read.
            bool entrou = l.adicionaColuna("T", "F", w, false);
            obtidos << (entrou ? l.colunas.back().left : -1);
        }
        QCOMPARE(obtidos, lefts);
        QCOMPARE(l.Paisagem, paisagem);
        QCOMPARE(l.DeslocamentoRodape, paisagem ? 328 : 0);
        QCOMPARE(l.largura(), paisagem ? 1047 : 718);
    }

    void listingOfAGridToPdfReadsBack() {
        if (!temLeitorPdf()) {
            // On the build server a missing tool is a failure, so the PDF checks cannot be skipped
            // there unnoticed. On a developer's machine the test is skipped.
            if (qgetenv("CI") == "true") QFAIL("pdftotext (poppler-utils) não instalado");
            QSKIP("pdftotext (poppler-utils) não instalado");
        }
        ItensDb d(120);
        ItemLista lista(d.db);
        lista.show();
        lista.Grid->setColumnWidth(1, 500);
        // Hidden columns are not listed. Without the date, the 500 wide description still fits in
        // portrait and three columns remain.
        lista.Grid->setColumnHidden(3, true);
        TF_Listagem5 l;
        QVERIFY(l.CriaRelatorio(*lista.Grid));
        l.Titulo = "Listagem Itens";
        QCOMPARE(l.colunas.size(), size_t(3));
        QVERIFY(l.colunas[2].direita);  // the amount
        QVERIFY(!l.colunas[1].direita);
        QVERIFY(!l.Paisagem);
        QCOMPARE(l.linhas.size(), size_t(120));
        QCOMPARE(l.linhas[0][2], QString("1,5"));  // as the grid shows it
        QTemporaryDir dir;
        QString pdf = dir.filePath("itens.pdf");
        l.salvaPdf(pdf);
        // Division rounded up: a last page that is only partly filled still counts as one.
        QCOMPARE(l.paginas(), (120 + l.linhasPorPagina() - 1) / l.linhasPorPagina());
        QVERIFY(l.paginas() > 1);
        QVERIFY(infoPdf(pdf).contains(
            QRegularExpression("Pages:\\s+" + QString::number(l.paginas()) + "\\n")));
        QVERIFY(infoPdf(pdf).contains("595 x 842 pts (A4)"));  // portrait
        QString p1 = textoPdf(pdf, 1, 1);
        QVERIFY2(p1.contains("Listagem Itens"), qPrintable(p1));
        // The space after the number matters: without it, "Item número 10" would satisfy the check
        // as well.
        QVERIFY(p1.contains("Item número 1 "));
        QVERIFY(p1.contains("Página: 1"));
        QVERIFY(p1.contains("KALVO - Sistemas Corporativos"));
        QVERIFY(!p1.contains("Item número 120"));
        QVERIFY(textoPdf(pdf, l.paginas(), l.paginas()).contains("Item número 120"));

        // Too wide for portrait: the same rows on landscape pages.
        lista.Grid->setColumnHidden(3, false);
        lista.Grid->setColumnWidth(3, 300);
        TF_Listagem5 largo;
        QVERIFY(largo.CriaRelatorio(*lista.Grid));
        QVERIFY(largo.Paisagem);
        QString pdf2 = dir.filePath("largo.pdf");
        largo.salvaPdf(pdf2);
        QVERIFY(infoPdf(pdf2).contains("842 x 595 pts (A4)"));
        // Item 1 is dated the 2nd and item 28 the 1st, so the first page shows one date or the
        // other however many rows fit on it. Finding it proves that the date column was printed.
        QVERIFY(textoPdf(pdf2, 1, 1).contains("01/01/2024") ||
                textoPdf(pdf2, 1, 1).contains("02/01/2024"));
    }

    // The print button previews the listing; the preview pages, saves a PDF
    // (asking before replacing a file) and prints through the print dialog.
    void printButtonPreviewsPagesAndSavesPdf() {
        ItensDb d(130);
        ItemLista lista(d.db);
        lista.show();
        QVERIFY(lista.B_Print->isEnabled());
        QTemporaryDir dir;
        QString pdf = dir.filePath("lista.pdf");
        QFile antigo(pdf);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        // Six bytes, so an unchanged size after the No proves that the file was not replaced.
        antigo.write("antigo");
        antigo.close();

        DialogScript s;
        int paginas = 0;
        // Runs while the preview is open, inside the click on B_Print below. A failed check
        // returns from this lambda only, not from the test.
        s.drive([&](QDialog* w) {
            auto* p = qobject_cast<TF_Preview*>(w);
            QVERIFY(p);
            QCOMPARE(p->windowTitle(), QString("Visualização"));
            QVERIFY(p->Executed);
            paginas = p->totalPaginas();
            QCOMPARE(p->paginaAtual(), 1);
            p->B_Ultima->click();
            QCOMPARE(p->paginaAtual(), paginas);
            QCOMPARE(p->NumEdit1->Value(), double(paginas));
            p->B_Anterior->click();
            QCOMPARE(p->paginaAtual(), paginas - 1);
            p->B_Primeira->click();
            QCOMPARE(p->paginaAtual(), 1);
            p->ComboZoom->setCurrentText("50%");
            // The handler is called by hand after the text is set, and the zoom must then follow:
            // "50%" becomes a factor of 0.5.
            p->ComboZoomChange();
            QCOMPARE(p->ppViewer->zoomFactor(), 0.5);
            // An existing file kept on No: untouched, nothing more said.
            p->B_Pdf->click();
            QCOMPARE(QFile(pdf).size(), qint64(6));
            p->B_Pdf->click();
            p->B_Sair->click();
        });
        // Each use of the PDF button takes one path and one answer. The first pair ends in No and
        // the second in Yes, so the texts are two questions and a single success message.
        s.answerFile(pdf);
        s.answer(mrNo);
        s.answerFile(pdf);
        s.answer(mrYes);
        lista.B_Print->click();
        QCOMPARE(s.modalRuns().size(), size_t(1));
        // With fewer than three pages, the page before the last would be the first or none, and
        // the steps through the buttons would prove less.
        QVERIFY(paginas >= 3);
        QCOMPARE(s.texts(),
                 QStringList({"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo "
                              "existente?",
                              "O Arquivo informado já existe. \nDeseja sobrescrever o arquivo "
                              "existente?",
                              "Relatório exportado com sucesso"}));
        QVERIFY(QFile(pdf).size() > 1000);
        if (temLeitorPdf()) QVERIFY(textoPdf(pdf, 1, 1).contains("Listagem Itens"));
    }

    void exportDialog() {
        ItensDb d(5);
        ItemLista lista(d.db);
        lista.show();
        TF_Listagem5 l;
        QVERIFY(l.CriaRelatorio(*lista.Grid));
        QTemporaryDir dir;
        DialogScript s;
        // Three saves in one run of the dialog: with no path it only warns and stays open, then
        // one goes to PDF and one to a spreadsheet. The path is typed again each time, because the
        // format alone does not change it here.
        s.drive([&](QDialog* w) {
            auto* e = qobject_cast<TF_RelatorioExportar*>(w);
            QVERIFY(e);
            QCOMPARE(e->Formato->currentText(), QString("Excel"));
            QVERIFY(e->b_detalhe->isHidden() && e->b_imprime->isHidden());
            e->B_Salvar->click();  // no path
            e->Formato->setCurrentText("PDF");
            e->caminho->setText(dir.filePath("rel.pdf"));
            e->B_Salvar->click();
            e->Formato->setCurrentText("Excel");
            e->caminho->setText(dir.filePath("rel.xlsx"));
            e->B_Salvar->click();
            e->B_Sair->click();
        });
        // Notices take answers from the queue too. The two OKs are for the missing path and the
        // finished PDF, so that the Yes reaches the question about opening the spreadsheet.
        s.answer(mrOk);
        s.answer(mrOk);
        s.answer(mrYes);  // open the spreadsheet
        exportar_relatorio(&lista.MainTable, &l, 0);
        QCOMPARE(s.texts(),
                 QStringList({"Não foi informado o caminho para salvar o arquivo. Por favor, "
                              "verifique!",
                              "Relatório exportado com sucesso",
                              "Exportação concluída! \nDeseja visualizar a planilha?"}));
        QCOMPARE(s.messages().back().caption, QString(".:: Processo Concluído ::."));
        // The path as typed gets ".pdf" once more.
        QVERIFY(QFile::exists(dir.filePath("rel.pdf.pdf")));
        QVERIFY(!QFile::exists(dir.filePath("rel.pdf")));
        QVERIFY(QFile(dir.filePath("rel.xlsx")).size() > 0);
        // Only the spreadsheet is opened, and the script records the path, so the test can check
        // it.
        QCOMPARE(s.openedFiles(), QStringList{dir.filePath("rel.xlsx")});
        auto t = tabelaDosRegistros(lista.MainTable);
        QCOMPARE(t.sheetName, std::string("Relatório"));
        QCOMPARE(t.rows.size(), size_t(5));
        // Amounts and dates reach the spreadsheet as typed values, not as the text the grid shows,
        // so they can be used in calculations there.
        QVERIFY(std::holds_alternative<double>(t.rows[0][2]));
        QVERIFY(std::holds_alternative<hostdb::Date>(t.rows[0][3]));
    }

    // Typing into a number edit of 2 decimals, from its focused text.
    void numEditTyping_data() {
        QTest::addColumn<double>("inicial");
        // "<" Home, ">" End, "R" right arrow, "B" Backspace
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("bipes");
        QTest::addColumn<double>("valor");
        // Typing over the selected text.
        QTest::newRow("1.507") << 0.0 << "1.507"
                               << "1,50" << 1 << 1.5;
        QTest::newRow("letra") << 0.0 << "1a2"
                               << "12" << 1 << 12.0;
        // A second comma is ignored without a beep, so the 4 still becomes the first decimal.
        QTest::newRow("virgula duas vezes") << 0.0 << "3,,4"
                                            << "3,4" << 0 << 3.4;
        // Zero has no sign to change, so the text stays "0,00"; with any other value the minus
        // switches the sign on and off.
        QTest::newRow("menos no zero") << 0.0 << ">-"
                                       << "0,00" << 0 << 0.0;
        QTest::newRow("menos troca sinal") << 12.5 << ">-"
                                           << "-12,50" << 0 << -12.5;
        QTest::newRow("menos volta") << -12.5 << ">-"
                                     << "12,50" << 0 << 12.5;
        QTest::newRow("antes do sinal") << -3.0 << "<7"
                                        << "-3,00" << 1 << -3.0;
        // The cursor stands just after the comma of "1,50". The 9 goes in there, the 5 moves right
        // and the last 0 drops off, giving "1,95". At the end of the text there is nothing to push
        // out, so the next case beeps instead.
        QTest::newRow("decimal substitui") << 1.5 << "<RR9"
                                           << "1,95" << 0 << 1.95;
        QTest::newRow("cheio no fim") << 1.25 << ">9"
                                      << "1,25" << 1 << 1.25;
        // Three backspaces remove ",00" and leave "12345". The comma typed at the start turns
        // those digits into decimals, of which two are kept: ",12".
        QTest::newRow("virgula corta") << 12345.0 << ">BBB<,"
                                       << ",12" << 0 << 0.12;
        // On entry all the text is selected, so the minus replaces it instead of changing a sign.
        // A lone "-" is allowed while typing and has the value 0.
        QTest::newRow("menos com tudo selecionado") << 0.0 << "-"
                                                    << "-" << 0 << 0.0;
    }
    void numEditTyping() {
        QFETCH(double, inicial);
        QFETCH(QString, teclas);
        QFETCH(QString, texto);
        QFETCH(int, bipes);
        QFETCH(double, valor);
        QWidget janela;
        auto* e = new TNumEdit(&janela);
        auto* outro = new QLineEdit(&janela);
        outro->move(0, 40);
        e->setValue(inicial);
        janela.show();
        janela.activateWindow();
        // Focus events reach the edit only in an active window, and the selection on entry depends
        // on them.
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        e->setFocus();
        QCOMPARE(e->selectedText(), e->text());  // all selected on entry
        for (QChar c : teclas) {
            if (c == '<')
                QTest::keyClick(e, Qt::Key_Home);
            else if (c == '>')
                QTest::keyClick(e, Qt::Key_End);
            else if (c == 'R')
                QTest::keyClick(e, Qt::Key_Right);
            else if (c == 'B')
                QTest::keyClick(e, Qt::Key_Backspace);
            else
                QTest::keyClicks(e, QString(c));
        }
        QCOMPARE(e->text(), texto);
        QCOMPARE(e->bipes(), bipes);
        QCOMPARE(e->Value(), valor);
    }

    void numEditShowsSeparatorsAndKeepsAnOutOfRangeFocus() {
        QWidget janela;
        auto* e = new TNumEdit(&janela);
        auto* outro = new QLineEdit(&janela);
        outro->move(0, 40);
        janela.show();
        janela.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        outro->setFocus();
        // Without the focus the edit shows thousands separators and rounds to two decimals. On
        // entry the separators go, so that the user edits plain digits.
        e->setValue(1234567.891);
        QCOMPARE(e->text(), QString("1.234.567,89"));
        e->setFocus();
        QCOMPARE(e->text(), QString("1234567,89"));
        e->MinValue = 1;
        e->MaxValue = 100;
        int avisos = 0;
        e->OnOutOfRange = [&](TNumEdit*) { ++avisos; };
        // 1234567,89 lies outside 1 to 100, so leaving the edit calls the handler once and the
        // focus comes back. The return may happen later in the event loop, hence the check that
        // waits.
        outro->setFocus();
        QCOMPARE(avisos, 1);
        QTRY_VERIFY(e->hasFocus());
        // Everything is selected again after the return, so "50" replaces the old number. It is in
        // range, so the second exit raises no further warning and the text gets its decimals.
        QTest::keyClicks(e, "50");
        outro->setFocus();
        QCOMPARE(avisos, 1);
        QCOMPARE(e->text(), QString("50,00"));
    }
};

static RegisterTest<ListagemTest> reg;

#include "Listagem_test.moc"
