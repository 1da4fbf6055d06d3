#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "hostdb/Connection.h"

namespace framework {

// How a typed value becomes a literal: by the kind of the field it is compared to.
enum class TipoCampo { Texto, Data, Numero };

// One row of the filter dialog's criteria, as typed.
struct Criterio {
    std::string conector;  // "E" / "OU"
    std::string campo;
    std::string operador;  // "IGUAL", "CONTENDO" ...
    std::string valor1;
    std::string valor2;
};

// A typed date the regional short format cannot read.
class DataInvalida : public std::runtime_error {
  public:
    DataInvalida() : std::runtime_error("Data Inválida!\nFormato válido : DD/MM/AAAA") {}
};

// The operators offered, sorted, and their SQL form ("" when unknown).
const std::vector<std::string>& operadoresFiltro();
std::string operadorSql(const std::string& operador);

// The literal for a typed value: text quoted with its quotes doubled, a date as
// an ISO date literal, a number only when the text reads as one (nullopt when
// not). A date that cannot be read raises DataInvalida.
std::optional<std::string> literalFiltro(const std::string& texto, TipoCampo tipo);

// The condition lines of the criteria, one per criterion; nullopt when a
// criterion cannot be written (unknown field or operator, a value that does not
// fit its field). tipoDe gives the kind of a field, nullopt for no such field;
// field names are quoted as the backend reads them.
using TipoDoCampo = std::function<std::optional<TipoCampo>(const std::string& campo)>;
std::optional<std::vector<std::string>> linhasCriterios(const std::vector<Criterio>& criterios,
                                                        const TipoDoCampo& tipoDe,
                                                        hostdb::Backend backend);

}  // namespace framework
