#pragma once
#include <string>

#include "framework/TF_DetailGrid5.h"
#include "hostdb/Dataset.h"
#include "hostdb/Date.h"
#include "hostdb/routines/LalurLacs.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace framework {
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;
}  // namespace framework

namespace computation {

// The balance of a Part B account as an entry window shows it: the opening
// balance, the entries already made on it in the line's period (the entry
// being edited left out) and what is available. Debit positive, credit negative.
struct SaldoParteB {
    hostdb::Value conta;  // the account's id; null when there is no such account
    std::string descricao, tipo;
    double saldoInicial = 0;
    double lancamento = 0;  // |entries|
    std::string letraLancamento;
    double disponivel = 0;  // |opening balance + entries|
    std::string letraDisponivel;
};

// The Part B entry (M305 or M355) of one Part A line, over the line window's
// list of entries. The account is chosen among the computation's accounts of
// the book's tax that no other entry of the same line uses.
class ParteBDetalhes : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    using Livro = hostdb::routines::LalurLacs::Livro;
    // `idApuracao`, `idLinha`: the computation and the line; `inicio`, `fim`:
    // the line's period.
    ParteBDetalhes(Livro livro, hostdb::Connection& db, int64_t idApuracao, int64_t idLinha,
                   const hostdb::Date& inicio, const hostdb::Date& fim, QWidget* parent = nullptr);

    Livro livro() const { return livro_; }

    framework::DBEdit* edtCodigo;
    QToolButton* B_CodPadraoParteB;
    framework::DBEdit* edtDescricao;
    QLineEdit *edtSaldoInicial, *edtLancamentos, *edtDisponivel;
    QLabel *lblTipoSaldo, *lblLetraLancamentos, *lblLetraDisponivel;
    framework::DBNumberEdit* edtValor;
    framework::DBLookupCombo* cmbTipo;
    hostdb::Dataset Q_Tipos;  // "C" and "D"

    // The account with this code, free on this line, and its balance.
    SaldoParteB saldo(const std::string& codigo) const;
    // The accounts the search offers.
    std::string sqlPesquisaContas() const;
    // Refreshes the balance rows from the entry's account.
    void AtualizaSaldos();

    void FormShow() override;
    void B_GravaClick() override;
    void B_CodPadraoParteBClick();
    void edtCodigoExit();

  private:
    bool novo() const;
    hostdb::Value idEntrada() const;
    void mostra(const SaldoParteB& s);

    Livro livro_;
    hostdb::Connection& db_;
    int64_t idApuracao_, idLinha_;
    hostdb::Date inicio_, fim_;
};

// "Detalhes Parte B - LALUR": an M305 entry.
class TF_Detalhes_ParteB : public ParteBDetalhes {
  public:
    TF_Detalhes_ParteB(hostdb::Connection& db, int64_t idApuracao, int64_t idLinha,
                       const hostdb::Date& inicio, const hostdb::Date& fim,
                       QWidget* parent = nullptr)
        : ParteBDetalhes(Livro::Lalur, db, idApuracao, idLinha, inicio, fim, parent) {
        setObjectName("F_Detalhes_ParteB");
        setWindowTitle("Detalhes Parte B - LALUR");
    }
};

// "Detalhes Parte B - LACS": an M355 entry.
class TF_Detalhes_ParteB_Lacs : public ParteBDetalhes {
  public:
    TF_Detalhes_ParteB_Lacs(hostdb::Connection& db, int64_t idApuracao, int64_t idLinha,
                            const hostdb::Date& inicio, const hostdb::Date& fim,
                            QWidget* parent = nullptr)
        : ParteBDetalhes(Livro::Lacs, db, idApuracao, idLinha, inicio, fim, parent) {
        setObjectName("F_Detalhes_ParteB_Lacs");
        setWindowTitle("Detalhes Parte B - LACS");
    }
};

}  // namespace computation
