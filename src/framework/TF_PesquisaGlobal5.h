#pragma once
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/BaseForm.h"
#include "framework/DBGrid.h"
#include "framework/SpeedButton.h"
#include "framework/ToolBarPanel.h"
#include "hostdb/Dataset.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;

namespace framework {

enum class pgStyle { pgSingle, pgWordSearch };

// Modal search dialog: shows the rows of a caller's SELECT, lets the user
// narrow them by a condition on one column and sort by a clicked title, and
// returns one column of the picked row (null when cancelled).
class TF_PesquisaGlobal5 : public BaseForm {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    TF_PesquisaGlobal5(hostdb::Connection& database, QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    void setDatabase(hostdb::Connection& database);

    // Positions count from 1; OrderField empty for no initial ordering. The
    // statement's own parameters (":name") are bound to `Params`.
    using Parametros = std::vector<std::pair<std::string, hostdb::Value>>;
    hostdb::Value Open(const std::string& SQL, int ResultField, int DefaultField,
                       int DefaultOperator, pgStyle Style, const std::string& OrderField = {},
                       Parametros Params = {});

    // The comparison of a word search: the SQL operator and the value it is
    // bound to (the typed text trimmed, with LIKE's "%" where the operator
    // asks); nothing for an operator not in the list.
    struct Condicao {
        QString operador;
        QString valor;
    };
    static std::optional<Condicao> Predicado(const QString& operador, const QString& valor);
    // The name the searched value is bound to.
    static constexpr const char* kParametro = "PESQUISA";

    ToolBarPanel* Panel_ToolBar;
    SpeedButton *B_OK, *B_Cancela, *B_Localiza, *B_Tabela;
    QWidget* Panel1;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton *RadioMaiuscula, *RadioMinuscula, *RadioIdentico;
    DBGrid* DBGrid1;
    std::unique_ptr<hostdb::Dataset> Query;
    QMenu *PopupMenu1, *PopupMenu2;
    QAction *Pesquisar1, *N1, *OK1, *Cancela1, *Localizar1;

    virtual void B_OKClick();
    virtual void B_CancelaClick();
    virtual void B_LocalizaClick();
    // Whether a result column holds text (searched as it is) or numbers and
    // dates (read as text for a word search on PostgreSQL).
    bool colunaDeTexto(const std::string& campo) const;
    virtual void DBGrid1DblClick();
    virtual void DBGrid1TitleClick(int column);
    virtual void Pesquisar1Click();
    virtual void OK1Click();
    virtual void Cancela1Click();
    virtual void Localizar1Click();
    virtual void Word_SearchChange();
    virtual void QueryAfterOpen();
    void FormShow() override;
    bool FormKeyPress(QKeyEvent* event) override;

  private:
    void build();
    void reopen();
    std::string sql_;        // the caller's statement
    Parametros params_;      // and its parameters
    std::string condition_;  // "WHERE <column> <operator> :PESQUISA", or empty
    hostdb::Value value_;    // what :PESQUISA is bound to
    std::string order_;      // "ORDER BY ...", or empty
    pgStyle style_ = pgStyle::pgSingle;
};

}  // namespace framework
