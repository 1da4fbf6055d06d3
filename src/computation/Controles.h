#pragma once
#include <QKeySequence>
#include <QString>
#include <functional>
#include <string>

#include "hostdb/Dataset.h"

class QAction;
class QColor;
class QMenu;
class QGridLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace framework {
class DBDateEdit;
class DBEdit;
class DBLookupCombo;
class DBNumberEdit;
}  // namespace framework

// Small builders for the bound controls of the computation windows: each
// control is named after its component and bound to its field.
namespace computation {

framework::DBEdit* novoEdit(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                            const std::string& campo);
framework::DBDateEdit* novaData(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                const std::string& campo);
framework::DBNumberEdit* novoNumero(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                    const std::string& campo);
framework::DBLookupCombo* novoCombo(QWidget* pai, const QString& nome, hostdb::Dataset* dados,
                                    const std::string& campo, hostdb::Dataset* lista,
                                    const std::string& chave, const std::string& texto);

// A control that only shows its field: never editable, left alone by the
// editing-state switch.
void marcaFixo(QWidget* controle);
bool ehFixo(const QWidget* controle);

// A label and its control on one row of a grid.
QLabel* linha(QGridLayout* grade, int linha, int coluna, const QString& rotulo, QWidget* controle);

// An item of a grid's pop-up menu, its shortcut active while the grid has the
// focus; the menu pops up on the grid's context request.
QAction* itemDeGrade(QMenu* menu, QWidget* grade, const char* nome, const QString& texto,
                     const QKeySequence& tecla, std::function<void()> acao);
void ligaMenuDeGrade(QMenu* menu, QWidget* grade);

// Keeps what is typed in upper case, the cursor where it was.
void maiusculas(QLineEdit* edit);

// Background of an edit or combo.
void pinta(QWidget* controle, const QColor& cor);

// Colours of the editing state.
QColor corJanela();
QColor corMenu();
QColor corFechada();
QColor corBotao();

}  // namespace computation
