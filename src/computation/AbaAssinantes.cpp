/*
 * Builds the tab where the two signers are entered side by side. One routine creates both groups,
 * with control names and column names derived from prefixes, and binds the fields to the same
 * dataset. The constructor then adds what differs or spans both: upper case for one name, and the
 * mutual exclusion of the two responsibility buttons.
 */
#include "computation/AbaAssinantes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

#include "computation/Controles.h"
#include "framework/DBDateEdit.h"
#include "framework/DBEdit.h"
#include "framework/DBLookupCombo.h"

namespace computation {

AbaAssinantes::AbaAssinantes(hostdb::Dataset* dados, ConsultasDetalhe& q, QWidget* parent)
    : QWidget(parent) {
    auto* l = new QHBoxLayout(this);
    contador =
        criaGrupo("Contador", "Contador", "ECF_CONTADOR_", "ID_ECF_COD_QUALIFICACAO", dados, q);
    procurador = criaGrupo("Procurador", "Procurador / Diretor", "ECF_PROCURADOR_",
                           "ID_ECF_PROC_COD_QUALIFICACAO", dados, q);
    l->addWidget(contador.grupo);
    l->addWidget(procurador.grupo);

    // The attorney's name is kept in upper case.
    maiusculas(procurador.edtNome);
    // Only one of the two signers is the legally responsible one.
    auto exclusivo = [](QRadioButton* a, QRadioButton* b) {
        connect(a, &QRadioButton::toggled, b, [b](bool on) {
            if (on) b->setChecked(false);
        });
    };
    // Both directions are needed. Checking one button clears the other, whose toggled(false) does
    // nothing more, so the signals do not chase each other.
    exclusivo(contador.rbResponsavel, procurador.rbResponsavel);
    exclusivo(procurador.rbResponsavel, contador.rbResponsavel);
}

// p builds object names and c builds column names: for the accountant, "edt" + p + "Nome" gives
// edtContadorNome and c + "NOME" gives ECF_CONTADOR_NOME. The qualification column does not follow
// that prefix and is therefore passed whole.
AbaAssinantes::Grupo AbaAssinantes::criaGrupo(const QString& p, const QString& titulo,
                                              const std::string& c, const std::string& idQualif,
                                              hostdb::Dataset* dados, ConsultasDetalhe& q) {
    Grupo g{};
    g.grupo = new QGroupBox(titulo, this);
    g.grupo->setObjectName("gb" + p);
    auto* w = g.grupo;
    auto* grade = new QGridLayout(w);
    g.edtCnpjCpf = novoEdit(w, "edt" + p + "CnpjCpf", dados, c + "CNPJ_CPF");
    g.edtNome = novoEdit(w, "edt" + p + "Nome", dados, c + "NOME");
    g.edtCrc = novoEdit(w, "edt" + p + "Crc", dados, c + "CRC");
    g.edtFone = novoEdit(w, "edt" + p + "Fone", dados, c + "FONE");
    g.edtEmail = novoEdit(w, "edt" + p + "Email", dados, c + "EMAIL");
    g.cbxUf = novoCombo(w, "cbx" + p + "Uf", dados, c + "CRC_UF", &q.Q_UF, "UF", "UF");
    g.cbxUf->setProperty("dicaPropria", true);
    g.cbxUf->setToolTip("UF que expediu o CRC");
    g.edtValidade = novaData(w, "edt" + p + "Validade", dados, c + "CRC_DATA");
    g.cbxQualificacao = novoCombo(w, "cbx" + p + "Qualificacao", dados, idQualif,
                                  &q.Q_QualifAssinante, "ID_ECF_COD_QUALIFICACAO", "DESCRICAO");
    g.rbResponsavel = new QRadioButton("Responsável Legal", w);
    g.rbResponsavel->setObjectName("rb" + p + "Responsavel");
    // Qt's own exclusivity works among buttons of one parent, and these two sit in different
    // boxes, so the constructor's connections do the pairing. With it off, clicking a checked
    // button clears it, so neither signer may be chosen.
    g.rbResponsavel->setAutoExclusive(false);
    linha(grade, 0, 0, "CNPJ/CPF", g.edtCnpjCpf);
    linha(grade, 1, 0, "Nome", g.edtNome);
    linha(grade, 2, 0, "CRC", g.edtCrc);
    linha(grade, 3, 0, "Fone", g.edtFone);
    linha(grade, 4, 0, "e-mail", g.edtEmail);
    linha(grade, 5, 0, "UF", g.cbxUf)->setToolTip("UF que expediu o CRC");
    linha(grade, 6, 0, "Validade", g.edtValidade);
    linha(grade, 7, 0, "Qualificação", g.cbxQualificacao);
    grade->addWidget(g.rbResponsavel, 8, 1);
    // The empty row after the button takes the spare height and keeps the fields together at the
    // top.
    grade->setRowStretch(9, 1);
    return g;
}

}  // namespace computation
