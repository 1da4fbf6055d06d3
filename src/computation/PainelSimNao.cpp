/*
 * Lays out a table of yes/no questions as one row each and ties every radio to its dataset column.
 * The constructor does all the building; afterwards other code reaches a row by its column name,
 * through the two maps that the constructor fills together. The maps only point at the widgets,
 * which belong to the panel through Qt's parent chain.
 */
#include "computation/PainelSimNao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <algorithm>

#include "framework/DBRadioGroup.h"
#include "framework/RotulosCampos.h"

namespace computation {

namespace {

// The stored values go in beside the captions, matched by position, so both lists must have the
// same length and order: "Sim" stands for "S".
void itens(framework::DBRadioGroup* g, const QStringList& captions, const QStringList& valores) {
    std::vector<hostdb::Value> v;
    for (const auto& s : valores) v.emplace_back(s.toStdString());
    g->setItems(captions, std::move(v));
}

}  // namespace

PainelSimNao::PainelSimNao(const std::vector<QuestaoSimNao>& questoes, hostdb::Dataset* dados,
                           QWidget* parent)
    : QWidget(parent) {
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(6, 6, 6, 6);
    grade->setVerticalSpacing(2);
    int linha = 0;
    for (const auto& q : questoes) {
        const std::string col = q.coluna;
        auto* lbl = new QLabel(q.linha2.isEmpty() ? q.linha1 : q.linha1 + "\n" + q.linha2, this);
        lbl->setObjectName(QString::fromStdString("lbl" + col));
        lbl->setWordWrap(false);
        auto* rdg = new framework::DBRadioGroup(this);
        rdg->setObjectName(QString::fromStdString("rdg" + col));
        // Items side by side, as the columns of the original layout.
        delete rdg->layout();
        // Qt refuses a second layout on a widget that still has one, so the old one has to be gone
        // before this line.
        auto* h = new QHBoxLayout(rdg);
        h->setContentsMargins(4, 0, 4, 0);
        rdg->setFlat(true);
        itens(rdg, {"Sim", "Não"}, {"S", "N"});
        rdg->setMinimumWidth(std::max(114, rdg->minimumSizeHint().width()));
        rdg->setDataSource(dados, col);
        // The answer first: some captions are wider than the window.
        grade->addWidget(rdg, linha, 0);
        grade->addWidget(lbl, linha, 1);
        radios_[col] = rdg;
        rotulos_[col] = lbl;
        framework::registraRotulo(col, q.linha1);
        ++linha;
    }
    // Here linha is one past the last question, so that empty row takes the spare height and the
    // questions stay packed at the top.
    grade->setRowStretch(linha, 1);
    grade->setColumnStretch(1, 1);
}

framework::DBRadioGroup* PainelSimNao::radio(const std::string& coluna) const {
    auto it = radios_.find(coluna);
    return it == radios_.end() ? nullptr : it->second;
}

QLabel* PainelSimNao::rotulo(const std::string& coluna) const {
    auto it = rotulos_.find(coluna);
    return it == rotulos_.end() ? nullptr : it->second;
}

void PainelSimNao::refazRadio(const std::string& coluna, const QString& caption,
                              const QStringList& captions, const QStringList& valores,
                              int largura) {
    // An unknown column changes nothing. Past this check the label exists too, since both maps get
    // the same keys.
    auto* rdg = radio(coluna);
    if (!rdg) return;
    rotulo(coluna)->setText(caption);
    itens(rdg, captions, valores);
    // Never narrower than its items: "15%" and "20%" must not be cut.
    rdg->setMinimumWidth(0);
    rdg->setMinimumWidth(std::max(largura, rdg->minimumSizeHint().width()));
}

}  // namespace computation
