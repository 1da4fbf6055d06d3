#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "framework/UserRights.h"
#include "hostdb/Dataset.h"

namespace framework {

class DBGrid;
class SpeedButton;
class ToolBarPanel;

// A grid with its own toolbar over one record set, to sit in a tab: "&Novo"
// appends a row, "&Exclui" deletes the current one after the question,
// "&Grava" posts the row being edited and "&Cancela" drops that edit. The
// buttons follow the user's rights, the record set's state and the read-only
// switch. Keys as in the record windows: Insert new, Ctrl+Delete delete,
// Ctrl+S post, Esc cancel the row's edit. Rows stay in the record set's cache;
// the window writes them (gravaRegistros), unless GravaAoPostar is set.
class GradePainel : public QWidget {
    Q_OBJECT
  public:
    explicit GradePainel(QWidget* parent = nullptr);
    ~GradePainel() override;

    ToolBarPanel* Panel_ToolBar;
    SpeedButton *B_Novo, *B_Exclui, *B_Grava, *B_Cancela;
    DBGrid* Grade;

    // The record set shown (not owned); the rights are read from its connection.
    void setRegistros(hostdb::Dataset* registros);
    hostdb::Dataset* registros() const { return ds_; }
    void setDireitos(const UserRights& direitos);
    const UserRights& direitos() const { return direitos_; }

    // Readable, not editable: no insert, delete or typing; the rows are still
    // scrolled, selected and copied.
    void setSomenteLeitura(bool on);
    bool somenteLeitura() const { return somenteLeitura_; }

    // Each posted row is written at once, in its own transaction.
    bool GravaAoPostar = false;

    void Novo();
    void Exclui();
    void Grava();
    void Cancela();
    void AtivaDesativaBotoes();

  protected:
    // The panel's keys win over the window's shortcuts while the grid has
    // the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool tecla(QKeyEvent* event, bool executa);
    void desliga();
    hostdb::Dataset* ds_ = nullptr;
    int ouvinte_ = 0;
    // Expires with the record set's listeners, so a record set destroyed
    // first is never touched again.
    std::weak_ptr<int> vivo_;
    UserRights direitos_;
    bool somenteLeitura_ = false;
};

}  // namespace framework
