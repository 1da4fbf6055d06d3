#pragma once
#include "framework/TF_DetailGrid5.h"

class QLabel;

namespace computation {

// "Detalhes - Plano de Contas Consolidado": for one account of the
// consolidating company, the accounts of the consolidated companies it stands
// for and the values eliminated on it. Each row is written when it is posted
// or deleted; nothing waits for the window to close.
class TF_ApuracaoContabilPlanoContasConsolidado : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    TF_ApuracaoContabilPlanoContasConsolidado(hostdb::Dataset& apuracao, hostdb::Dataset& plano,
                                              QWidget* parent = nullptr);

    QLabel *lblCodigo, *lblClassificacao, *lblDescricao;
    framework::DBGrid *gridMapeamento, *gridValores;
    framework::SpeedButton *SpeedButton1, *SpeedButton2, *SpeedButton3;
    framework::SpeedButton *SpeedButton4, *SpeedButton5, *SpeedButton6;
    framework::SpeedButton *B_PesquisaMapeamento, *B_PesquisaValores;
    hostdb::Dataset Q_Mapeamento;
    hostdb::Dataset Q_ValoresElimindados;

    // Shows the window for the current account of the chart, modally.
    void mostra();

    void FormShow() override;
    bool FormClose() override;
    bool FormKeyPress(QKeyEvent* event) override;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    // The search of the focused cell (F3), while its row is being edited.
    void pesquisaMapeamento();
    void pesquisaValores();

  private:
    void montaMapeamento(QWidget* pai);
    void montaValores(QWidget* pai);
    void regraMapeamento();
    void validaEmpresa(hostdb::Dataset& ds, const char* campo, const hostdb::Value& v);
    void validaConta(hostdb::Dataset& ds, const hostdb::Value& v);
    void validaContraPartida(hostdb::Dataset& ds, const hostdb::Value& v);
    void Q_MapeamentoBeforePost(hostdb::Dataset& ds);
    int64_t empresaApuracao() const;

    hostdb::Dataset& apuracao_;
    hostdb::Dataset& plano_;
};

}  // namespace computation
