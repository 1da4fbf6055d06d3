#pragma once
#include "framework/TF_PesquisaGlobal5.h"

namespace framework {

// Created and freed with the module like the search dialog; the same dialog.
class TF_PesquisaGlobal5Report : public TF_PesquisaGlobal5 {
    Q_OBJECT
  public:
    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
};

}  // namespace framework
