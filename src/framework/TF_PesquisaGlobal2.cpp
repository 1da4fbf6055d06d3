/*
 * Gives the common search dialog a second object name.
 */
#include "framework/TF_PesquisaGlobal2.h"

namespace framework {

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* parent) : TF_PesquisaGlobal5(parent) {
    setObjectName("F_PesquisaGlobal2");
}

}  // namespace framework
