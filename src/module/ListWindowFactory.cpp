#include "module/ListWindowFactory.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

namespace module {

QWidget* CriaJanelaLista(QObject* owner) {
    // Stands in for the computation list until that window joins the module.
    auto* w = new QDialog();
    w->setObjectName("F_ApuracaoContabil");
    w->setWindowTitle("Apuração Contábil");
    w->resize(800, 500);
    auto* l = new QVBoxLayout(w);
    l->addWidget(new QLabel("Apuração Contábil", w), 0, Qt::AlignCenter);
    QObject::connect(owner, &QObject::destroyed, w, [w] { delete w; });
    return w;
}

void CriaPesquisas(ModuleObjects&) {}

}  // namespace module
