#pragma once
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "framework/TF_Relatorio_Default5.h"

namespace framework {

class DBGrid;

// The quick listing of a list window's grid: one column per grid column,
// placed left to right; a page too narrow turns to landscape (the foot's texts
// move with it) and columns that still do not fit are left out.
class TF_Listagem5 : public TF_Relatorio_Default5 {
  public:
    TF_Listagem5();

    struct Coluna {
        QString titulo;
        std::string campo;
        int left = 0;
        int width = 0;
        bool direita = false;  // numbers are right-aligned
    };
    std::vector<Coluna> colunas;
    // The texts of the rows, as the grid shows them.
    std::vector<std::vector<QString>> linhas;
    // Lines under the title, above the column titles (a report's filters).
    QStringList Subtitulos;

    static constexpr int kAlturaTitulos = 20;  // ColumnHeaderBand1
    static constexpr int kAlturaLinha = 17;    // DetailBand1
    static constexpr int kDeslocamentoPaisagem = 328;

    // Places the grid's columns and takes its rows; false when the grid has no
    // dataset or no columns (nothing to list).
    bool CriaRelatorio(const DBGrid& grid);
    // Adds one column by the placing rules; false when it was left out.
    bool adicionaColuna(const QString& titulo, const std::string& campo, int width, bool direita);

    int linhasPorPagina() const;
    int paginas() const override;

  protected:
    void desenhaCorpo(QPainter& p, int pagina) const override;
};

}  // namespace framework
