#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "hostdb/Value.h"

// Text helpers of the host database (KALVO.FORMATA_*, KALVO.SO_NUMERO,
// KALVO_FIS.SAFE_TO_NUMBER). Pure functions: the SQL functions of the same
// names call these, so C++ and SQL always agree.
namespace hostdb::routines {

// The digits of the text only ("12.345-6" -> "123456"); "" when there is none.
std::string SO_NUMERO(std::string_view text);

// CNPJ "99.999.999/9999-99" from the digits of the text. Fewer than 14 digits
// are left-padded with zeros (numbers stored without their leading zeros);
// more than 14, or no digit at all, leave the text as it came (trimmed).
std::string FORMATA_CNPJ(std::string_view text);

// CPF "999.999.999-99", same padding rule with 11 digits.
std::string FORMATA_CPF(std::string_view text);

// State registration in the mask of its state (UF) for a legal person
// (tipoPessoa 'J'), identity card "99.999.999-9" for a natural person with 9
// characters; "ISENTO" stays as it is; anything that fits no mask is returned
// trimmed and unchanged.
std::string FORMATA_RG_INSCRICAO(std::string_view inscricao, std::string_view tipoPessoa,
                                 std::string_view uf);

// A number written with a decimal comma or point ("181,01", "-2.5", " 31 ");
// nullopt for anything else ("x", "", "1.234,5", "1e5").
std::optional<double> SAFE_TO_NUMBER(std::string_view text);

// Value forms used by the SQL functions: null in, null out.
Value soNumeroValue(const Value& text);
Value formataCnpjValue(const Value& text);
Value formataCpfValue(const Value& text);
Value formataRgInscricaoValue(const Value& inscricao, const Value& tipoPessoa, const Value& uf);
Value safeToNumberValue(const Value& text);

}  // namespace hostdb::routines
