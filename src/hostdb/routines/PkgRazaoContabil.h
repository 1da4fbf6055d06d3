#pragma once
#include <cstdint>
#include <optional>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// KALVO_FIS.PKG_RAZAO_CONTABIL: the general ledger.
namespace hostdb::routines::PkgRazaoContabil {

// Ledger balance before the date of the company's accounts whose short number
// (CONTA) lies from contaInicial to contaFinal, for one branch key (1 head
// office, ID_FILIAL + 1 a branch, nullopt every branch); debit positive.
// The host's filter arguments that the module always passes empty (nulls and
// zeros) have no counterpart here. Unknown accounts or company give 0.
double SALDO_ANTERIOR(Connection& c, int64_t contaInicial, int64_t contaFinal, const Date& data,
                      std::optional<int64_t> chaveFilial, int64_t empresa);

}  // namespace hostdb::routines::PkgRazaoContabil
