#pragma once
#include <memory>
#include <string>

#include "framework/TF_DetailGrid5.h"
#include "hostdb/Dataset.h"
#include "hostdb/routines/LalurLacs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace framework {
class DBEdit;
class DBGrid;
class DBNumberEdit;
class MestreDetalhe;
class SpeedButton;
}  // namespace framework

namespace computation {

// The window of one Part A line (LALUR M300 or LACS M350) over the detail
// window's line row: its value and history, its Part B entries, and the
// accounting accounts behind it with their journal entries. Every change of
// the breakdown is written at once and values the line again.
class DemonstracaoLucroDetalhes : public framework::TF_DetailGrid5 {
    Q_OBJECT
  public:
    using Livro = hostdb::routines::LalurLacs::Livro;
    DemonstracaoLucroDetalhes(Livro livro, hostdb::Connection& db, int64_t empresa,
                              QWidget* parent = nullptr);
    ~DemonstracaoLucroDetalhes() override;

    framework::DBEdit *edtCodigo, *edtDescricao, *edtHistorico;
    framework::DBNumberEdit* edtValor;
    QTabWidget* pgcDetalhes;
    QWidget *tsParteB, *tsContas;
    framework::SpeedButton *B_AddParteB, *B_ModParteB, *B_ExcluiParteB;
    framework::DBGrid* grdParteB;
    framework::SpeedButton *B_AddConta, *B_ExcluiConta;
    framework::DBGrid* grdContas;
    QGroupBox* gbLancamentos;
    framework::SpeedButton* B_ExcluiLancamento;
    framework::DBGrid* grdLancamentos;
    QLineEdit* edtTotalLancamentos;
    QLabel* lblSiglaLancamentos;

    // M305/M355, M310/M360 and M312/M362 of the line.
    std::unique_ptr<hostdb::Dataset> Q_ParteB, Q_Contas, Q_Lancamentos;

    void FormShow() override;

    // Adds an accounting account to the line: `conta` is the account's
    // internal code (the search dialog's choice); an account the line has
    // already is ignored.
    void adicionaConta(int64_t conta);
    // The account search; returns the chosen internal code, null for none.
    hostdb::Value pesquisaConta();
    // The search list of accounts for the line's period.
    std::string sqlPesquisaContas() const;

    void B_AddContaClick();
    void B_ExcluiContaClick();
    void B_ExcluiLancamentoClick();
    void B_ExcluiParteBClick();
    // The Part B entry window over the list, for a new entry or the current one.
    void B_AddParteBClick();
    void B_ModParteBClick();

  private:
    void abreListas();
    void reabre(hostdb::Dataset& d);
    void regraValor();
    void totalLancamentos();
    void recalculaLinha();
    void editaParteB(bool novo);
    int64_t idLinha() const;
    hostdb::Connection& db() const { return *db_; }

    Livro livro_;
    int64_t empresa_;
    hostdb::Connection* db_;
    std::unique_ptr<framework::MestreDetalhe> contasLancamentos_;
    int ouvinte_ = 0;
};

}  // namespace computation
