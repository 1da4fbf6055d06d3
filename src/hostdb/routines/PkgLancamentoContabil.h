#pragma once
#include <cstdint>
#include <string>

#include "hostdb/Connection.h"

// KALVO_FIS.PKG_LANCAMENTO_CONTABIL: journal entries.
namespace hostdb::routines::PkgLancamentoContabil {

// The counterpart of an item: the classifications of the accounts on the
// other side (items of the opposite type) of the same entry, each once, in
// order, joined by ", ". Empty for an unknown entry or item.
std::string CONTRA_PARTIDA(Connection& c, int64_t lancamento, int64_t item);

}  // namespace hostdb::routines::PkgLancamentoContabil
