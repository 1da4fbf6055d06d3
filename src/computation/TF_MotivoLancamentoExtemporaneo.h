#pragma once
#include "framework/TF_Single_Form5.h"

class QPlainTextEdit;

namespace computation {

// Where the user types why a journal entry is reported late.
class TF_MotivoLancamentoExtemporaneo : public framework::TF_Single_Form5 {
    Q_OBJECT
  public:
    explicit TF_MotivoLancamentoExtemporaneo(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    framework::SpeedButton* btnConfirmar;

    void btnConfirmarClick();
    void B_SairClick() override;
};

}  // namespace computation
