#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/TF_Print_Form5.h"
#include "sped/Generation.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

namespace hostdb {
class Connection;
}
namespace sped::ecd {
enum class EcdField;
}

namespace computation {

// What an ECD generator window asks of the window that opened it.
class ChamadorECD {
  public:
    virtual ~ChamadorECD() = default;
    // Shows (ativa) or hides the waiting window for a file of the given kind.
    virtual void mostraMensagem(bool ativa, const QString& tipoArquivo) = 0;
    // Stores the run's complete file, read from `arquivo`, into the
    // computation; called before the file takes its final name.
    virtual void GravaArquivoECD(const std::string& arquivo) = 0;
    // The company chosen in the computation list; 0 when none.
    virtual int64_t empresaSelecionada() const = 0;
    // Called during the run with the records written so far; false when the
    // user asked it to stop.
    virtual bool continuaGeracao(int64_t registros) {
        (void)registros;
        return true;
    }
};

// Thrown from the progress callback to stop a run the user cancelled.
struct GeracaoCancelada : sped::Cancelled {};

// "Geração do arquivo %1 cancelada..." for ECD or ECF.
extern const QString kMsgCancelada;

// The ECD file of layout 9.00: the user picks company, branches, order
// number and the natures of the associated books; the opener fills and locks
// what comes from the computation. "&Gerar Arquivo" writes the file.
class TF_ExportacaoECD_90 : public framework::TF_Print_Form5 {
    Q_OBJECT
  public:
    TF_ExportacaoECD_90(hostdb::Connection& database, ChamadorECD* chamador,
                        QWidget* parent = nullptr);

    int64_t vIdApuracaoContabil = 0;

    QComboBox* DBLookupComboBox1;
    QPlainTextEdit* MemoFilial;
    QToolButton* b_filial;
    QLineEdit *cxDateEdit1, *cxDateEdit2;
    QLineEdit* Edit2;
    QComboBox* CB_IndicadorTipoECD;
    QLineEdit* EdCodigoSCP;
    QGroupBox* rdgFinalidade;
    QButtonGroup* grupoFinalidade;
    QLabel* lblHash;
    QLineEdit* edtHash;
    QGroupBox* GroupBox1;
    std::array<QCheckBox*, 12> CheckBox{};  // CheckBox1 .. CheckBox12
    QLineEdit* EditCaminho;
    QToolButton* SpeedButton2;

    // Key of the company lookup; false when the company is not listed.
    bool setEmpresa(int64_t codigo);
    int64_t empresa() const;
    void setFinalidade(int indice);
    int finalidade() const;

    // A run ended with the complete file under its final name.
    bool arquivoGerado() const { return arquivoGerado_; }

    void B_VisualizaClick() override;
    void FormShow() override;
    bool FormKeyPress(QKeyEvent* event) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The layout label the engine writes.
    virtual std::string leiaute() const { return "9.00"; }

  private:
    struct Empresa {
        int64_t codigo;
        QString nome;
        std::string forma;  // FORMA_ESCRITURACAO_SPED
    };
    void abreEmpresas();
    void empresaMudou();
    void naturezasPelaForma();
    void b_filialClick();
    void SpeedButton2Click();
    void rdgFinalidadeClick();
    void naturezaClicada(int indice);
    QWidget* controle(sped::ecd::EcdField campo) const;

    hostdb::Connection& db_;
    ChamadorECD* chamador_;
    std::vector<Empresa> empresas_;
    int64_t ultimaEmpresa_ = 0;
    bool arquivoGerado_ = false;
};

}  // namespace computation
