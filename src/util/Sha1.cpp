/*
 * Hashes text with OpenSSL after converting it to Windows-1252, so an accented letter counts as
 * one byte, and spells digests in hexadecimal.
 */
#include "util/Sha1.h"

#include <openssl/evp.h>

#include <stdexcept>

#include "util/Encoding.h"

namespace util {

Digesto Sha1Texto(std::string_view texto) {
    std::string bytes = toWindows1252(texto);
    Digesto out{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, EVP_sha1(), nullptr) != 1 ||
        size != out.size())
        throw std::runtime_error("Falha ao calcular o SHA-1.");
    return out;
}

std::string DigestoHex(const Digesto& digesto) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(digesto.size() * 2);
    // High half first: 0xAF gives "af", and 0x05 keeps its zero as "05".
    for (std::uint8_t b : digesto) {
        out += kHex[b >> 4];
        out += kHex[b & 0x0F];
    }
    return out;
}

}  // namespace util
