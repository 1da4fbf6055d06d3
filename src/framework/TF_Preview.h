#pragma once
#include <memory>

#include "framework/BaseForm.h"

class QComboBox;
class QLabel;
class QPrintPreviewWidget;
class QPrinter;

namespace framework {

class SpeedButton;
class TNumEdit;
class ToolBarPanel;
class TF_Relatorio_Default5;

// "Visualização": the pages of a report on screen, with page buttons, a page
// box, the zoom list and printing.
class TF_Preview : public BaseForm {
    Q_OBJECT
  public:
    explicit TF_Preview(QWidget* parent = nullptr);
    ~TF_Preview() override;

    ToolBarPanel* Panel_ToolBar;
    SpeedButton *B_Sair, *B_Imprime, *B_Pdf, *B_Primeira, *B_Anterior, *B_Proxima, *B_Ultima;
    TNumEdit* NumEdit1;
    QComboBox* ComboZoom;
    QLabel* L_Status;
    QPrintPreviewWidget* ppViewer;
    QAction *Imprime1, *IrPagina1, *Zoom1, *Sair1;
    bool Executed = false;

    // Shows the report modally.
    void Execute(TF_Relatorio_Default5& report);

    int paginaAtual() const;
    int totalPaginas() const;
    void vaiParaPagina(int pagina);  // from 1; clamped

    void B_ImprimeClick();
    // Saves the report as a PDF file the user names.
    void B_PdfClick();
    void ComboZoomChange();
    void FormShow() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void paginaMudou();
    void desenha(QPrinter* printer);
    std::unique_ptr<QPrinter> printer_;
    TF_Relatorio_Default5* report_ = nullptr;
};

// Previews a report in a TF_Preview (through the modal seam).
void Preview(TF_Relatorio_Default5& report, QWidget* parent = nullptr);

}  // namespace framework
