#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"

class QAction;
class QGroupBox;
class QMenu;

namespace framework {
class DBCheckBox;
class DBGrid;
class SpeedButton;
}  // namespace framework

namespace computation {

class TF_ApuracaoContabilEmpresaConsolidada;
class TF_ApuracaoContabilPlanoContasConsolidado;

// The "Consolidação" tab: whether the books are consolidated, the companies
// consolidated with their periods and shares, and the consolidating company's
// chart with how far each account is mapped and what is eliminated on it.
class AbaConsolidacao : public QWidget {
    Q_OBJECT
  public:
    // The record is the computation row the detail window edits in place;
    // salvaRegistro saves it and leaves it in edit state.
    AbaConsolidacao(hostdb::Dataset& apuracao, std::function<void()> salvaRegistro,
                    QWidget* parent = nullptr);
    ~AbaConsolidacao() override;

    framework::DBCheckBox* DBCheckBox1;
    QGroupBox *gbEmpresas, *gbPlanoContas;
    framework::DBGrid *gridEmpresas, *gridPlanoContas;
    framework::SpeedButton *B_InserirEmpConsolidada, *B_AlterarEmpConsolidada,
        *B_ExcluirEmpConsolidada, *B_AlterarPlanoContas;
    QMenu *PopupEmpresas, *PopupPlanoContas;
    QAction *MenuItem1, *MenuItem2, *MenuItem3, *MenuItem5;

    hostdb::Dataset Q_EmpresaConsolidada;
    hostdb::Dataset Q_PlanoContasConsolidado;

    std::unique_ptr<TF_ApuracaoContabilEmpresaConsolidada> F_ApuracaoContabilEmpresaConsolidada;
    std::unique_ptr<TF_ApuracaoContabilPlanoContasConsolidado>
        F_ApuracaoContabilPlanoContasConsolidado;

    // Reopens or closes the grids after the box's value; the buttons follow
    // whether the computation may be edited.
    void prepara(bool editavel);
    // The enabling pass of the detail window: the buttons follow the state.
    void ativaBotoes(bool editavel);

    void DBCheckBox1Click();
    void B_InserirEmpConsolidadaClick();
    void B_AlterarEmpConsolidadaClick();
    void B_ExcluirEmpConsolidadaClick();
    void B_AlterarPlanoContasClick();

  private:
    void montaEmpresas();
    void montaPlanoContas();
    void fechaGrades();
    void regraPlanoContas();
    void Q_EmpresaConsolidadaBeforePost(hostdb::Dataset& ds);
    void Q_EmpresaConsolidadaAfterInsert(hostdb::Dataset& ds);
    bool consolidada() const;

    hostdb::Dataset& apuracao_;
    std::function<void()> salvaRegistro_;
    bool editavel_ = false;
};

}  // namespace computation
