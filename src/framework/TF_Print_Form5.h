#pragma once
#include <QString>
#include <functional>

#include "framework/TF_Global_Form5.h"

namespace hostdb {
class Dataset;
}

namespace framework {

class TF_Relatorio_Default5;

// Base of the report and file-generation dialogs: the "&Visualiza" and
// "&Imprime" buttons run the derived window's handlers behind a guard that
// ignores a second press while the first is still running (long runs keep
// processing window events, so the button stays clickable).
class TF_Print_Form5 : public TF_Global_Form5 {
    Q_OBJECT
  public:
    explicit TF_Print_Form5(QWidget* parent = nullptr);

    SpeedButton *B_Visualiza, *B_Imprime, *B_Exportar, *B_Envia, *B_Sair;

    // A button action is running.
    bool BotaoClicado = false;
    // The handlers behind "&Visualiza" and "&Imprime"; by default the virtual
    // B_VisualizaClick and B_ImprimeClick.
    std::function<void()> EventoVisualizaFilho;
    std::function<void()> EventoImprimeFilho;

    // For derived report windows.
    hostdb::Dataset* MainTable = nullptr;
    int QuantidadeColunas = 0;
    QString forma_exportar;
    QString caminho;

    // The shared report routines, for the derived windows.
    void Preview(TF_Relatorio_Default5& Report);
    void exportar_pdf(TF_Relatorio_Default5& ppRelatorio, const QString& caminho);
    void exportar_excel2(hostdb::Dataset& Q_Registro, const QString& caminho);
    void exportar_relatorio(hostdb::Dataset* Q_Registro, TF_Relatorio_Default5* ppRelatorio,
                            int NumeroTotalColunas);

    virtual void B_VisualizaClick() {}
    virtual void B_ImprimeClick() {}
    virtual void B_SairClick();

    bool FormKeyPress(QKeyEvent* event) override;
    bool FormClose() override;

  private:
    // Posts pending edits, then runs the handler unless one is running.
    void executaBotao(const std::function<void()>& handler);
};

}  // namespace framework
