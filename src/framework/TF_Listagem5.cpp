/*
 * Turns a grid's visible columns and loaded rows into a paged table and paints it one page at a
 * time. CriaRelatorio places the columns first and then copies the cell texts, so painting reads
 * colunas and linhas and does not go back to the grid. The page count and the range of rows
 * painted both come from linhasPorPagina, so Subtitulos and the orientation must be settled before
 * pages are counted.
 */
#include "framework/TF_Listagem5.h"

#include <QPainter>
#include <algorithm>

#include "framework/DBGrid.h"

namespace framework {

TF_Listagem5::TF_Listagem5() {
    AlturaCabecalho = 66;
    TopoTitulo = 40;
    AlturaLogotipo = 61;
    LinhaCabecalho = false;
    LinhaRodape = false;
}

bool TF_Listagem5::adicionaColuna(const QString& titulo, const std::string& campo, int width,
                                  bool direita) {
    int left = 1;
    // A column starts 10 units after the furthest right edge so far: with one at 1 and 100 wide,
    // the next starts at 111. Columns left out take no room, so a narrower one later may still
    // fit.
    for (const Coluna& c : colunas) left = std::max(left, c.left + c.width + 10);
    if (left + width > largura() && !Paisagem) {
        Paisagem = true;
        DeslocamentoRodape += kDeslocamentoPaisagem;
    }
    // The width is tested again after the turn to landscape. The turn stays even if this column is
    // then left out, and the Paisagem test keeps the foot from being moved twice.
    if (left + width > largura()) return false;
    colunas.push_back({titulo, campo, left, width, direita});
    return true;
}

bool TF_Listagem5::CriaRelatorio(const DBGrid& grid) {
    const DatasetTableModel* model = grid.dataModel();
    if (!grid.dataset() || model->columnCount() == 0) return false;
    std::vector<int> usadas;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (grid.isColumnHidden(c)) continue;
        const std::string campo = model->columns()[c].field;
        // Numbers to the right, as the grid has them: by the column's values.
        bool direita = false;
        // The first value that is not null decides the alignment; a column with nothing but nulls
        // stays on the left.
        for (int r = 0; r < model->rowCount(); ++r) {
            auto t = model->valueAt(r, campo).type();
            if (t == hostdb::Value::Type::Null) continue;
            direita = t == hostdb::Value::Type::Integer || t == hostdb::Value::Type::Floating;
            break;
        }
        QString titulo = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (adicionaColuna(titulo, campo, grid.columnWidth(c), direita)) usadas.push_back(c);
    }
    linhas.clear();
    linhas.reserve(model->rowCount());
    for (int r = 0; r < model->rowCount(); ++r) {
        std::vector<QString> linha;
        for (int c : usadas)
            linha.push_back(model->data(model->index(r, c), Qt::DisplayRole).toString());
        linhas.push_back(std::move(linha));
    }
    return true;
}

int TF_Listagem5::linhasPorPagina() const {
    int subtitulos = static_cast<int>(Subtitulos.size()) * kAlturaLinha;
    // Subtitles and column titles are repeated on every page, so their height comes off the body:
    // 700 units with two subtitles leave (700 - 34 - 20) / 17 = 38 rows. The minimum of 1 keeps
    // paginas from dividing by zero.
    return std::max(1, (fimCorpo() - topoCorpo() - subtitulos - kAlturaTitulos) / kAlturaLinha);
}

int TF_Listagem5::paginas() const {
    int n = static_cast<int>(linhas.size());
    // Rounds up: 77 rows at 38 a page give (77 + 37) / 38 = 3 pages. An empty list still has one
    // page, with its titles.
    return std::max(1, (n + linhasPorPagina() - 1) / linhasPorPagina());
}

void TF_Listagem5::desenhaCorpo(QPainter& p, int pagina) const {
    int y = topoCorpo();
    QFont f = p.font();
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    for (const QString& s : Subtitulos) {
        p.drawText(QRect(1, y, largura(), kAlturaLinha), Qt::AlignLeft | Qt::AlignVCenter, s);
        y += kAlturaLinha;
    }
    f.setBold(true);
    p.setFont(f);
    p.fillRect(QRect(0, y, largura(), kAlturaTitulos), QColor(192, 192, 192));
    auto alinha = [](const Coluna& c) {
        return (c.direita ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    };
    for (const Coluna& c : colunas) {
        QRect r(c.left, y, c.width, kAlturaTitulos);
        // Text wider than its column is cut at the edge instead of running into the next one.
        p.save();
        p.setClipRect(r);
        p.drawText(r, alinha(c), c.titulo);
        p.restore();
    }
    y += kAlturaTitulos;
    f.setBold(false);
    p.setFont(f);
    // pagina counts from 0: with 38 rows a page, page 1 paints rows 38 to 75.
    int primeira = pagina * linhasPorPagina();
    int ultima = std::min(static_cast<int>(linhas.size()), primeira + linhasPorPagina());
    for (int i = primeira; i < ultima; ++i, y += kAlturaLinha) {
        const auto& linha = linhas[i];
        for (size_t k = 0; k < colunas.size() && k < linha.size(); ++k) {
            const Coluna& c = colunas[k];
            QRect r(c.left, y, c.width, kAlturaLinha);
            p.save();
            p.setClipRect(r);
            p.drawText(r, alinha(c), linha[k]);
            p.restore();
        }
    }
}

}  // namespace framework
