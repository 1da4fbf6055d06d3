#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"
#include "hostdb/Date.h"

class QTabBar;

namespace framework {
class DBGrid;
class SpeedButton;
}  // namespace framework

namespace computation {

// The inner tab "L210 - Informativo da Composição de Custos": the lines of
// the cost composition of one period (a tab per quarter, none for an annual
// computation), values typed on the editable lines, the calculated lines
// worked out again whenever a value of their period is saved.
class AbaL210 : public QWidget {
    Q_OBJECT
  public:
    // `fechada` answers whether the computation is closed now.
    AbaL210(hostdb::Dataset& apuracao, std::function<bool()> fechada, QWidget* parent = nullptr);
    ~AbaL210() override;

    QTabBar* TbC_L210;
    framework::DBGrid* Grid_L210;
    framework::SpeedButton* SPB_CopyL210;
    std::unique_ptr<hostdb::Dataset> Q_Movimentos_L210;

    // Entering the tab: the grid on its period; the rows of every period made
    // when the computation has none yet.
    void prepara();
    // The period tabs from the stored rows, the first one selected.
    void montaPeriodos();
    // The grid again on the selected period, standing on the same row.
    void reabre();
    // The calculated lines of one period: a quarter (1 to 4) or, with 0, the
    // computation's own period.
    void atualizaCalculadas(int trimestre);
    void AtivaDesativaBotoes();

  private:
    void periodo(int trimestre, hostdb::Date& inicio, hostdb::Date& fim) const;
    int trimestreSelecionado() const;
    void abrePeriodo(int trimestre);
    void trocaPeriodo(int indice);
    void aposGravar();

    hostdb::Dataset& apuracao_;
    std::function<bool()> fechada_;
    int ouvinte_ = 0;
    int trimestreAberto_ = 0;
    bool trocando_ = false;
    bool montando_ = false;
    bool reaberturaPendente_ = false;
};

}  // namespace computation
