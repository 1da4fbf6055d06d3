#pragma once
#include <string>

#include "framework/TF_DetailGrid5.h"
#include "hostdb/Dataset.h"

class QLabel;
class QToolButton;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;
class DBRadioGroup;
}  // namespace framework

namespace computation {

// "Detalhes Identificação da Conta na parte B do e-Lalur e do e-Lacs": one
// Part B account (M010) of the LALUR or the LACS, over the account list of
// the computation window.
class TF_Lalur_IdentificacaoConta_Detalhes : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    // `contas`: the account list the controls edit; `apuracao`: the computation.
    TF_Lalur_IdentificacaoConta_Detalhes(hostdb::Dataset& contas, hostdb::Dataset& apuracao,
                                         QWidget* parent = nullptr);

    hostdb::Dataset Q_Tipos;  // "C" and "D"
    framework::DBEdit *DBE_Codigo, *DBE_Descricao, *DBE_CodigoPadraoParteB, *DBE_CNPJ;
    framework::DBDateEdit *DTEDT_Criacao, *DTEDT_Limite;
    QToolButton* B_CodPadraoParteB;
    QLabel *lblDescricaoPadrao, *lblTipo, *lblTabelaVazia;
    framework::DBNumberEdit* DBE_SaldoInicial;
    framework::DBLookupCombo* DBC_Tipo;
    framework::DBRadioGroup* DBRG_TipoTributo;

    void FormShow() override;
    void FormActivate() override;

    // The explanation beside "Tipo".
    void ConfiguraLabelTipo();
    // Refuses a standard code that is not in the table ("Código não encontrado").
    void ValidaCodigoParteB(const std::string& codigo);
    // The search over the standard codes valid at the end of the computation.
    std::string sqlPesquisaPadrao() const;
    // Whether the host's table of standard codes holds the official codes.
    static bool tabelaCarregada(hostdb::Connection& db);
    bool tabelaCarregada() const { return tabelaCarregada(contas_.connection()); }
    // The row of a standard code typed by hand while the official table is
    // not loaded, made on first use; null once the table is loaded.
    static hostdb::Value codigoDigitado(hostdb::Connection& db, const std::string& codigo,
                                        const std::string& tributo);

    void B_CodPadraoParteBClick();
    void DBE_CodigoPadraoParteBExit();
    void DTEDT_CriacaoExit();
    void DBC_TipoChange();

  private:
    bool editando() const;

    hostdb::Dataset& contas_;
    hostdb::Dataset& apuracao_;
};

}  // namespace computation
