/*
 * Gives the common search dialog an object name for reports.
 */
#include "framework/TF_PesquisaGlobal5Report.h"

namespace framework {

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName("F_PesquisaGlobal5Report");
}

}  // namespace framework
