#pragma once
#include "framework/TF_Consult_Form5.h"

class QComboBox;
class QLineEdit;
class QToolButton;

namespace hostdb {
class Dataset;
}

namespace framework {

class TF_Relatorio_Default5;

// "Exportar": the records of a report to a spreadsheet, or the report itself
// to a PDF file, at the path the user gives.
class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
  public:
    explicit TF_RelatorioExportar(QWidget* parent = nullptr);

    QComboBox* Formato;
    QLineEdit* caminho;
    QToolButton* b_arquivo;
    SpeedButton* B_Salvar;

    hostdb::Dataset* Q_Registro = nullptr;
    TF_Relatorio_Default5* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormShow() override;
    void b_arquivoClick();
    void B_SalvarClick();
};

// Opens the export dialog for those records and that report.
void exportar_relatorio(hostdb::Dataset* Q_Registro, TF_Relatorio_Default5* ppRelatorio,
                        int NumeroTotalColunas, QWidget* parent = nullptr);

}  // namespace framework
