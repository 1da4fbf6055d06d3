/*
 * Asks for a format and a path, then hands the work to exportar_pdf or exportar_excel2. The free
 * function exportar_relatorio fills in the data pointers before the dialog runs, and B_SalvarClick
 * chooses between them by the format selected. The browse button only fills the path box, so typed
 * and picked paths take the same route.
 */
#include "framework/TF_RelatorioExportar.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include "framework/Dialogs.h"
#include "framework/ExportaRelatorio.h"
#include "framework/Guard.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"

namespace framework {

TF_RelatorioExportar::TF_RelatorioExportar(QWidget* parent) : TF_Consult_Form5(parent) {
    setObjectName("F_RelatorioExportar");
    setWindowTitle("Exportar");
    b_detalhe->hide();
    b_imprime->hide();
    B_Salvar = Panel_ToolBar->addButton("B_Salvar", "&Salvar", "Salvar");

    auto* form = new QFormLayout;
    Formato = new QComboBox(this);
    Formato->setObjectName("Formato");
    Formato->addItems({"Excel", "PDF"});
    form->addRow("Formato", Formato);
    auto* linha = new QHBoxLayout;
    caminho = new QLineEdit(this);
    caminho->setObjectName("caminho");
    caminho->setMinimumWidth(360);
    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName("b_arquivo");
    b_arquivo->setText("...");
    b_arquivo->setToolTip("Procurar");
    linha->addWidget(caminho, 1);
    linha->addWidget(b_arquivo);
    form->addRow("Caminho", linha);
    body()->addLayout(form);
    body()->addStretch(1);

    connect(b_arquivo, &QToolButton::clicked, this, guarded([this] { b_arquivoClick(); }));
    connect(B_Salvar, &QToolButton::clicked, this, guarded([this] { B_SalvarClick(); }));
}

// Each showing goes back to Excel, whatever was chosen before.
void TF_RelatorioExportar::FormShow() {
    TF_Consult_Form5::FormShow();
    Formato->setCurrentIndex(0);
}

void TF_RelatorioExportar::b_arquivoClick() {
    QString nome = saveFileDialog("Exportar", "Excel XLSX (*.xlsx)|*.XLSX|PDF (*.pdf)|*.PDF",
                                  "xlsx", caminho->text());
    // An empty name means nothing was picked, and the typed path stays.
    if (!nome.isEmpty()) caminho->setText(nome);
}

void TF_RelatorioExportar::B_SalvarClick() {
    B_LocalizaClick();  // pending edits are taken
    // A path of blanks alone counts as missing.
    const QString path = caminho->text().trimmed();
    if (path.isEmpty()) {
        messageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                   MsgType::Information, mbOK);
        caminho->setFocus();
        return;
    }
    // The comparison uses the item text given in the constructor, so the two strings must change
    // together. A null report or dataset makes the matching choice do nothing.
    if (Formato->currentText() == "PDF") {
        // The extension is always added, as the users know it.
        if (ppRelatorio) exportar_pdf(*ppRelatorio, path + ".pdf");
    } else if (Q_Registro) {
        exportar_excel2(*Q_Registro, path);
    }
}

// The dialog lives on the stack and borrows both pointers without owning them, so the dataset and
// the report must outlive the modal run. Either may be null, since B_SalvarClick tests the one it
// needs.
void exportar_relatorio(hostdb::Dataset* Q_Registro, TF_Relatorio_Default5* ppRelatorio,
                        int NumeroTotalColunas, QWidget* parent) {
    TF_RelatorioExportar dialog(parent);
    dialog.Q_Registro = Q_Registro;
    dialog.ppRelatorio = ppRelatorio;
    dialog.NumeroTotalColunas = NumeroTotalColunas;
    execModal(&dialog);
}

}  // namespace framework
