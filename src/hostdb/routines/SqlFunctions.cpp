#include "hostdb/routines/SqlFunctions.h"

#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/PkgErro.h"
#include "hostdb/routines/PkgKalvo.h"
#include "hostdb/routines/PkgLancamentoContabil.h"
#include "hostdb/routines/PkgRazaoContabil.h"

namespace hostdb::routines {
namespace {

using Args = std::vector<Value>;

std::optional<int64_t> optionalInt(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asInt();
}

Value fromOptional(const std::optional<int64_t>& v) {
    return v ? Value(*v) : Value();
}
Value fromOptional(const std::optional<int>& v) {
    return v ? Value(*v) : Value();
}
Value fromOptional(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value();
}

// SALDO_ANTERIOR/SALDO_ATUAL(conta, data, chave filial [, objeto de custo, null, null]):
// without an account or a date there is no balance to give.
template <class F>
SqlFunction balance(Connection& c, F routine) {
    return [&c, routine](const Args& a) -> Value {
        if (a[0].isNull() || a[1].isNull()) return Value(0.0);
        std::optional<int64_t> custo = a.size() > 3 ? optionalInt(a[3]) : std::nullopt;
        return Value(routine(c, a[0].asInt(), a[1].asDate(), optionalInt(a[2]), custo));
    };
}

}  // namespace

// Every function calls the same routine as the C++ callers; the data routines
// run their own queries on this connection from inside the calling statement.
void registerSqlFunctions(Connection& c) {
    c.registerFunction("SO_NUMERO", 1, [](const Args& a) { return soNumeroValue(a[0]); });
    c.registerFunction("FORMATA_CNPJ", 1, [](const Args& a) { return formataCnpjValue(a[0]); });
    c.registerFunction("FORMATA_CPF", 1, [](const Args& a) { return formataCpfValue(a[0]); });
    c.registerFunction("FORMATA_RG_INSCRICAO", 3,
                       [](const Args& a) { return formataRgInscricaoValue(a[0], a[1], a[2]); });
    c.registerFunction("SAFE_TO_NUMBER", 1, [](const Args& a) { return safeToNumberValue(a[0]); });
    c.registerFunction("MENSAGEM_ERRO", 1, [](const Args& a) {
        return a[0].isNull() ? Value() : Value(PkgErro::MENSAGEM_ERRO(a[0].asString()));
    });
    c.registerFunction("NIVEL", 1, [](const Args& a) {
        if (a[0].isNull()) return Value();
        auto n = PkgContaContabil::NIVEL(a[0].asString());
        return n ? Value(*n) : Value();
    });
    // PostgreSQL has server versions of the text functions above (registering
    // checks they exist); the routines below that read data are SQLite's only,
    // so SQL meant for both backends calls their C++ form instead.
    if (c.backend() != Backend::Sqlite) return;

    // Session (KALVO_USUARIO(), the session's user, is registered by openDatabase).
    c.registerFunction("GET_EMPRESA", 0,
                       [&c](const Args&) { return fromOptional(PkgKalvo::GET_EMPRESA(c)); });
    c.registerFunction("GET_NO_INSERT", 0,
                       [&c](const Args&) { return fromOptional(PkgKalvo::GET_NO_INSERT(c)); });
    c.registerFunction("GET_NO_UPDATE", 0,
                       [&c](const Args&) { return fromOptional(PkgKalvo::GET_NO_UPDATE(c)); });
    c.registerFunction("GET_NO_DELETE", 0,
                       [&c](const Args&) { return fromOptional(PkgKalvo::GET_NO_DELETE(c)); });
    c.registerFunction("PERMISSAO_EMPRESA", 1, [&c](const Args& a) {
        return a[0].isNull() ? Value(0) : Value(PERMISSAO_EMPRESA(c, a[0].asInt()));
    });

    // Chart of accounts and balances.
    c.registerFunction("POSSUI_FILHOS", 1, [&c](const Args& a) {
        return a[0].isNull() ? Value(0) : Value(PkgContaContabil::POSSUI_FILHOS(c, a[0].asInt()));
    });
    for (int n : {3, 4, 6}) {
        c.registerFunction("SALDO_ANTERIOR", n, balance(c, PkgContaContabil::SALDO_ANTERIOR));
        c.registerFunction("SALDO_ATUAL", n, balance(c, PkgContaContabil::SALDO_ATUAL));
    }
    c.registerFunction("PLANO_CONTABIL_REFERENCIAL", 2, [&c](const Args& a) {
        if (a[0].isNull() || a[1].isNull()) return Value();
        return fromOptional(
            PkgContaContabil::PLANO_CONTABIL_REFERENCIAL(c, a[0].asInt(), a[1].asDate()));
    });
    c.registerFunction("QUANTIDADE_METRICA_DRE", 3, [&c](const Args& a) {
        if (a[0].isNull() || a[1].isNull() || a[2].isNull()) return Value(0.0);
        return Value(PkgContaContabil::QUANTIDADE_METRICA_DRE(c, a[0].asDate(), a[1].asDate(),
                                                              a[2].asInt()));
    });
    // The ledger balance: (first CONTA, last CONTA, date, branch key, company).
    c.registerFunction("SALDO_ANTERIOR_RAZAO", 5, [&c](const Args& a) {
        if (a[0].isNull() || a[1].isNull() || a[2].isNull() || a[4].isNull()) return Value(0.0);
        return Value(PkgRazaoContabil::SALDO_ANTERIOR(c, a[0].asInt(), a[1].asInt(), a[2].asDate(),
                                                      optionalInt(a[3]), a[4].asInt()));
    });
    c.registerFunction("CONTRA_PARTIDA", 2, [&c](const Args& a) {
        if (a[0].isNull() || a[1].isNull()) return Value("");
        return Value(PkgLancamentoContabil::CONTRA_PARTIDA(c, a[0].asInt(), a[1].asInt()));
    });

    // Layout calendar.
    c.registerFunction("BUSCAVERSAOECD", 1, [&c](const Args& a) {
        if (a[0].isNull()) return Value();
        return fromOptional(PkgApuracaoContabil::BuscaVersaoECD(c, a[0].asDate()));
    });
    c.registerFunction("BUSCAVERSAOECF", 2, [&c](const Args& a) {
        if (a[0].isNull()) return Value();
        return fromOptional(
            PkgApuracaoContabil::BuscaVersaoECF(c, a[0].asDate(), optionalInt(a[1])));
    });
}

}  // namespace hostdb::routines
