#pragma once
#include "hostdb/Connection.h"

namespace hostdb {

// Creates (or replaces) on the server the SQL functions that the host routines
// register in SQLite: SO_NUMERO, FORMATA_CNPJ, FORMATA_CPF, FORMATA_RG_INSCRICAO
// and MENSAGEM_ERRO in kalvo; SAFE_TO_NUMBER and NIVEL in kalvo_fis; and the
// data routines GET_EMPRESA, GET_NO_INSERT/UPDATE/DELETE, PERMISSAO_EMPRESA,
// POSSUI_FILHOS, BUSCAVERSAOECD, BUSCAVERSAOECF, SALDO_ANTERIOR, SALDO_ATUAL,
// SALDO_ANTERIOR_RAZAO, PLANO_CONTABIL_REFERENCIAL, QUANTIDADE_METRICA_DRE and
// CONTRA_PARTIDA in kalvo_fis. They give the same answers
// as the C++ routines (shared tables of cases prove it).
// The schemas must exist.
void createPgFunctions(Connection& connection);

}  // namespace hostdb
