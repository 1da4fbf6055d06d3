#pragma once
#include <optional>
#include <string_view>

#include "hostdb/Connection.h"

// KALVO_FIS.PKG_CONTA_CONTABIL: chart of accounts and account balances.
namespace hostdb::routines::PkgContaContabil {

// Level of a classification: the number of its parts between "." ("1" -> 1,
// "1.1.01.001" -> 4); nullopt for an empty classification.
std::optional<int> NIVEL(std::string_view classificacao);

}  // namespace hostdb::routines::PkgContaContabil
