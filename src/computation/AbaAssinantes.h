#pragma once
#include <QWidget>

#include "computation/ConsultasDetalhe.h"

class QGroupBox;
class QRadioButton;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
}  // namespace framework

namespace computation {

// The signers of the books: the accountant and the attorney/director, each
// with the "Responsável Legal" choice (not bound: the save rule writes it).
class AbaAssinantes : public QWidget {
    Q_OBJECT
  public:
    struct Grupo {
        QGroupBox* grupo;
        framework::DBEdit *edtCnpjCpf, *edtNome, *edtCrc, *edtFone, *edtEmail;
        framework::DBLookupCombo* cbxUf;
        framework::DBDateEdit* edtValidade;
        framework::DBLookupCombo* cbxQualificacao;
        QRadioButton* rbResponsavel;
    };

    AbaAssinantes(hostdb::Dataset* dados, ConsultasDetalhe& q, QWidget* parent = nullptr);

    Grupo contador;
    Grupo procurador;

  private:
    Grupo criaGrupo(const QString& prefixo, const QString& titulo, const std::string& colunas,
                    const std::string& idQualificacao, hostdb::Dataset* dados, ConsultasDetalhe& q);
};

}  // namespace computation
