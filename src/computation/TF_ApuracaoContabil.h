#pragma once
#include <QString>

#include "framework/NavegadorCombo.h"
#include "framework/TF_EntryGrid5.h"

class QComboBox;
class QLabel;
class QWidget;

namespace framework {
class DBGrid;

class SpeedButton;
}  // namespace framework

namespace computation {

class TF_ApuracaoContabilDetalhe;

// The computations of one company. Its MainTable is the computation being
// shown or edited for the whole module; the detail window edits it in place.
class TF_ApuracaoContabil : public framework::TF_EntryGrid5 {
    Q_OBJECT
  public:
    explicit TF_ApuracaoContabil(hostdb::Connection& database, QWidget* parent = nullptr);
    ~TF_ApuracaoContabil() override;

    hostdb::Connection& Data_Base;
    // The companies the user may see that are not branches.
    hostdb::Dataset Q_Empresa;

    QLabel* lblEmpresa;
    framework::NavegadorCombo* DBLookupComboBoxEmpresa;
    framework::DBGrid* cxGridApuracaoContabil;
    QWidget* pmlbuttonsSaida;
    framework::SpeedButton* btnExportaExcel;
    QAction* Localizar1;

    QString MASK_CPF, MASK_CNPJ;
    int64_t v_ultima_apuracao = 0;
    TF_ApuracaoContabilDetalhe* F_ApuracaoContabilDetalhe = nullptr;

    // Selects a company in the combo (as the user does).
    bool selecionaEmpresa(int64_t codigoEmpresa);

    void FormCreate() override;
    void FormShow() override;

    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_LocalizaClick() override;
    void MainTableAfterDelete() override;

  private:
    void Q_EmpresaAfterScroll();
    void MainTableBeforeOpen();
    void MainTableAfterInsert();
    void MainTableBeforePost();
    void MainTableBeforeDelete();
    void btnExportaExcelClick();
    void copiaUltimaApuracao();
    // Asks before saving a period that overlaps another of the company.
    void confirmaPeriodoSobreposto();
    bool carregando_ = false;
};

// Creates the list window positioned on the head company of the session's
// current company; it is freed with its owner.
QWidget* CriaApuracaoContabil(hostdb::Connection& database, QObject* owner);

}  // namespace computation
