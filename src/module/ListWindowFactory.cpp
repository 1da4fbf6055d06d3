#include "module/ListWindowFactory.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaGlobal5Report.h"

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

void CriaPesquisas(ModuleObjects& m) {
    // Module-wide search dialogs, parked hidden until a window asks for one.
    m.F_PesquisaGlobal = new framework::TF_PesquisaGlobal();
    m.F_PesquisaGlobal2 = new framework::TF_PesquisaGlobal2();
    m.F_PesquisaGlobal5 = new framework::TF_PesquisaGlobal5();
    m.F_PesquisaGlobal5Report = new framework::TF_PesquisaGlobal5Report();
}

}  // namespace module
