/*
 * Creates the computation list window on the connection from Data_Base(), which throws if the data
 * module isn't loaded, and fills the module record with its search dialogs. The dialogs get no
 * parent here, so LiberaModulo deletes them one by one.
 */
#include "module/ListWindowFactory.h"

#include "computation/TF_ApuracaoContabil.h"
#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaGlobal5Report.h"
#include "module/DataModuleLibrary.h"

namespace module {

QWidget* CriaJanelaLista(QObject* owner) {
    return computation::CriaApuracaoContabil(Data_Base(), owner);
}

void CriaPesquisas(ModuleObjects& m) {
    // Module-wide search dialogs, parked hidden until a window asks for one.
    m.F_PesquisaGlobal = new framework::TF_PesquisaGlobal();
    m.F_PesquisaGlobal2 = new framework::TF_PesquisaGlobal2();
    m.F_PesquisaGlobal5 = new framework::TF_PesquisaGlobal5();
    m.F_PesquisaGlobal5Report = new framework::TF_PesquisaGlobal5Report();
}

}  // namespace module
