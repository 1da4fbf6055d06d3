#pragma once
#include <QString>
#include <memory>

#include "computation/ApuracaoRegras.h"
#include "computation/ConsultasDetalhe.h"
#include "computation/OrigemDetalhe.h"
#include "computation/TF_ExportacaoECD_90.h"
#include "framework/TF_DetailGrid5.h"
#include "hostdb/StoredFile.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class TF_Mensagem;
}  // namespace framework

namespace computation {

class AbaConsolidacao;
class AbaFechamento;
class AbaGerais;
class AbaLancamentosExtemporaneos;
class AbaY600;
class AbaIrpjCsll;
class PainelSimNao;

// Detail window of one computation. It owns no copy of the record: every
// control is bound to the list window's MainTable, which it edits in place.
class TF_ApuracaoContabilDetalhe : public framework::TF_DetailGrid5, public ChamadorECD {
    Q_OBJECT
  public:
    explicit TF_ApuracaoContabilDetalhe(const OrigemDetalhe& lista, QWidget* parent = nullptr);
    ~TF_ApuracaoContabilDetalhe() override;

    // Operations other windows call.
    bool ApuracaoFechada(int64_t idApuracao);
    bool ExisteApuracaoAnterior();
    bool ExisteApuracaoPosterior();
    void AtivaDesativaCampos();
    void gerenciaCriterioReceita();

    // What the list's save rule reads from this window.
    bool contadorResponsavelLegal() const;
    bool procuradorResponsavelLegal() const;
    QString versaoECD() const;
    QString versaoECF() const;
    // Copies the codes of the chosen qualification rows into the record.
    void copiaCodigosQualificacao(hostdb::Dataset& apuracao);
    void focaEstimativaMensal();
    // Sets up the CSLL-rate question without touching its value.
    void configuraAliquotaCsll(const OpcoesAliquotaCsll& opcoes);

    // What the file generators call back.
    void mostraMensagem(bool ativa, const QString& tipoArquivo) override;
    void GravaArquivoECD(const std::string& arquivo) override;
    int64_t empresaSelecionada() const override;
    bool continuaGeracao(int64_t registros) override;

    // The generator window of an ECD layout label; none when that layout is
    // not written here.
    std::unique_ptr<TF_ExportacaoECD_90> criaGeradorECD(const QString& versao);

    // The waiting window shown while a file is written.
    framework::TF_Mensagem* F_Mensagem = nullptr;

    // Header.
    framework::DBEdit* edtApuracao;
    QLabel* lblEmpresa;
    framework::DBDateEdit *edtDataInicial, *edtDataFinal, *edtDataCriacao;
    framework::DBEdit* edtUsuarioCriacao;
    // "Fechada em dd/mm/aaaa por USUÁRIO" or "Em aberto", from the stored row.
    QLabel* lblSituacao;
    QGroupBox* gbConsolidadaCnpj;
    QLabel* lblCnpjMatriz;
    QPlainTextEdit* memFiliais;
    // Tabs.
    QTabWidget *pgcPrincipal, *pgcParametros;
    QWidget *tsParametros, *tsFechamento, *tsConsolidacao, *tsLancamentosExtemporaneos, *tsIrpjCsll;
    QScrollArea *tsQuestionario, *tsTiposPrograma;
    AbaGerais* gerais = nullptr;
    PainelSimNao* questionario = nullptr;
    PainelSimNao* tiposPrograma = nullptr;
    AbaFechamento* fechamento = nullptr;
    AbaConsolidacao* consolidacao = nullptr;
    AbaY600* y600 = nullptr;
    AbaLancamentosExtemporaneos* extemporaneos = nullptr;
    AbaIrpjCsll* irpjCsll = nullptr;

    ConsultasDetalhe consultas;

    void FormCreate() override;
    void FormShow() override;
    bool FormClose() override;

  protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void montaCabecalho(QWidget* pai);
    void montaAbas();
    void ligaEventos();

    // Handlers.
    void btnFecharClick();
    void edtDataInicialEnter();
    void regraPeriodo();
    void pgcParametrosChange(int indice);
    void pgcAssinantesChange(int indice);
    void ValidaOuApagaApuracao(const hostdb::Value& novo);

    // The file actions of the "Fechamento" tab.
    void ligaArquivos();
    void btnCaminhoClick(QLineEdit* caminho, const QString& nome);
    void btnGerarECDClick();
    void btnGerarECFClick();
    void btnExportarECDClick();
    void btnExportarECFClick();
    void exportaArquivo(QLineEdit* caminho, hostdb::StoredFileKind arquivo, const QString& tipo);
    void btnAnexarTermoClick();
    void btnExcluirTermoClick();
    void gravaArquivoGerado(const std::string& arquivo, hostdb::StoredFileKind tipo);
    void mostraCarimbo(const std::string& tipo);
    // Runs one update of the computation row, committed at once unless the
    // caller's transaction is open.
    int64_t atualizaApuracao(const std::string& sql,
                             std::vector<std::pair<std::string, hostdb::Value>> params);

    // Field rules.
    void regraScp();
    void regraDataSituacao();
    void regraEscrituracao();
    void regraAbaIrpj();
    void regraAbaProgramas();
    void regraRttFcont(const std::string& campo);
    void regraQualificacao(int assinante);
    void regraSubstituta();
    void regraCnpjCpf(framework::DBEdit* edit);
    void validaCnpjCpf(framework::DBEdit* edit, const hostdb::Value& novo);
    void aplicaMascara(framework::DBEdit* edit);

    void atualizaVersoes();
    void mostraSituacao();
    void carregaResponsaveis();
    void montaFiliais();
    void salva();
    bool editando() const;
    bool fechada() const { return apFechada; }
    void atribui(const char* campo, const hostdb::Value& valor);
    int anoInicial() const;

    // Hooks of the tabs filled by their own windows.
    void preparaConsolidacao();
    void preparaLalurLacs();
    void preparaY600();

    OrigemDetalhe lista_;
    hostdb::Dataset& apuracao_;
    QString NewDataInicial, OldDataInicial;
    bool apFechada = false;
    bool gerando_ = false;  // an ECF file is being written
    bool mudandoAba_ = false;
    int ouvinte_ = 0;
    QString versaoEcd_, versaoEcf_;
};

}  // namespace computation
