/*
 * Checks a role's password against the salt and digest stored in PAPEL_BANCO and rewrites rows
 * kept in an older form. The salt column also tells how the digest was made:
 * "pbkdf2-sha256$N$salt" selects PBKDF2 with N rounds, and anything else is a bare salt for a
 * single SHA-256. DigestoSenha makes that choice both when checking and when creating, so the two
 * agree. AtivaPapel returns normally only if the password matched.
 */
#include "module/RolePassword.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <stdexcept>

#include "hostdb/Errors.h"

namespace module {

namespace {

const std::string kPrefixo = "pbkdf2-sha256$";

std::string hex(const unsigned char* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        // High nibble first, so byte 0x3a becomes "3a" and the text is twice as long as the input.
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string sha256(const std::string& sal, const std::string& senha) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    std::string data = sal + senha;
    EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr);
    // Wipes the joined copy of the password; a plain overwrite of a buffer that is no longer read
    // could be optimized away.
    OPENSSL_cleanse(data.data(), data.size());
    return hex(md, len);
}

std::string pbkdf2(const std::string& salt, int iterations, const std::string& senha) {
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC(senha.data(), static_cast<int>(senha.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), sizeof out,
                          out) != 1)
        throw std::runtime_error("Falha ao derivar a senha do papel.");
    std::string h = hex(out, sizeof out);
    OPENSSL_cleanse(out, sizeof out);
    return h;
}

// "pbkdf2-sha256$N$salt" split; false for an older bare salt.
bool derivacao(const std::string& sal, int& iterations, std::string& salt) {
    if (sal.rfind(kPrefixo, 0) != 0) return false;
    size_t d = sal.find('$', kPrefixo.size());
    if (d == std::string::npos) return false;
    auto [end, ec] = std::from_chars(sal.data() + kPrefixo.size(), sal.data() + d, iterations);
    // The number has to fill the whole stretch between the two '$' and be at least 1, so "10x" or
    // "0" makes the text count as a bare salt.
    if (ec != std::errc() || end != sal.data() + d || iterations < 1) return false;
    salt = sal.substr(d + 1);
    return !salt.empty();
}

}  // namespace

std::string DigestoSenha(const std::string& sal, const std::string& senha) {
    int iterations = 0;
    std::string salt;
    if (derivacao(sal, iterations, salt)) return pbkdf2(salt, iterations, senha);
    return sha256(sal, senha);
}

DigestoArmazenado NovoDigestoSenha(const std::string& senha) {
    unsigned char raw[16];
    if (RAND_bytes(raw, sizeof raw) != 1)
        throw std::runtime_error("Falha ao gerar o sal da senha do papel.");
    DigestoArmazenado d;
    // The derivation uses the salt's hex text, 32 characters for 16 bytes, not the raw bytes;
    // DigestoSenha parses it back out of this string.
    d.sal = kPrefixo + std::to_string(kIteracoesSenha) + "$" + hex(raw, sizeof raw);
    d.hash = DigestoSenha(d.sal, senha);
    return d;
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
    // CRYPTO_memcmp takes the same time wherever the first difference lies. It compares equal
    // lengths, hence the size test first.
    if (calc.size() != stored.size() || CRYPTO_memcmp(calc.data(), stored.data(), calc.size()) != 0)
        throw hostdb::DatabaseError("Senha do papel " + papel + " inválida.", "ROLE");
    // A digest of an older kind or a lower cost is upgraded now that the
    // password is known to be right.
    int iterations = 0;
    std::string salt;
    if (!derivacao(sal.asString(), iterations, salt) || iterations < kIteracoesSenha) {
        DigestoArmazenado novo = NovoDigestoSenha(senha);
        // The old hash in the WHERE clause makes this change nothing if another session has
        // replaced the digest since it was read, so a newer password isn't overwritten.
        const std::string update =
            "UPDATE PAPEL_BANCO SET SAL = :SAL, HASH_SENHA = :HASH WHERE NOME = :NOME"
            " AND HASH_SENHA = :ANTIGO";
        const std::vector<std::pair<std::string, hostdb::Value>> params = {
            {"SAL", novo.sal}, {"HASH", novo.hash}, {"NOME", papel}, {"ANTIGO", stored}};
        hostdb::TransactionScope t(db);
        db.execute(update, params);
        t.commit();
    }
}

}  // namespace module
