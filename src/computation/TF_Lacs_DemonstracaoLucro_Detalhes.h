#pragma once
#include "computation/DemonstracaoLucroDetalhes.h"

namespace computation {

// "Detalhes Demonstração da Base de Cálculo da CSLL": one M350 line with its
// M355, M360 and M362 rows.
class TF_Lacs_DemonstracaoLucro_Detalhes : public DemonstracaoLucroDetalhes {
  public:
    TF_Lacs_DemonstracaoLucro_Detalhes(hostdb::Connection& db, int64_t empresa,
                                       QWidget* parent = nullptr)
        : DemonstracaoLucroDetalhes(Livro::Lacs, db, empresa, parent) {
        setObjectName("F_Lacs_DemonstracaoLucro_Detalhes");
        setWindowTitle("Detalhes Demonstração da Base de Cálculo da CSLL");
    }
};

}  // namespace computation
