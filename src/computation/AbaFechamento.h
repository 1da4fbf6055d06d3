#pragma once
#include <QWidget>

#include "computation/ConsultasDetalhe.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBMemo;
class DBRadioGroup;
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
    QWidget* pnlSubstituta;
    framework::DBEdit *edtHashSubstituida, *edtArquivoRtf;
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
    framework::DBMemo* memJustificativa;
};

}  // namespace computation
