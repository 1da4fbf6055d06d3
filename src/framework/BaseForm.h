#pragma once
#include <QDialog>
#include <QKeySequence>
#include <QVBoxLayout>
#include <functional>

class QMenu;

namespace framework {

// What every window of the module shares: the handlers of the window's life
// (create, show, activate, close, key press) run through the guard; every way
// of closing (a button, Esc, the system menu) passes FormClose; with key
// preview on, the window sees keys before its controls.
class BaseForm : public QDialog {
    Q_OBJECT
  public:
    explicit BaseForm(QWidget* parent = nullptr);

    bool KeyPreview = false;
    // The show handler; a record window parks it while read-only.
    std::function<void()> OnShow;

    // Ends the window with a modal result (through FormClose).
    void closeWith(int modalResult);
    void reject() override { close(); }

    // The handlers; a derived window that overrides one calls the base first.
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormActivate() {}
    // Return false to keep the window open.
    virtual bool FormClose() { return true; }
    // Return true when the key was used (it then goes no further).
    virtual bool FormKeyPress(QKeyEvent* event);

  protected:
    // The Enter rule: the focus goes to the next control, except in a memo
    // (when memoKeepsEnter) and in a data grid, where the column moves right.
    bool enterKeyRule(QKeyEvent* event, bool memoKeepsEnter);

    // Area under the toolbar for the window's own controls.
    QVBoxLayout* body() const { return body_; }
    QVBoxLayout* mainLayout() const { return main_; }
    // Creates a menu item (QAction) named `name`, listed in `menu` and active
    // anywhere in the window through its shortcut.
    QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QKeySequence& shortcut = {});
    QMenu* addPopupMenu(const QString& name);
    QMenu* popupMenu() const { return popup_; }

    // Size and position are kept per user (QSettings, by the window's object
    // name) and given back at the next opening; a window never opens larger
    // than the screen's free area or outside it.
    void restauraGeometria();
    void guardaGeometria() const;
    void cabeNaTela();

    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QVBoxLayout* main_;
    QVBoxLayout* body_;
    QMenu* popup_ = nullptr;
    bool created_ = false;
    bool geometriaRestaurada_ = false;
    int pendingResult_ = 0;
};

}  // namespace framework
