#pragma once
#include <QLabel>
#include <QLineEdit>
#include <functional>

#include "framework/ComboBox.h"
#include "framework/TF_Single_Form5.h"
#include "hostdb/Connection.h"
#include "hostdb/Date.h"

namespace framework {
class SpeedButton;
}

namespace computation {

// Copies the parametrization of one period of the current computation into
// a period of an open computation (the same one or another, of any company).
// The three books differ only in the routine that copies and in what is
// recalculated afterwards.
class CopiaParametrizacao : public framework::TF_Single_Form5 {
    Q_OBJECT
  public:
    enum class Livro { M300, M350, L210 };
    struct Origem {
        int64_t idApuracao = 0;
        hostdb::Date dataInicial, dataFinal;
        std::string forma;  // ECF_FORMA_APURACAO
        int periodo = 0;    // the page the user is looking at (0 to 3)
    };
    // `recalcula` works out the automatic lines of a destination computation
    // (company, start, end, id); `retoma` puts the detail record back into edit.
    using Recalculo =
        std::function<void(int64_t, const hostdb::Date&, const hostdb::Date&, int64_t)>;
    CopiaParametrizacao(Livro livro, hostdb::Connection& db, Origem origem, Recalculo recalcula,
                        std::function<void()> retoma, QWidget* parent = nullptr);

    QLineEdit* EDT_Apuracao;
    QLabel* LBLDataApuracao;
    framework::ComboBox* CMB_Periodo;
    QLineEdit* EDT_ApuracaoDestino;
    framework::SpeedButton* B_ApuracaoDestino;
    QLabel* LBLDescApuracaoDestino;
    framework::ComboBox* CMB_PeriodoDestino;
    framework::SpeedButton* B_Copiar;

    void FormShow() override;
    void B_ApuracaoDestinoClick();
    void EDT_ApuracaoDestinoExit();
    void B_CopiarClick();

  private:
    // Reads the destination; false (after the message) when missing or closed.
    bool leDestino(bool montaPeriodos);
    bool temValorNoDestino(const std::string& periodo) const;

    Livro livro_;
    hostdb::Connection& db_;
    Origem origem_;
    Recalculo recalcula_;
    std::function<void()> retoma_;

    int64_t FIdApuracaoContabilDestino = 0;
    hostdb::Date FDataInicialDestino, FDataFinalDestino;
    int64_t FIdEmpresa = 0;
    int FAnoDestino = 0;
};

class TF_Copiar_Parametrizacao_M300 : public CopiaParametrizacao {
  public:
    TF_Copiar_Parametrizacao_M300(hostdb::Connection& db, Origem o, Recalculo r,
                                  std::function<void()> retoma, QWidget* parent = nullptr)
        : CopiaParametrizacao(Livro::M300, db, o, std::move(r), std::move(retoma), parent) {}
};
class TF_Copiar_Parametrizacao_M350 : public CopiaParametrizacao {
  public:
    TF_Copiar_Parametrizacao_M350(hostdb::Connection& db, Origem o, Recalculo r,
                                  std::function<void()> retoma, QWidget* parent = nullptr)
        : CopiaParametrizacao(Livro::M350, db, o, std::move(r), std::move(retoma), parent) {}
};
class TF_Copiar_Parametrizacao_L210 : public CopiaParametrizacao {
  public:
    TF_Copiar_Parametrizacao_L210(hostdb::Connection& db, Origem o, Recalculo r,
                                  std::function<void()> retoma, QWidget* parent = nullptr)
        : CopiaParametrizacao(Livro::L210, db, o, std::move(r), std::move(retoma), parent) {}
};

}  // namespace computation
