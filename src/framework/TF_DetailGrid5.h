#pragma once
#include <QPointer>
#include <functional>
#include <vector>

#include "framework/BaseForm.h"
#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "framework/TranslationTable.h"
#include "hostdb/Dataset.h"

class QAction;
class QMenu;

namespace framework {

// One control state put aside by the read-only switch.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;  // "TSpeedButton", "TMenuItem" or "TDBGrid"
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow;  // entry 0: the window's parked show handler
};

// Modal record window: inserts, edits or deletes one record of a query handed
// in by the caller (the window does not own it). Changes stay in the query's
// cache until Grava applies them in a transaction.
class TF_DetailGrid5 : public BaseForm {
    Q_OBJECT
  public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);

    ToolBarPanel* Panel_ToolBar;
    QWidget *Template_Separator1, *Template_Separator2;
    SpeedButton *B_Novo, *B_Grava, *B_Sair;
    QMenu *PopupMenu1, *PopupMenu2;
    QAction *Novo1, *Grava1, *N1, *Sair1;
    QAction *Adiciona1, *Modifica1, *Exclui1;
    TranslationTable siLang_F_DetailGrid5{"siLang_F_DetailGrid5"};

    std::vector<TSavedObject> SavedObjects;  // entry 0 is the show handler
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    hostdb::Dataset* MainTable = nullptr;
    QPointer<QWidget> FirstTabField;
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;

    // Operations used by other windows.
    void NovoRegistro(hostdb::Dataset& MTable);
    void AlteraRegistro(hostdb::Dataset& MTable);
    void ExcluiRegistro(hostdb::Dataset& MTable, bool Pergunta, int Retorno);
    void Novo();
    void Altera();
    void Grava();
    void Cancela();
    void ExecutaOnExit();

    // Handlers.
    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    virtual void CliqueTitulo(DBGrid* grid, int column);
    void FormCreate() override;
    void FormShow() override;
    void FormActivate() override;
    bool FormClose() override;

    // Gives an inner grid the PopupMenu2 items and their shortcuts.
    void usePopupMenu2(QWidget* grid);

  private:
    void leDireitos();
    void desfazSomenteLeitura();
    void restauraControles();
    void runModal();
};

}  // namespace framework
