#pragma once
#include <QWidget>

#include "module/ModuleObjects.h"

namespace module {

// Creates the computation list window owned by `owner`.
QWidget* CriaJanelaLista(QObject* owner);

// Creates the module-wide search dialogs in their fixed order.
void CriaPesquisas(ModuleObjects& m);

}  // namespace module
