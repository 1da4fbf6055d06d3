/*
 * Turns typed filter rows into SQL condition lines. For each row linhasCriterios checks the
 * connector, looks the operator up in kOperadores, asks the caller's tipoDe for the field's kind
 * and lets literalFiltro write the value for that kind. Failure has two routes: nullopt for a row
 * that cannot be written, which discards the lines already built, and DataInvalida for an
 * unreadable date, which passes through to the caller.
 */
#include "framework/CriterioFiltro.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "framework/SqlMarkers.h"
#include "hostdb/Date.h"
#include "util/Text.h"

namespace framework {

namespace {

// linhasCriterios compares rows with these names as well, so a renamed entry must be changed there
// too. Three names share LIKE and differ only in where the wildcard goes.
struct Operador {
    const char* nome;
    const char* sql;
};
// Sorted, as the operator list offers them.
const Operador kOperadores[] = {
    {"CONTENDO", "LIKE"},   {"DENTRO", "IN"}, {"DIFERENTE", "<>"},   {"ENTRE", "BETWEEN"},
    {"FINALIZADO", "LIKE"}, {"IGUAL", "="},   {"INICIADO", "LIKE"},  {"MAIOR", ">"},
    {"MAIOR IGUAL", ">="},  {"MENOR", "<"},   {"MENOR IGUAL", "<="}, {"NULO", "IS NULL"},
};

using util::trim;

// For example, d'agua becomes 'd''agua'.
std::string textoSql(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("''") : std::string(1, c);
    return q + "'";
}

// "1234", "-12,5", "1.234,56" (thousands marked) or "12.5"; the literal with a
// full stop as decimal point, digits kept as typed.
std::optional<std::string> numeroSql(const std::string& s) {
    // Tried first, so a single full stop is a decimal point: "1.234" stays 1.234. "1.234,56" and
    // "1.234.567" fit only the second pattern and give 1234.56 and 1234567.
    static const std::regex simples(R"(([+-]?)(\d+)(?:[.,](\d+))?)");
    static const std::regex milhares(R"(([+-]?)(\d{1,3}(?:\.\d{3})+)(?:,(\d+))?)");
    std::smatch m;
    std::string inteiro;
    if (std::regex_match(s, m, simples)) {
        inteiro = m[2];
    } else if (std::regex_match(s, m, milhares)) {
        inteiro = m[2];
        inteiro.erase(std::remove(inteiro.begin(), inteiro.end(), '.'), inteiro.end());
    } else {
        return std::nullopt;
    }
    // Groups 1 and 3 hold the sign and the decimals in both patterns, so this serves either. A
    // plus sign is dropped.
    std::string n = (m[1] == "-" ? "-" : "") + inteiro;
    if (m[3].matched) n += "." + m[3].str();
    return n;
}

// The regional short date, "dd/mm/yyyy" (day and month may have one digit).
hostdb::Date leData(const std::string& s) {
    static const std::regex dmy(R"((\d{1,2})/(\d{1,2})/(\d{4}))");
    std::smatch m;
    if (!std::regex_match(s, m, dmy)) throw DataInvalida();
    int d = std::stoi(m[1]), mo = std::stoi(m[2]), y = std::stoi(m[3]);
    // The pattern checks only the digits; 31/02/2024 fits it and is refused here.
    if (!hostdb::Date::isValid(y, mo, d)) throw DataInvalida();
    return hostdb::Date(y, mo, d);
}

}  // namespace

const std::vector<std::string>& operadoresFiltro() {
    static const std::vector<std::string> nomes = [] {
        std::vector<std::string> v;
        for (const auto& o : kOperadores) v.push_back(o.nome);
        return v;
    }();
    return nomes;
}

std::string operadorSql(const std::string& operador) {
    for (const auto& o : kOperadores)
        if (operador == o.nome) return o.sql;
    return {};
}

// An empty text gives '' for a text field, raises DataInvalida for a date and gives nullopt for a
// number.
std::optional<std::string> literalFiltro(const std::string& texto, TipoCampo tipo) {
    switch (tipo) {
        case TipoCampo::Texto:
            return textoSql(texto);
        case TipoCampo::Data:
            // An ISO date text: both databases compare it with their date
            // columns as a date at midnight.
            return textoSql(leData(texto).toIso());
        case TipoCampo::Numero:
            return numeroSql(texto);
    }
    return std::nullopt;
}

std::optional<std::vector<std::string>> linhasCriterios(const std::vector<Criterio>& criterios,
                                                        const TipoDoCampo& tipoDe,
                                                        hostdb::Backend backend) {
    std::vector<std::string> linhas;
    for (size_t i = 0; i < criterios.size(); ++i) {
        const Criterio& c = criterios[i];
        std::string conector;
        // The first row's connector is not looked at, so it may be blank; every later row needs
        // "E" or "OU".
        if (i > 0) {
            if (c.conector == "E")
                conector = "AND";
            else if (c.conector == "OU")
                conector = "OR";
            else
                return std::nullopt;
        }
        std::string campo = trim(c.campo);
        std::string sqlOp = operadorSql(c.operador);
        // Called before the test for an empty name, so tipoDe must cope with an empty string.
        std::optional<TipoCampo> tipo = tipoDe(campo);
        if (campo.empty() || sqlOp.empty() || !tipo) return std::nullopt;

        std::string valor;
        // "10, 20,30" on a number field gives (10, 20, 30). Each comma separates, so a decimal
        // comma cannot be used in a list. Empty pieces are kept: "1,,2" fails for a number field
        // and adds '' for a text field.
        if (c.operador == "DENTRO") {
            std::string lista = c.valor1;
            std::vector<std::string> itens;
            size_t inicio = 0;
            while (true) {
                size_t virgula = lista.find(',', inicio);
                itens.push_back(trim(lista.substr(
                    inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio)));
                if (virgula == std::string::npos) break;
                inicio = virgula + 1;
            }
            valor = "(";
            for (size_t k = 0; k < itens.size(); ++k) {
                auto lit = literalFiltro(itens[k], *tipo);
                if (!lit) return std::nullopt;
                valor += (k ? ", " : "") + *lit;
            }
            valor += ")";
        } else if (c.operador != "NULO") {
            // The wildcards join the value before it becomes a literal, so these three operators
            // work only on text fields: "%12%" is no number, and as a date it raises DataInvalida.
            std::string v1 = trim(c.valor1);
            if (c.operador == "CONTENDO")
                v1 = "%" + v1 + "%";
            else if (c.operador == "INICIADO")
                v1 = v1 + "%";
            else if (c.operador == "FINALIZADO")
                v1 = "%" + v1;
            auto lit = literalFiltro(v1, *tipo);
            if (!lit) return std::nullopt;
            valor = *lit;
            // Values 10 and 20 give "10 AND 20", which completes BETWEEN. The order of the two
            // bounds is not checked.
            if (c.operador == "ENTRE") {
                auto lit2 = literalFiltro(trim(c.valor2), *tipo);
                if (!lit2) return std::nullopt;
                valor += " AND " + *lit2;
            }
        }
        // For "NULO" the value is still empty, so the line ends after IS NULL and a space.
        linhas.push_back(conector + "  " + quotedColumn(backend, campo) + " " + sqlOp + " " +
                         valor);
    }
    return linhas;
}

}  // namespace framework
