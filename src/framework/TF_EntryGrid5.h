#pragma once
#include <functional>

#include "framework/BaseForm.h"
#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "framework/TranslationTable.h"
#include "hostdb/Dataset.h"

class QAction;
class QMenu;

namespace framework {

class FiltroGlobal;

// List (browse) window over one query, MainTable, whose SQL and update
// statements the derived window gives. Buttons follow the user's rights and
// whether there is a current record.
class TF_EntryGrid5 : public BaseForm {
    Q_OBJECT
  public:
    explicit TF_EntryGrid5(hostdb::Connection& database, QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    hostdb::Dataset MainTable;
    hostdb::Dataset Q_Criterio_Filtro2;
    TranslationTable siLang_F_EntryGrid5{"siLang_F_EntryGrid5"};

    QWidget* Template_Panel1;
    ToolBarPanel* Panel_ToolBar;
    QWidget *Template_Separator1, *Template_Separator2, *Template_Separator3;
    SpeedButton *B_Novo, *B_Altera, *B_Exclui, *B_Localiza, *B_Pesquisa_Principal, *B_Filtro,
        *B_Print, *B_Sair;
    QMenu* PopupMenu1;
    QAction *Novo1, *Altera1, *Exclui1, *N1, *Filtro1, *Imprime1, *N2, *Sair1;

    FiltroGlobal* F_FiltroGlobal2 = nullptr;  // the filter dialog while it is open
    bool NO_Insert = false, NO_Update = false, NO_Delete = false;
    // The grid that the print button lists (the first one set).
    DBGrid* Grid = nullptr;
    DBGrid* cxGridTV = nullptr;
    DBGrid* cxGridBandTV = nullptr;

    void Ativa_Desativa_Botoes();

    // Handlers; B_NovoClick, B_AlteraClick and B_ExcluiClick are the derived list's.
    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_SairClick();
    virtual void B_PrintClick();
    virtual void B_FiltroClick();
    virtual void B_LocalizaClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen();
    virtual void MainTableAfterPost();
    virtual void MainTableAfterDelete();
    virtual void CliqueTitulo(DBGrid* grid, int column);
    virtual void CliqueTituloCxGrid(DBGrid* view);

    void FormShow() override;
    bool FormClose() override;
    bool FormKeyPress(QKeyEvent* event) override;

    // The listing of the print button (installed by the printing part).
    using ImprimeListagem = std::function<void(DBGrid* grid, const QString& title)>;
    static void setImprimeListagem(ImprimeListagem printer);
};

}  // namespace framework
