/*
 * Gives the common search dialog its own object name.
 */
#include "framework/TF_PesquisaGlobal.h"

namespace framework {

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName("F_PesquisaGlobal");
}

}  // namespace framework
