#pragma once
#include <string>
#include <vector>

#include "hostdb/Dataset.h"
#include "hostdb/Value.h"

// The computation row (APURACAO_CONTABIL) as the list window reads and writes
// it: the column order of its query, the values a new row starts with and the
// columns taken over from the company's latest computation.
namespace computation {

// Columns of the table, in the order of the list query.
const std::vector<std::string>& colunasApuracao();

// Statements of MainTable (parameter :empresa) and of its update object.
std::string sqlApuracao();
hostdb::UpdateObject updApuracao();

struct ValorInicial {
    std::string coluna;
    hostdb::Value valor;
};
// What a new computation starts with (besides key, company, creation).
const std::vector<ValorInicial>& valoresNovaApuracao();

// Columns copied from the company's latest computation. ECF_PROCURADOR_COD_QUALIF
// is among them and is copied only when it holds a value.
const std::vector<std::string>& colunasCopiadas();

}  // namespace computation
