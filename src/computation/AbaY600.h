#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"

class QAction;
class QKeyEvent;
class QMenu;

namespace framework {
class DBGrid;
class SpeedButton;
}  // namespace framework

namespace computation {

class TF_ApuracaoContabilY600;

// The partners, holders, directors and board members (Y600) of the
// computation: a read-only grid with its buttons, each row edited in its own
// record window. Nothing changes while the computation is closed.
class AbaY600 : public QWidget {
    Q_OBJECT
  public:
    // `apuracao`: the computation being shown; `fechada` reads its stored state.
    AbaY600(hostdb::Dataset& apuracao, std::function<bool()> fechada, QString mascaraCpf,
            QString mascaraCnpj, QWidget* parent = nullptr);
    ~AbaY600() override;

    hostdb::Dataset Q_Y600;
    framework::DBGrid* grdY600;
    framework::SpeedButton *btnAdicionarY600, *btnModificaY600, *btnExcluirY600;
    QMenu* PopupY600;
    QAction *Adiciona1, *Modifica1, *Exclui1;
    std::unique_ptr<TF_ApuracaoContabilY600> F_ApuracaoContabilY600;

    // Reopens the grid for the computation shown.
    void prepara();

    void btnAdicionarY600Click();
    void btnModificaY600Click();
    void btnExcluirY600Click();
    void Q_Y600AfterInsert();
    void Q_Y600AfterOpen();
    void Q_Y600BeforePost();

  protected:
    // Insert, Enter and Ctrl+Delete in the grid are its menu's, not the
    // window's keys.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAction* acaoDaTecla(QKeyEvent* event) const;
    // The buttons are off on a closed computation; the state is read again.
    bool livre(const framework::SpeedButton* botao) const;

    hostdb::Dataset& apuracao_;
    std::function<bool()> fechada_;
};

}  // namespace computation
