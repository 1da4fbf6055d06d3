#pragma once
#include <QLineEdit>
#include <functional>

namespace framework {

// Single-line number edit: while focused it shows the value with `Decimals`
// decimals and a decimal comma, and takes only what a number can hold; out of
// focus it shows thousands separators. A set range is checked on leaving.
class TNumEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return alignment(); }
    void setAlignment_(Qt::Alignment a) { setAlignment(a | Qt::AlignVCenter); }
    int Decimals() const { return decimals_; }
    void setDecimals(int decimals);
    bool ShowSeparator() const { return showSeparator_; }
    void setShowSeparator(bool show);
    double Value() const;
    void setValue(double value);
    // Both 0: no range.
    double MinValue = 0, MaxValue = 0;
    std::function<void(TNumEdit*)> OnOutOfRange;

    // Refused keys so far (each one beeps).
    int bipes() const { return bipes_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void bipe();
    QString textoEdicao(double v) const;
    QString textoExibicao(double v) const;
    int decimals_ = 2;
    bool showSeparator_ = true;
    int bipes_ = 0;
    bool selecionaNoClique_ = false;
};

}  // namespace framework
