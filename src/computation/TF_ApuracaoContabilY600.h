#pragma once
#include <QString>

#include "framework/TF_DetailGrid5.h"
#include "hostdb/Dataset.h"

class QToolButton;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;
class DBRadioGroup;
}  // namespace framework

namespace computation {

// Record window of one partner, holder, director or board member (Y600) of
// a computation, run over the partners' query of the computation window.
class TF_ApuracaoContabilY600 : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    // `Ds_Y600` is the partners' query the controls edit; `apuracao` the
    // computation (its signatories' qualifications choose the officers' list).
    TF_ApuracaoContabilY600(hostdb::Dataset& Ds_Y600, hostdb::Dataset& apuracao, QString mascaraCpf,
                            QString mascaraCnpj, QWidget* parent = nullptr);
    ~TF_ApuracaoContabilY600() override;

    hostdb::Dataset Q_ECF_QUALIFICACAO_SOCIO;
    hostdb::Dataset Q_ECF_QUALIFICACAO_RESP_LEGAL;

    framework::DBDateEdit *edtdt_alt_soc, *edtdt_fim_soc;
    framework::DBEdit* edtPais;
    QToolButton* btnPais;
    framework::DBEdit* edtPaisDescricao;
    framework::DBRadioGroup* rbtind_qualif;
    framework::DBEdit *edtCNPJ_CPF, *edtnom_emp, *edtcpf_rep_leg;
    framework::DBLookupCombo *cmbqualif, *cmbqualif_rep_leg;
    framework::DBNumberEdit *edtperc_cap_tot, *edtperc_cap_vot;
    framework::DBNumberEdit *edtvl_rem_trab, *edtvl_luc_div, *edtvl_jur_cap, *edtvl_dem_rend,
        *edtvl_ir_ret;

    void FormShow() override;

    // Handlers.
    void btnPaisClick();
    void edtPaisExit();
    void rbtind_qualifClick();
    void rbtind_qualifExit();
    void edtCNPJ_CPFEnter();
    void edtCNPJ_CPFExit();
    void edtcpf_rep_legEnter();
    void edtcpf_rep_legExit();
    void cmbqualif_rep_legClick();
    void Q_ECF_QUALIFICACAO_SOCIOBeforeOpen();
    void Q_ECF_QUALIFICACAO_RESP_LEGALBeforeOpen();

    // Puts the stored country (its id and name) for the typed SISCOMEX code
    // into the row; an unknown code shows the country message, puts the focus
    // back in the edit and stops the action.
    void resolvePais();
    // The two CPF/CNPJ edits shown with their masks.
    void aplicaMascaras();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool editando() const;
    void reabreQualificacoes();
    void aplicaMascara(framework::DBEdit* edit);
    void tiraMascara(framework::DBEdit* edit);

    hostdb::Dataset& y600_;
    hostdb::Dataset& apuracao_;
    QString mascaraCpf_, mascaraCnpj_;
    int ouvinte_ = 0;
};

}  // namespace computation
