#pragma once
#include <cstdint>
#include <optional>

#include "hostdb/Connection.h"
#include "sped/ecd/EcdGenerator.h"
#include "sped/ecf/EcfGenerator.h"

namespace computation::services {

// What a computation gives an ECD run before the user's own choices (order,
// natures, output): the company (`empresa` when another is chosen), the
// period, the company's default branch lines, the computation and the layout
// of its period (empty when there is none). Throws when the computation does
// not exist.
sped::ecd::EcdOptions opcoesEcd(hostdb::Connection& c, int64_t apuracao,
                                std::optional<int64_t> empresa = std::nullopt);

// The same for the ECF: company, computation and the layout of its period and
// special situation (empty when there is none); the output is the caller's.
sped::ecf::EcfOptions opcoesEcf(hostdb::Connection& c, int64_t apuracao);

}  // namespace computation::services
