/*
 * Shows a report on screen and prints it or saves it as PDF. Execute keeps the report, gives its
 * page layout to the printer and asks the viewer for a preview; the viewer answers with
 * paintRequested, and desenha lets the report draw itself. Page buttons, keys and the number box
 * go through vaiParaPagina, which keeps the page in range, and paginaMudou writes the result back.
 * The report is borrowed for the length of Execute, and without one the drawing, print and PDF
 * steps do nothing.
 */
#include "framework/TF_Preview.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include "framework/Dialogs.h"
#include "framework/ExportaRelatorio.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Relatorio_Default5.h"
#include "framework/TNumEdit.h"
#include "framework/ToolBarPanel.h"

namespace framework {

TF_Preview::TF_Preview(QWidget* parent) : BaseForm(parent) {
    setObjectName("F_Preview");
    setWindowTitle("Visualização");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    Panel_ToolBar = new ToolBarPanel(this);
    mainLayout()->insertWidget(0, Panel_ToolBar);
    auto* tb = Panel_ToolBar;
    B_Sair = tb->addButton("B_Sair", "&Sair", "Fechar a janela");
    B_Imprime = tb->addButton("B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Pdf = tb->addButton("B_Pdf", "&PDF", "Salvar o relatório em PDF");
    tb->addSeparator("Separador1");
    B_Primeira = tb->addButton("B_Primeira", "|◀", "Primeira página");
    B_Anterior = tb->addButton("B_Anterior", "◀", "Página anterior");
    B_Proxima = tb->addButton("B_Proxima", "▶", "Próxima página");
    B_Ultima = tb->addButton("B_Ultima", "▶|", "Última página");
    tb->addSeparator("Separador2");

    auto* caixas = new QWidget(tb->toolBar());
    auto* cl = new QHBoxLayout(caixas);
    cl->setContentsMargins(4, 0, 4, 0);
    auto* lPag = new QLabel("Paginação", caixas);
    NumEdit1 = new TNumEdit(caixas);
    NumEdit1->setObjectName("NumEdit1");
    NumEdit1->setDecimals(0);
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->setToolTip("Ir para a página ...");
    NumEdit1->setFixedWidth(60);
    NumEdit1->setValue(1);
    auto* lZoom = new QLabel("Zoom", caixas);
    ComboZoom = new QComboBox(caixas);
    ComboZoom->setObjectName("ComboZoom");
    ComboZoom->addItems({"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%",
                         "50%", "75%", "100%", "150%"});
    for (QWidget* w : std::initializer_list<QWidget*>{lPag, NumEdit1, lZoom, ComboZoom})
        cl->addWidget(w);
    tb->toolBar()->layout()->addWidget(caixas);

    // Created before the viewer, which draws on it without owning it. Printing uses another
    // printer, made in B_ImprimeClick.
    printer_ = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    ppViewer = new QPrintPreviewWidget(printer_.get(), this);
    ppViewer->setObjectName("ppViewer");
    body()->setContentsMargins(0, 0, 0, 0);
    body()->addWidget(ppViewer, 1);
    L_Status = new QLabel(this);
    L_Status->setObjectName("L_Status");
    L_Status->setContentsMargins(6, 2, 6, 2);
    body()->addWidget(L_Status);

    QMenu* menu = addPopupMenu("PopupMenu1");
    Imprime1 = addMenuItem(menu, "Imprime1", "Imprime", QKeySequence(Qt::CTRL | Qt::Key_P));
    IrPagina1 =
        addMenuItem(menu, "IrPagina1", "Ir para página ...", QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = addMenuItem(menu, "Zoom1", "Zoom", QKeySequence(Qt::CTRL | Qt::Key_Z));
    Sair1 = addMenuItem(menu, "Sair1", "Sair", QKeySequence(Qt::Key_Escape));

    connect(ppViewer, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter* printer) { runGuarded([&] { desenha(printer); }); });
    connect(ppViewer, &QPrintPreviewWidget::previewChanged, this, [this] { paginaMudou(); });
    auto on = [this](QAbstractButton* b, std::function<void()> f) {
        connect(b, &QAbstractButton::clicked, this, guarded(f));
    };
    on(B_Sair, [this] { close(); });
    on(B_Imprime, [this] { B_ImprimeClick(); });
    on(B_Pdf, [this] { B_PdfClick(); });
    on(B_Primeira, [this] { vaiParaPagina(1); });
    on(B_Anterior, [this] { vaiParaPagina(paginaAtual() - 1); });
    on(B_Proxima, [this] { vaiParaPagina(paginaAtual() + 1); });
    on(B_Ultima, [this] { vaiParaPagina(totalPaginas()); });
    connect(Imprime1, &QAction::triggered, this, guarded([this] { B_ImprimeClick(); }));
    connect(IrPagina1, &QAction::triggered, this, [this] {
        NumEdit1->setFocus();
        NumEdit1->selectAll();
    });
    connect(Zoom1, &QAction::triggered, this, [this] { ComboZoom->setFocus(); });
    connect(Sair1, &QAction::triggered, this, [this] { close(); });
    connect(ComboZoom, &QComboBox::activated, this, guarded([this] { ComboZoomChange(); }));
    // The filter sees the keys before the edit does, which lets eventFilter turn them into page
    // moves.
    NumEdit1->installEventFilter(this);
    // Also sent when the box loses the focus, so a typed number takes effect without Enter.
    connect(NumEdit1, &QLineEdit::editingFinished, this,
            guarded([this] { vaiParaPagina(static_cast<int>(NumEdit1->Value())); }));
    resize(1000, 700);
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::desenha(QPrinter* printer) {
    // The viewer can ask for pages while no report is set.
    if (!report_) return;
    L_Status->setText("Gerando as páginas ...");
    report_->imprime(*printer);
    // Reached after the report has drawn its pages; if imprime throws, Executed stays false.
    Executed = true;
    L_Status->setText(QString("%1 página(s)").arg(totalPaginas()));
}

int TF_Preview::paginaAtual() const {
    return ppViewer->currentPage();
}
int TF_Preview::totalPaginas() const {
    return ppViewer->pageCount();
}

void TF_Preview::vaiParaPagina(int pagina) {
    // Without pages the clamp below would have its upper limit under its lower one, which
    // std::clamp does not allow.
    if (totalPaginas() == 0) return;
    // On page 5 of 5 the next button asks for 6 and stays on 5; on page 1 the previous button asks
    // for 0 and stays on 1.
    ppViewer->setCurrentPage(std::clamp(pagina, 1, totalPaginas()));
    // Called even if the page did not change, so that a number out of range is replaced in the
    // box: 99 typed on page 5 of 5 turns back into 5.
    paginaMudou();
}

void TF_Preview::paginaMudou() {
    NumEdit1->setValue(paginaAtual());
    L_Status->setText(QString("Página %1 de %2").arg(paginaAtual()).arg(totalPaginas()));
}

void TF_Preview::FormShow() {
    BaseForm::FormShow();
    // Setting the index in code does not send activated, which is for the user's choices, so the
    // zoom is applied by hand.
    ComboZoom->setCurrentIndex(0);
    ComboZoomChange();
    // Maximised; the screen's free area also where no window manager does it.
    if (QScreen* tela = screen()) setGeometry(tela->availableGeometry());
    showMaximized();
    // The zoom again once the window has its size, from the first page's top.
    QTimer::singleShot(0, this, [this] {
        // Fitting to the width depends on the viewer's size, which is settled once the event loop
        // has handled the maximising.
        ComboZoomChange();
        vaiParaPagina(1);
        if (auto* vista = ppViewer->findChild<QGraphicsView*>())
            vista->verticalScrollBar()->setValue(vista->verticalScrollBar()->minimum());
    });
}

void TF_Preview::ComboZoomChange() {
    const QString z = ComboZoom->currentText();
    // The texts must match those the constructor adds. Anything else is read as a percentage,
    // "75%" giving 0.75, so a new named zoom needs its own branch: text that is no number reads as
    // 0.
    if (z == "Largura da Página")
        ppViewer->fitToWidth();
    else if (z == "Página Inteira")
        ppViewer->fitInView();
    else if (z == "Tamanho Normal")
        ppViewer->setZoomFactor(1.0);
    else
        ppViewer->setZoomFactor(QString(z).remove('%').toDouble() / 100.0);
    // The page keys are caught on the number box, so it takes the focus back after a zoom.
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick() {
    if (!report_) return;
    // The report is drawn again at the printer's resolution instead of reusing the screen pages.
    // The layout is set before the dialog opens, so the user starts from the report's own paper
    // and orientation.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(report_->layoutPagina());
    printer.setDocName(report_->Titulo);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName("PrintDialog1");
    dialog.setWindowTitle("Imprimir");
    if (execModal(&dialog) != QDialog::Accepted) return;
    report_->imprime(printer);
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        bool ctrl = k->modifiers() & Qt::ControlModifier;
        switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                vaiParaPagina(static_cast<int>(NumEdit1->Value()));
                NumEdit1->selectAll();
                // True keeps the key from the edit, so Enter does not send editingFinished and
                // move the page a second time. The selected text lets the next number replace this
                // one.
                return true;
            case Qt::Key_PageUp:
                vaiParaPagina(paginaAtual() - 1);
                return true;
            case Qt::Key_PageDown:
                vaiParaPagina(paginaAtual() + 1);
                return true;
            case Qt::Key_Home:
                if (ctrl) vaiParaPagina(1);
                // Without Ctrl the key goes on to the edit, where Home and End move the cursor.
                return ctrl;
            case Qt::Key_End:
                if (ctrl) vaiParaPagina(totalPaginas());
                return ctrl;
            default:
                break;
        }
    }
    return BaseForm::eventFilter(watched, event);
}

void TF_Preview::B_PdfClick() {
    if (!report_) return;
    QString nome = saveFileDialog("Salvar o relatório em PDF", "PDF (*.pdf)|*.PDF", "pdf");
    if (nome.isEmpty()) return;
    // "vendas" becomes "vendas.pdf", while a name that already has an extension is kept as it is.
    if (QFileInfo(nome).suffix().isEmpty()) nome += ".pdf";
    exportar_pdf(*report_, nome);
}

void TF_Preview::Execute(TF_Relatorio_Default5& report) {
    // Set before updatePreview, which asks for the pages through desenha; the page layout also has
    // to be in place by then.
    report_ = &report;
    Executed = false;
    printer_->setPageLayout(report.layoutPagina());
    ppViewer->updatePreview();
    execModal(this);
    // The report belongs to the caller and may be gone after this call, so the pointer is not
    // kept.
    report_ = nullptr;
}

void Preview(TF_Relatorio_Default5& report, QWidget* parent) {
    TF_Preview preview(parent);
    // Returns when the window closes, so the report has to live just as long as this call.
    preview.Execute(report);
}

}  // namespace framework
