/*
 * Handles amounts as whole ten-thousandths, both in generated SQL, by replacing each U(column)
 * mark, and for single values already read.
 */
#include "sped/SqlAmounts.h"

#include <stdexcept>

#include "hostdb/routines/ValorExato.h"

namespace sped {

std::string sumOfUnits(hostdb::Backend backend, const std::string& expression) {
    const bool exact = backend == hostdb::Backend::Postgres;
    std::string inner;
    size_t from = 0;
    for (size_t at; (at = expression.find("U(", from)) != std::string::npos;) {
        // The mark ends at the first closing parenthesis, so it can hold a column name but not a
        // nested call.
        const size_t close = expression.find(')', at);
        if (close == std::string::npos) throw std::logic_error("U( sem fechamento: " + expression);
        const std::string column = expression.substr(at + 2, close - at - 2);
        inner += expression.substr(from, at - from);
        inner +=
            exact ? "COALESCE(" + column + ", 0)" : "UNIDADES_VALOR(COALESCE(" + column + ", 0))";
        from = close + 1;
    }
    inner += expression.substr(from);
    // U(X) becomes UNIDADES_VALOR(SUM(COALESCE(X, 0))) on Postgres and
    // SUM(UNIDADES_VALOR(COALESCE(X, 0))) otherwise.
    return exact ? "UNIDADES_VALOR(SUM(" + inner + "))" : "SUM(" + inner + ")";
}

int64_t unitsOf(const hostdb::Value& amount) {
    if (amount.isNull()) return 0;
    // Integers skip the double: 12 gives 120000.
    if (amount.type() == hostdb::Value::Type::Integer) return amount.asInt() * 10000;
    return hostdb::routines::UNIDADES_VALOR(amount.asDouble());
}

}  // namespace sped
