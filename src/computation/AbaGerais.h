#pragma once
#include <QWidget>

#include "computation/ConsultasDetalhe.h"

class QTabWidget;

namespace framework {
class DBCheckBox;
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;
class DBRadioGroup;
}  // namespace framework

namespace computation {

class AbaAssinantes;

// General ECF/ECD parameters of a computation, with the sub-tabs of the
// signers and of the partners (Y600).
class AbaGerais : public QWidget {
    Q_OBJECT
  public:
    AbaGerais(hostdb::Dataset* dados, ConsultasDetalhe& q, QWidget* parent = nullptr);

    framework::DBRadioGroup* rdgFormaApuracao;
    framework::DBLookupCombo *cbxSituacaoEspecial, *cbxInicioPeriodo, *cbxTipoEcdEcf,
        *cbxFormaTributacao, *cbxFormaTribPeriodo, *cbxQualificacaoPJ, *cbxEstimativaMensal,
        *cbxEscrituracao, *cbxCodQualifAssinante, *cbxAvaliacaoEstoque, *cbxCriterioReceita,
        *cbxPlanoReferencial;
    framework::DBNumberEdit *edtPatrimonioRemanescente, *edtQtdScp;
    framework::DBDateEdit* edtDataSitEspecial;
    framework::DBEdit* edtCodigoScp;
    framework::DBCheckBox* chkMudancaPlanoContas;
    QTabWidget* pgcAssinantes;
    AbaAssinantes* tsAssinantes;
    QWidget* tsY600;  // filled by the partners' tab
};

}  // namespace computation
