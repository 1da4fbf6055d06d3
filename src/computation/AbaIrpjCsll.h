#pragma once
#include <QWidget>
#include <functional>

#include "hostdb/Dataset.h"
#include "hostdb/Date.h"

class QTabWidget;

namespace computation {

class AbaL210;
class AbaParteA;

// The "IRPJ e CSLL" tab of the detail window: the inner tabs "LALUR",
// "LACS" and "L210 - Informativo da Composição de Custos".
class AbaIrpjCsll : public QWidget {
    Q_OBJECT
  public:
    // `fechada` answers whether the computation is closed; `salva` writes
    // the record being edited and resumes its editing.
    AbaIrpjCsll(hostdb::Dataset& apuracao, std::function<bool()> fechada,
                std::function<void()> salva, QWidget* parent = nullptr);

    QTabWidget* pgcIrpjCsll;
    AbaParteA *tsLalur, *tsLacs;
    AbaL210* tsL210;

    // Entering the tab: "LALUR" and the first period pages selected.
    void entra();
    // Prepares the current inner tab: the record is written, the periods'
    // rows made when missing, the grids rebuilt.
    void prepara();
    void AtivaDesativaBotoes();

    // The automatic lines of one period (used after copying parametrizations too).
    void AtualizaTotalizadoresLaLur(int64_t ACodEmpresa, const hostdb::Date& ADataInicial,
                                    const hostdb::Date& ADataFinal, int64_t AIdApuracaoContabil);
    void AtualizaTotalizadoresLacs(int64_t ACodEmpresa, const hostdb::Date& ADataInicial,
                                   const hostdb::Date& ADataFinal, int64_t AIdApuracaoContabil);
    void AtualizaTotalizadoresL210(int64_t ACodEmpresa, const hostdb::Date& ADataInicial,
                                   const hostdb::Date& ADataFinal, int64_t AIdApuracaoContabil);

    // The copy window of a book, opened from its page `periodo` (0 to 3);
    // livro 0 LALUR, 1 LACS, 2 L210.
    void copia(int livro, int periodo);

  private:
    hostdb::Dataset& apuracao_;
    std::function<void()> salva_;
    bool entrando_ = false;
};

}  // namespace computation
