#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"

class QGroupBox;

namespace framework {
class DBDateEdit;
class DBGrid;
class MestreDetalhe;
class SpeedButton;
}  // namespace framework

namespace computation {

inline constexpr const char* kMsgDataIniExtemporaneo =
    "Atenção! A Data Inicial deve ser menor que a Data Inicial da Apuração. Por favor, verifique!";
inline constexpr const char* kMsgDataFimAntesIni =
    "Atenção! A Data Final não pode ser menor que a Data Inicial. Por favor, verifique!";
inline constexpr const char* kMsgDataFimExtemporaneo =
    "Atenção! A Data Final deve ser menor que a Data Inicial da Apuração. Por favor, verifique!";
inline constexpr const char* kMsgDatasPesquisa =
    "Atenção! É necessário preencher a Data Início e Data Fim da pesquisa. Por favor, verifique!";
inline constexpr const char* kMsgLancamentoJaExtemporaneo =
    "Este lançamento já foi incluído como extemporâneo, nesta ou em outra apuração (talvez por "
    "outro usuário neste momento). Pesquise novamente e escolha outro lançamento.";

// Journal entries of earlier periods reported late with the computation: the
// list with the items of its current entry, the search of entries to attach
// (with the reason) and detaching. Nothing changes while it is closed.
class AbaLancamentosExtemporaneos : public QWidget {
    Q_OBJECT
  public:
    // `apuracao`: the computation shown; `fechada` reads its stored state.
    AbaLancamentosExtemporaneos(hostdb::Dataset& apuracao, std::function<bool()> fechada,
                                QWidget* parent = nullptr);
    ~AbaLancamentosExtemporaneos() override;

    framework::DBDateEdit *edtDataIniExtemporaneo, *edtDataFimExtemporaneo;
    QGroupBox *gbLancamentos, *gbItens;
    framework::SpeedButton *B_InserirLancaExtemporaneo, *B_ExcluirLancaExtemporaneo;
    framework::DBGrid *grdLancaExtemporaneo, *grdItemLancaExtemporaneo;
    hostdb::Dataset qryLancaExtemporaneo, qryItemLancaExtemporaneo;

    // The list of the computation shown, the search dates empty.
    void abre();
    // Reopens the list.
    void prepara();

    void edtDataIniExtemporaneoExit();
    void edtDataFimExtemporaneoExit();
    void B_InserirLancaExtemporaneoClick();
    void B_ExcluirLancaExtemporaneoClick();
    void qryLancaExtemporaneoBeforeOpen();

    // The reason of the current entry, whole, in a read-only pop-up.
    void mostraMotivo();

    // Attaches the entry with its reason; false (after the message) when
    // someone attached it meanwhile.
    bool anexa(const hostdb::Value& lancamento, const std::string& motivo);

  private:
    bool fechada() const { return fechada_(); }

    hostdb::Dataset& apuracao_;
    std::function<bool()> fechada_;
    std::unique_ptr<framework::MestreDetalhe> itens_;
};

}  // namespace computation
