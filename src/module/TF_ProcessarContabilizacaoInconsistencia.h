#pragma once
#include <QString>
#include <functional>
#include <memory>

#include "framework/TF_Single_Form5.h"
#include "hostdb/Dataset.h"

class QLabel;

namespace framework {
class DBGrid;
class TF_Listagem5;
class SpeedButton;
}  // namespace framework

namespace module {

// Lists (and prints) the inconsistencies the online accounting posting left.
class TF_ProcessarContabilizacaoInconsistencia : public framework::TF_Single_Form5 {
    Q_OBJECT
  public:
    explicit TF_ProcessarContabilizacaoInconsistencia(hostdb::Connection& db,
                                                      QWidget* parent = nullptr);

    framework::SpeedButton* B_Imprime;
    framework::DBGrid* cxGrid1;
    QLabel* Rodape;  // row count footer
    std::unique_ptr<hostdb::Dataset> Q_Inconsistencia;
    QString sEmpresaContabil, sPeriodoContabil;

    void FormCreate() override;
    void B_ImprimeClick();
    void AtualizaRodape();

    // The report, as it goes to the preview and the printer.
    std::unique_ptr<framework::TF_Listagem5> Relatorio() const;
    // Shows the report in the preview; tests replace it.
    std::function<void(framework::TF_Listagem5&)> Imprimir;

  private:
    hostdb::Connection& db_;
};

// The error path of the online posting: record, list, then clear the
// inconsistencies (the clearing runs even when the window fails).
void ProcessaInconsistencias(hostdb::Connection& db, QWidget* parent = nullptr);

}  // namespace module
