#include "module/RolePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "hostdb/Errors.h"

namespace module {

std::string DigestoSenha(const std::string& sal, const std::string& senha) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    std::string data = sal + senha;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    OPENSSL_cleanse(data.data(), data.size());
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < len; ++i) {
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

void AtivaPapel(hostdb::Connection& db, const std::string& papel, const std::string& senha) {
    if (senha.empty())
        throw hostdb::DatabaseError(
            "Senha do papel " + papel + " não configurada (KALVO_ROLE_PASSWORD ou role_password).",
            "ROLE");
    hostdb::Value sal =
        db.scalar("SELECT SAL FROM PAPEL_BANCO WHERE NOME = :NOME", {{"NOME", papel}});
    hostdb::Value hash =
        db.scalar("SELECT HASH_SENHA FROM PAPEL_BANCO WHERE NOME = :NOME", {{"NOME", papel}});
    if (hash.isNull()) throw hostdb::DatabaseError("Papel " + papel + " não existe!", "ROLE");
    std::string calc = DigestoSenha(sal.asString(), senha);
    const std::string& stored = hash.asString();
    if (calc.size() != stored.size() || CRYPTO_memcmp(calc.data(), stored.data(), calc.size()) != 0)
        throw hostdb::DatabaseError("Senha do papel " + papel + " inválida.", "ROLE");
}

}  // namespace module
