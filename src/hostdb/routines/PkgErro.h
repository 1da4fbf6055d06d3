#pragma once
#include <string>
#include <string_view>

// KALVO.PKG_ERRO: database error texts as the user should read them.
namespace hostdb::routines::PkgErro {

// Turns an error text of SQLite or PostgreSQL (unique key, foreign key, not
// null, check, busy/locked, connection lost) into a plain Portuguese sentence;
// any other text comes back unchanged.
std::string MENSAGEM_ERRO(std::string_view texto);

}  // namespace hostdb::routines::PkgErro
