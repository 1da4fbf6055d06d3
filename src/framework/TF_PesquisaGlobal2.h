#pragma once
#include "framework/TF_PesquisaGlobal5.h"

namespace framework {

// Created and freed with the module like the search dialog; the same dialog.
class TF_PesquisaGlobal2 : public TF_PesquisaGlobal5 {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
};

}  // namespace framework
