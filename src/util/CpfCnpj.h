#pragma once
#include <string>
#include <string_view>

// Check digits of the Brazilian taxpayer numbers: the CPF (11 digits) and the
// CNPJ, numeric or in the alphanumeric form (12 characters 0-9/A-Z and two
// check digits). Punctuation (".", "/", "-", blanks) is ignored.
namespace util {

enum class DocumentoFiscal { Invalido, Cpf, Cnpj };

// The number without punctuation, letters in upper case.
std::string documentoSemMascara(std::string_view texto);

bool cpfValido(std::string_view texto);
bool cnpjValido(std::string_view texto);

// Which kind the text is, judged by its length (11 CPF, 14 CNPJ), and whether
// its check digits hold; Invalido for anything else.
DocumentoFiscal classificaDocumento(std::string_view texto);

// The message to show for a typed CPF/CNPJ, empty when it is valid (or empty).
std::string mensagemDocumentoInvalido(std::string_view texto);

}  // namespace util
