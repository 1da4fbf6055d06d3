#pragma once
#include "framework/TF_DetailGrid5.h"

namespace framework {
class DBDateEdit;
class DBEdit;
class DBNumberEdit;
class SpeedButton;
}  // namespace framework

namespace computation {

class AbaConsolidacao;

// "Detalhes da Empresa Consolidada": one consolidated company of the
// computation, its period and its shares. The company of a saved row cannot
// change.
class TF_ApuracaoContabilEmpresaConsolidada : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    explicit TF_ApuracaoContabilEmpresaConsolidada(AbaConsolidacao& aba, QWidget* parent = nullptr);

    framework::DBEdit *DBEdit1, *edtRazaoSocial, *edtCnpj;
    framework::SpeedButton* SpeedButton8;
    framework::DBNumberEdit *edtParticipacao, *edtConsolidacao;
    framework::DBDateEdit *edtDataInicial, *edtDataFinal;

    void FormShow() override;
    bool FormKeyPress(QKeyEvent* event) override;
    void SpeedButton8Click();
    void DBEdit1Exit();

  private:
    bool editando() const;
};

}  // namespace computation
