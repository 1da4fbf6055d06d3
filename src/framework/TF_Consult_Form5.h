#pragma once
#include "framework/TF_Single_Form5.h"

namespace framework {

class DBGrid;

// Read-only consultation window.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
  public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    SpeedButton* B_Localiza;
    SpeedButton* b_detalhe;
    SpeedButton* b_imprime;
    SpeedButton* b_grafico;

    virtual void B_LocalizaClick();
    // Orders the grid's dataset by the clicked column (not attached by default).
    virtual void CliqueTitulo(DBGrid* grid, int column);
};

}  // namespace framework
