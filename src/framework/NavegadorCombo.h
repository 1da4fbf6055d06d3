#pragma once
#include <QComboBox>
#include <memory>
#include <string>

#include "hostdb/Dataset.h"

namespace framework {

// A pick list over a record set: one item per row (the display field's text),
// the current item following the record set's cursor and moving it.
class NavegadorCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit NavegadorCombo(QWidget* parent = nullptr);
    ~NavegadorCombo() override;

    void setRegistros(hostdb::Dataset* registros, const std::string& campoExibicao);
    hostdb::Dataset* registros() const { return ds_; }

  private:
    void recarrega();
    void segueCursor();
    void desliga();
    hostdb::Dataset* ds_ = nullptr;
    std::string campo_;
    int ouvinte_ = 0;
    // Expires with the record set's listeners, so a record set destroyed
    // first is never touched again.
    std::weak_ptr<int> vivo_;
    bool sincronizando_ = false;
};

}  // namespace framework
