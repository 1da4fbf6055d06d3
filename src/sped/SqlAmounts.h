#pragma once

#include <cstdint>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/Value.h"

namespace sped {

// The SQL of a sum of amounts in whole ten-thousandths, exact on both
// databases. `expression` names each amount as U(column), e.g.
// "CASE WHEN COALESCE(S.ID_FILIAL, 0) = 0 THEN U(S.TOTAL_DEBITO) END".
// SQLite keeps amounts as doubles: each one is rounded to a whole number of
// units before it is added. PostgreSQL keeps them as numerics of two
// decimals, already exact: they are added first and the sum converted once,
// which gives the same figure for less than half of the server's work.
std::string sumOfUnits(hostdb::Backend backend, const std::string& expression);

// Whole ten-thousandths of an amount read from the database (null as 0): the
// conversion the database function UNIDADES_VALOR makes, for amounts added
// up or written here.
int64_t unitsOf(const hostdb::Value& amount);

}  // namespace sped
