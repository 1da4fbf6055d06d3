#pragma once
#include <string>

#include "hostdb/Connection.h"

namespace module {

// Enables the module's database role for a connection the module opened
// itself. The password is a deployment setting; the database keeps only a
// slow salted derivation of it (PAPEL_BANCO), and no error text ever carries
// it. A digest of an older kind is replaced by the current one on the first
// successful check.
void AtivaPapel(hostdb::Connection& db, const std::string& papel, const std::string& senha);

// The stored form of a password: the salt column names the derivation and
// its cost ("pbkdf2-sha256$600000$" + 32 hexadecimal digits), the digest is
// 64 hexadecimal digits. Returns {SAL, HASH_SENHA}.
struct DigestoArmazenado {
    std::string sal;
    std::string hash;
};
DigestoArmazenado NovoDigestoSenha(const std::string& senha);

// The digest of `senha` for a stored salt: PBKDF2-HMAC-SHA256 for a salt in
// the form above, the older single salted SHA-256 for a bare salt.
std::string DigestoSenha(const std::string& sal, const std::string& senha);

// Iterations of new digests.
inline constexpr int kIteracoesSenha = 600000;

}  // namespace module
