#pragma once
#include "computation/DemonstracaoLucroDetalhes.h"

namespace computation {

// "Detalhes Demonstração do Lucro Real": one M300 line with its M305, M310
// and M312 rows.
class TF_Lalur_DemonstracaoLucro_Detalhes : public DemonstracaoLucroDetalhes {
  public:
    TF_Lalur_DemonstracaoLucro_Detalhes(hostdb::Connection& db, int64_t empresa,
                                        QWidget* parent = nullptr)
        : DemonstracaoLucroDetalhes(Livro::Lalur, db, empresa, parent) {
        setObjectName("F_Lalur_DemonstracaoLucro_Detalhes");
        setWindowTitle("Detalhes Demonstração do Lucro Real");
    }
};

}  // namespace computation
