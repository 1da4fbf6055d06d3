#pragma once
#include <cstdint>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// The cost-composition statement (L210) of a computation: its calculated lines.
namespace hostdb::routines::L210 {

// Lines 31, 37, 66, 69, 98 and 99 of one period, from the other lines of the
// same period: 69 and 99 come from the results of this run, not from what is
// stored. Only rows of kind 'CNA' whose value differs are written, one by one
// (a row written before a failure stays written). Returns how many were written.
int AtualizaCalculadasL210(Connection& c, int64_t idApuracaoContabil, const Date& dataInicial,
                           const Date& dataFinal);

}  // namespace hostdb::routines::L210
