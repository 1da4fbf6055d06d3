#pragma once
#include <QString>
#include <optional>
#include <string>

#include "hostdb/Connection.h"

// Rules of a partner's row (Y600) that need no window.
namespace computation {

inline constexpr int kSiscomexBrasil = 105;

inline constexpr const char* kMsgPaisNaoEncontrado =
    "Pais não encontrado ou não esta preenchido o Código SISCOMEX!";
inline constexpr const char* kMsgQualifRepLegal =
    "Qualificação do Representante Legal não esta preenchido. Por favor Verifique!";
inline constexpr const char* kMsgTamanhoCnpjCpf =
    "Atenção! Para CNPJ preencha com 14 digitos, para CPF preencha com 11 digitos.";
inline constexpr const char* kMsgTamanhoCpf = "Atenção! Para CPF preencha com 11 digitos.";

// The country of a SISCOMEX code as typed (a number or its text).
struct PaisSiscomex {
    int64_t id = 0;
    int64_t codigo = 0;
    std::string descricao;
};
// None for an empty, non-numeric or non-positive code and for a code the
// host does not have.
std::optional<PaisSiscomex> paisPorSiscomex(hostdb::Connection& c, const hostdb::Value& codigo);

// What is wrong with the partner's CPF/CNPJ for its kind ('PF' a CPF,
// 'PJ' and 'FI' a CNPJ, numeric or alphanumeric): the length, the kind or
// the check digits. Empty when it is right, or empty.
std::string mensagemDocumentoSocio(const std::string& indQualif, const std::string& documento);
// The same for the legal representative's CPF.
std::string mensagemCpfRepresentante(const std::string& cpf);
// A share of the capital is a percentage from 0 to 100; empty when it is one.
std::string mensagemPercentual(const std::string& rotulo, const hostdb::Value& valor);

// The input mask of a stored CPF/CNPJ (digits only, or the letters of an
// alphanumeric CNPJ): the CPF mask up to 11 characters, the CNPJ's above;
// none for an empty one.
QString mascaraDocumento(const std::string& documento, const QString& mascaraCpf,
                         const QString& mascaraCnpj);

}  // namespace computation
