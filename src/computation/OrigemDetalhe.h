#pragma once
#include <QString>

#include "hostdb/Connection.h"
#include "hostdb/Dataset.h"

namespace computation {

// What the detail window takes from the list window that opens it: the
// session, the computation being edited (the list's MainTable, edited in
// place), the company chosen in the list, the list's document masks and the
// computation a new one copies.
struct OrigemDetalhe {
    hostdb::Connection& Data_Base;
    hostdb::Dataset& MainTable;
    hostdb::Dataset& Q_Empresa;
    const QString& MASK_CPF;
    const QString& MASK_CNPJ;
    const int64_t& v_ultima_apuracao;
};

}  // namespace computation
