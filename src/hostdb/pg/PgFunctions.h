#pragma once
#include "hostdb/Connection.h"

namespace hostdb {

// Creates (or replaces) on the server the SQL functions that the host routines
// register in SQLite: SO_NUMERO, FORMATA_CNPJ, FORMATA_CPF, FORMATA_RG_INSCRICAO
// and MENSAGEM_ERRO in kalvo; SAFE_TO_NUMBER and NIVEL in kalvo_fis. They give
// the same answers as the C++ routines (a shared table of cases proves it).
// The schemas must exist.
void createPgFunctions(Connection& connection);

}  // namespace hostdb
