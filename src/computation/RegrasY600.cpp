/*
 * Checks and formats the fields of one partner row: a country code looked up in PAIS, the length
 * and check digits of CPF/CNPJ numbers, a percentage range and the input mask for a stored number.
 * The functions share no state. The message functions return an empty string when there is nothing
 * to report, and an empty document counts as that case. Document numbers lose their punctuation
 * before their length is judged.
 */
#include "computation/RegrasY600.h"

#include <algorithm>
#include <charconv>

#include "hostdb/Query.h"
#include "util/CpfCnpj.h"

namespace computation {

namespace {

// Reads an integer from a number or from text with spaces around it. 105.0 and " 105 " give 105,
// while 105.5, "105a" and blank text give none.
std::optional<int64_t> numero(const hostdb::Value& v) {
    using T = hostdb::Value::Type;
    if (v.isNull()) return std::nullopt;
    if (v.type() == T::Integer) return v.asInt();
    if (v.type() == T::Floating) {
        double d = v.asDouble();
        if (d != static_cast<double>(static_cast<int64_t>(d))) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    std::string s = v.asString();
    s.erase(0, s.find_first_not_of(' '));
    s.erase(s.find_last_not_of(' ') + 1);
    int64_t n = 0;
    auto [fim, erro] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (s.empty() || erro != std::errc() || fim != s.data() + s.size()) return std::nullopt;
    return n;
}

}  // namespace

std::optional<PaisSiscomex> paisPorSiscomex(hostdb::Connection& c, const hostdb::Value& codigo) {
    std::optional<int64_t> n = numero(codigo);
    if (!n || *n <= 0) return std::nullopt;
    hostdb::Query q(c, "SELECT ID_PAIS, DESCRICAO FROM PAIS WHERE CODIGO_SISCOMEX = :codigo");
    q.bind("codigo", *n);
    q.open();
    if (q.eof()) return std::nullopt;
    return PaisSiscomex{q.field(0).asInt(), *n, q.field(1).asString()};
}

std::string mensagemDocumentoSocio(const std::string& indQualif, const std::string& documento) {
    const std::string s = util::documentoSemMascara(documento);
    if (s.empty()) return {};
    // A length that fits neither kind is reported before the kind is looked at, so 12 characters
    // get the general message for "PF" and "PJ" alike.
    if (s.size() != 11 && s.size() != 14) return kMsgTamanhoCnpjCpf;
    const bool pf = indQualif == "PF";
    if (pf && s.size() != 11)
        return "Atenção! Para sócio Pessoa Física preencha o CPF com 11 digitos.";
    if (!pf && s.size() != 14)
        return "Atenção! Para sócio Pessoa Jurídica ou Fundo de Investimento preencha o CNPJ com "
               "14 digitos.";
    return util::mensagemDocumentoInvalido(s);
}

std::string mensagemCpfRepresentante(const std::string& cpf) {
    const std::string s = util::documentoSemMascara(cpf);
    if (s.empty()) return {};
    if (s.size() != 11) return kMsgTamanhoCpf;
    return util::mensagemDocumentoInvalido(s);
}

std::string mensagemPercentual(const std::string& rotulo, const hostdb::Value& valor) {
    if (valor.isNull()) return {};
    const double v = valor.asDouble();
    if (v >= 0 && v <= 100) return {};
    return "O campo \"" + rotulo + "\" deve estar entre 0 e 100.";
}

QString mascaraDocumento(const std::string& documento, const QString& mascaraCpf,
                         const QString& mascaraCnpj) {
    const std::string s = util::documentoSemMascara(documento);
    if (s.empty()) return {};
    if (s.size() < 12) return mascaraCpf;
    if (std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return mascaraCnpj;
    // The first twelve positions of the alphanumeric CNPJ take letters too.
    QString m = mascaraCnpj;
    // With "99.999.999/9999-99;_" the first twelve nines become N, giving ">NN.NNN.NNN/NNNN-99;_".
    // The two check digits stay numeric, and the leading ">" turns typed letters into upper case.
    int trocados = 0;
    for (int i = 0; i < m.size() && trocados < 12; ++i)
        if (m[i] == '9') {
            m[i] = 'N';
            ++trocados;
        }
    return ">" + m;
}

}  // namespace computation
