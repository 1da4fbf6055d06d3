#pragma once
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "hostdb/Dataset.h"
#include "hostdb/Date.h"
#include "hostdb/routines/LalurLacs.h"

class QLabel;
class QTabWidget;

namespace framework {
class DBGrid;
class SpeedButton;
}  // namespace framework

namespace computation {

class AbaContasParteB;

// Part A of one book (the "LALUR" or the "LACS" inner tab of "IRPJ e CSLL"):
// one grid of the official lines per period ("Anual" or the four quarters),
// the line window behind the edit button and "Atualiza Totais".
class AbaParteA : public QWidget {
    Q_OBJECT
  public:
    using Livro = hostdb::routines::LalurLacs::Livro;
    // `fechada` answers whether the computation is closed now.
    AbaParteA(Livro livro, hostdb::Dataset& apuracao, std::function<bool()> fechada,
              QWidget* parent = nullptr);
    ~AbaParteA() override;

    Livro livro() const { return livro_; }

    struct Periodo {
        QWidget* pagina = nullptr;
        framework::SpeedButton *B_Altera = nullptr, *B_Copia = nullptr, *B_AtualizaTotais = nullptr;
        framework::DBGrid* grade = nullptr;
        std::unique_ptr<hostdb::Dataset> linhas;
    };
    QTabWidget* pgcSubAbas;  // "M300 - Demonstração do Lucro Real" / "M350 - ..."
    QTabWidget* pgcPeriodos;
    std::array<Periodo, 4> periodos;
    QLabel* lblAguarde;
    // "M010 - Identificação da Conta na parte B": the book's Part B accounts.
    AbaContasParteB* tsM010;
    // The line being edited: its row with code and description (Q_AtualizaM300 / Q_AtualizaM350).
    std::unique_ptr<hostdb::Dataset> Q_Atualiza;

    // Creates the periods' rows when the first grid has none, then rebuilds the grids.
    void prepara();
    // Each grid on its period, the pages captioned by the form of computation.
    void montaGrades();
    void AtivaDesativaBotoes();
    // The first period page selected.
    void selecionaPrimeiroPeriodo();

    // "Atualiza Totais": the active period's automatic lines.
    void AtualizaTotais();
    // Opens the line window over the current row of a page.
    void editaLinha(int pagina);
    // The automatic lines of one period of this book.
    void atualizaTotalizadores(int64_t empresa, const hostdb::Date& inicio, const hostdb::Date& fim,
                               int64_t idApuracao);

  private:
    void montaPagina(int i);
    bool linhaEditavel(int pagina) const;
    void periodoDaPagina(int pagina, hostdb::Date& inicio, hostdb::Date& fim) const;
    hostdb::Connection& db() const { return apuracao_.connection(); }

    Livro livro_;
    hostdb::Dataset& apuracao_;
    std::function<bool()> fechada_;
    std::array<int, 4> ouvintes_{};
};

}  // namespace computation
