#include "util/CpfCnpj.h"

#include <algorithm>

namespace util {

namespace {

bool todosIguais(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [&](char c) { return c == s[0]; });
}

// Value of a character in the weighted sum: its code minus '0', so digits
// keep their value and letters of the alphanumeric CNPJ count from 17 ('A').
int valor(char c) {
    return static_cast<unsigned char>(c) - '0';
}

int digitoMod11(const std::string& s, size_t n, int pesoInicial, int pesoMaximo) {
    int soma = 0, peso = pesoInicial;
    for (size_t i = 0; i < n; ++i) {
        soma += valor(s[i]) * peso;
        peso = peso == 2 ? pesoMaximo : peso - 1;
    }
    int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

}  // namespace

std::string documentoSemMascara(std::string_view texto) {
    std::string s;
    for (char c : texto) {
        if (c == '.' || c == '/' || c == '-' || c == ' ') continue;
        s += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return s;
}

bool cpfValido(std::string_view texto) {
    const std::string s = documentoSemMascara(texto);
    if (s.size() != 11 ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (todosIguais(s)) return false;
    // Weights 10..2 and 11..2: no wrap-around, so the maximum is never reached.
    return digitoMod11(s, 9, 10, 10) == valor(s[9]) && digitoMod11(s, 10, 11, 11) == valor(s[10]);
}

bool cnpjValido(std::string_view texto) {
    const std::string s = documentoSemMascara(texto);
    if (s.size() != 14) return false;
    for (size_t i = 0; i < 14; ++i) {
        const char c = s[i];
        const bool digito = c >= '0' && c <= '9';
        // Letters only in the 12 characters of the root and order; the check
        // digits are always numeric.
        if (!digito && (i >= 12 || c < 'A' || c > 'Z')) return false;
    }
    if (todosIguais(s)) return false;
    return digitoMod11(s, 12, 5, 9) == valor(s[12]) && digitoMod11(s, 13, 6, 9) == valor(s[13]);
}

DocumentoFiscal classificaDocumento(std::string_view texto) {
    const std::string s = documentoSemMascara(texto);
    if (s.size() == 11) return cpfValido(s) ? DocumentoFiscal::Cpf : DocumentoFiscal::Invalido;
    if (s.size() == 14) return cnpjValido(s) ? DocumentoFiscal::Cnpj : DocumentoFiscal::Invalido;
    return DocumentoFiscal::Invalido;
}

std::string mensagemDocumentoInvalido(std::string_view texto) {
    const std::string s = documentoSemMascara(texto);
    if (s.empty()) return {};
    if (s.size() == 11)
        return cpfValido(s) ? std::string() : "CPF inválido: " + s + ". Verifique os dígitos.";
    if (s.size() == 14)
        return cnpjValido(s) ? std::string() : "CNPJ inválido: " + s + ". Verifique os dígitos.";
    return "Atenção! Para CNPJ preencha com 14 digitos, para CPF preencha com 11 digitos.";
}

}  // namespace util
