#pragma once
#include <QWidget>

#include "computation/ConsultasDetalhe.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class DBRadioGroup;
class SpeedButton;
}  // namespace framework

namespace computation {

// Closing of a computation and the ECD and ECF groups (version, purpose, the
// substitute ECD and its term responsible, the ECF justification).
class AbaFechamento : public QWidget {
    Q_OBJECT
  public:
    AbaFechamento(hostdb::Dataset* dados, ConsultasDetalhe& q, QWidget* parent = nullptr);

    framework::DBDateEdit* edtDataFechamento;
    framework::DBEdit* edtUsuarioFechamento;
    QPushButton* btnFechar;

    QGroupBox* gbECD;
    QLabel* lblVersaoECD;
    framework::DBRadioGroup* rdgFinalidadeECD;
    framework::DBDateEdit* edtUltimaGeracaoECD;
    framework::DBEdit* edtUsuarioECD;
    // Where the file is written; not bound, chosen for each generation.
    QLineEdit* edtCaminhoECD;
    QToolButton* btnCaminhoECD;
    QPushButton *btnGerarECD, *btnExportarECD;
    QWidget* pnlSubstituta;
    framework::DBEdit *edtHashSubstituida, *edtArquivoRtf;
    framework::SpeedButton *btnAnexarTermo, *btnExcluirTermo;
    framework::DBLookupCombo* cbxMotivoSubstituicao;
    QGroupBox* gbResponsavelTermo;
    framework::DBEdit *edtTermoCnpjCpf, *edtTermoNome, *edtTermoCrc, *edtTermoFone, *edtTermoEmail;
    framework::DBLookupCombo* cbxTermoUf;
    framework::DBDateEdit* edtTermoValidade;
    framework::DBLookupCombo* cbxTermoQualificacao;

    QGroupBox* gbECF;
    QLabel* lblVersaoECF;
    QGroupBox* rdgFinalidadeECF;  // not bound: chosen for each generation
    QRadioButton* rbEcfFinalidade[3];
    framework::DBDateEdit* edtUltimaGeracaoECF;
    framework::DBEdit* edtUsuarioECF;
    QLineEdit* edtCaminhoECF;
    QToolButton* btnCaminhoECF;
    QPushButton *btnGerarECF, *btnExportarECF;
    framework::DBMemo* memJustificativa;
};

}  // namespace computation
