#pragma once
#include <QStringList>
#include <string>
#include <vector>

#include "framework/BaseForm.h"
#include "framework/CriterioFiltro.h"
#include "framework/FiltroGlobal.h"
#include "hostdb/Dataset.h"

class QLabel;
class QToolButton;

namespace framework {

class DBGrid;
class SpeedButton;
class ToolBarPanel;

// "Filtro": the user's criteria over the fields of a list's query become the
// query's marked WHERE part; the ordering part stays. Values enter the
// statement only as literals formed by the field's kind.
class TF_FiltroGlobal2 : public BaseForm, public FiltroGlobal {
    Q_OBJECT
  public:
    explicit TF_FiltroGlobal2(hostdb::Connection& database, QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    hostdb::Dataset Q_Criterio_;
    std::string CampoDefault;
    std::vector<std::pair<std::string, hostdb::Value>> ParametersValues;
    bool OK = false;

    ToolBarPanel* Panel_ToolBar;
    SpeedButton *B_OK, *B_Cancela;
    QLabel* Label_Criterio;
    DBGrid* DBCtrlGrid1;
    QWidget* DBNavigator1;
    QToolButton *B_NavInsere, *B_NavExclui;

    // Shows the dialog over the list's query and, on OK, applies the criteria.
    void Filtro(hostdb::Dataset& MTable);

    hostdb::Dataset& Q_Criterio() override { return Q_Criterio_; }
    bool Filtra(hostdb::Dataset& mainTable) override;

    // The field names the field list offers.
    const QStringList& campos() const { return campos_; }
    // Whether a value cell of a row can be typed in (by its operator).
    bool valorEditavel(int row, int valor) const;

    void B_OKClick();
    void B_CancelaClick();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void aplica(hostdb::Dataset& MTable, std::vector<std::string> linhas);
    std::vector<Criterio> criterios() const;
    TipoCampo tipoDe(const hostdb::Dataset& MTable, int field) const;
    void operadorMudou();

    QStringList campos_;
    int ouvinte_ = 0;
    bool mudando_ = false;
};

// Puts the filter dialog behind the list windows' filter button.
void instalaFiltroGlobal();

}  // namespace framework
