#pragma once
#include <QPointer>
#include <QWidget>
#include <functional>

#include "hostdb/Date.h"

namespace module {

class TF_Erro;
class TDataModule_Library;

// Module-wide objects, created at load in a fixed order and freed by LibExit.
struct ModuleObjects {
    QObject* Application = nullptr;  // owner of everything below
    QPointer<QWidget> F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
        F_PesquisaGlobal5Report;
    QPointer<TF_Erro> F_Erro;
    QPointer<TDataModule_Library> DataModule_Library;
    QPointer<QWidget> F_ApuracaoContabil;  // most recent list window
    // Local clock; tests replace it.
    std::function<hostdb::DateTime()> RelogioLocal = [] { return hostdb::DateTime::now(); };
    bool loaded = false;
};

ModuleObjects& Modulo();

void CarregaModulo();  // the load step; idempotent
void LiberaModulo();   // LibExit's work

// The three entries, as the exports call them.
void DBSyncImpl(void* handle);
void ExApuracaoContabilImpl(bool modal);

}  // namespace module
