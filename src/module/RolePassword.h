#pragma once
#include <string>

#include "hostdb/Connection.h"

namespace module {

// Enables the module's database role for a connection the module opened
// itself. The password is a deployment setting; the database keeps only a
// salted digest of it (PAPEL_BANCO), and no error text ever carries it.
void AtivaPapel(hostdb::Connection& db, const std::string& papel, const std::string& senha);

// Salted SHA-256 digest in hexadecimal, as PAPEL_BANCO stores it.
std::string DigestoSenha(const std::string& sal, const std::string& senha);

}  // namespace module
