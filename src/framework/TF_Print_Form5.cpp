/*
 * Gives the report dialogs their toolbar and turns button presses into guarded runs of the derived
 * window's code. The visualise and print presses go through executaBotao, which takes focus from
 * the active editor, refuses a nested run and then calls the handler held in EventoVisualizaFilho
 * or EventoImprimeFilho. BotaoClicado is the shared state: executaBotao sets it for the length of
 * a run, and FormClose reads it. The report routines only forward to the framework functions of
 * the same name.
 */
#include "framework/TF_Print_Form5.h"

#include "framework/ExportaRelatorio.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/TF_Preview.h"
#include "framework/TF_RelatorioExportar.h"
#include "framework/ToolBarPanel.h"

namespace framework {

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName("F_Print_Form5");
    setWindowTitle("Relatorio");
    KeyPreview = true;
    B_Visualiza =
        Panel_ToolBar->addButton("B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo");
    B_Imprime = Panel_ToolBar->addButton("B_Imprime", "&Imprime", "Imprimir o relatório");
    B_Exportar = Panel_ToolBar->addButton("B_Exportar", "E&xportar", "Exportar");
    B_Envia = Panel_ToolBar->addButton("B_Envia", "&Envia", "Enviar E-mail");
    B_Sair = Panel_ToolBar->addButton("B_Sair", "&Sair", "Fechar a janela");
    B_Exportar->hide();
    B_Envia->hide();

    // The lambda calls a virtual, so a derived override is reached. The clicked connections read
    // the member at each press, so a window can assign another handler later.
    EventoVisualizaFilho = [this] { B_VisualizaClick(); };
    EventoImprimeFilho = [this] { B_ImprimeClick(); };
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { executaBotao(EventoVisualizaFilho); });
    connect(B_Imprime, &QToolButton::clicked, this, [this] { executaBotao(EventoImprimeFilho); });
    connect(B_Sair, &QToolButton::clicked, this, guarded([this] { B_SairClick(); }));
}

void TF_Print_Form5::executaBotao(const std::function<void()>& handler) {
    // Losing focus is what makes an editor commit its text, so this comes before the handler reads
    // any value.
    if (QWidget* f = focusWidget()) f->clearFocus();
    if (BotaoClicado) return;
    BotaoClicado = true;
    // A destructor clears the flag, so an exception or early exit cannot leave the buttons dead
    // and the window unclosable.
    struct Libera {
        bool& b;
        ~Libera() { b = false; }
    } libera{BotaoClicado};
    if (handler) runGuarded(handler);
}

void TF_Print_Form5::Preview(TF_Relatorio_Default5& Report) {
    framework::Preview(Report, this);
}

void TF_Print_Form5::exportar_pdf(TF_Relatorio_Default5& ppRelatorio, const QString& caminho) {
    framework::exportar_pdf(ppRelatorio, caminho);
}

void TF_Print_Form5::exportar_excel2(hostdb::Dataset& Q_Registro, const QString& caminho) {
    framework::exportar_excel2(Q_Registro, caminho);
}

void TF_Print_Form5::exportar_relatorio(hostdb::Dataset* Q_Registro,
                                        TF_Relatorio_Default5* ppRelatorio,
                                        int NumeroTotalColunas) {
    framework::exportar_relatorio(Q_Registro, ppRelatorio, NumeroTotalColunas, this);
}

void TF_Print_Form5::B_SairClick() {
    close();
}

bool TF_Print_Form5::FormKeyPress(QKeyEvent* event) {
    return enterKeyRule(event, true);
}

bool TF_Print_Form5::FormClose() {
    // The running action still uses the window; it closes once the action ends.
    return !BotaoClicado;
}

}  // namespace framework
