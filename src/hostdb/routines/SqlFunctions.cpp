#include "hostdb/routines/SqlFunctions.h"

#include "hostdb/Errors.h"

#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/PkgErro.h"
#include "hostdb/routines/PkgKalvo.h"
#include "hostdb/routines/PkgLancamentoContabil.h"
#include "hostdb/routines/PkgRazaoContabil.h"
#include "hostdb/routines/ValorExato.h"

namespace hostdb::routines {
namespace {

using Args = std::vector<Value>;

// Arguments as the routines take them; null or a value that is not one (text
// that is no number or date) is none, so the function answers "nothing"
// instead of failing the whole statement.
std::optional<int64_t> num(const Value& v) {
    if (v.isNull()) return std::nullopt;
    try {
        return v.asInt();
    } catch (const UsageError&) {
        return std::nullopt;
    }
}

std::optional<Date> day(const Value& v) {
    if (v.isNull()) return std::nullopt;
    try {
        return v.asDate();
    } catch (const UsageError&) {
        return std::nullopt;
    }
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
        auto conta = num(a[0]);
        auto data = day(a[1]);
        if (!conta || !data) return Value(0.0);
        if (!a[2].isNull() && !num(a[2])) return Value(0.0);
        std::optional<int64_t> custo = a.size() > 3 ? num(a[3]) : std::nullopt;
        return Value(routine(c, *conta, *data, num(a[2]), custo));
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
    c.registerFunction("UNIDADES_VALOR", 1, [](const Args& a) {
        if (a[0].isNull()) return Value();
        if (a[0].type() == Value::Type::Integer) return Value(a[0].asInt() * 10000);
        return Value(UNIDADES_VALOR(a[0].asDouble()));
    });
    c.registerFunction("MENSAGEM_ERRO", 1, [](const Args& a) {
        return a[0].isNull() ? Value() : Value(PkgErro::MENSAGEM_ERRO(a[0].asString()));
    });
    c.registerFunction("NIVEL", 1, [](const Args& a) {
        if (a[0].isNull()) return Value();
        auto n = PkgContaContabil::NIVEL(a[0].asString());
        return n ? Value(*n) : Value();
    });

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
        auto empresa = num(a[0]);
        return Value(empresa ? PERMISSAO_EMPRESA(c, *empresa) : 0);
    });

    // Chart of accounts and balances.
    c.registerFunction("POSSUI_FILHOS", 1, [&c](const Args& a) {
        auto conta = num(a[0]);
        return Value(conta ? PkgContaContabil::POSSUI_FILHOS(c, *conta) : 0);
    });
    // Layout calendar.
    c.registerFunction("BUSCAVERSAOECD", 1, [&c](const Args& a) {
        auto data = day(a[0]);
        if (!data) return Value();
        return fromOptional(PkgApuracaoContabil::BuscaVersaoECD(c, *data));
    });
    c.registerFunction("BUSCAVERSAOECF", 2, [&c](const Args& a) {
        auto data = day(a[0]);
        if (!data) return Value();
        return fromOptional(PkgApuracaoContabil::BuscaVersaoECF(c, *data, num(a[1])));
    });

    // Balances, referential mapping, DRE quantity, ledger balance and
    // counterpart (PostgreSQL runs its own versions of all of these too).
    for (int n : {3, 4, 6}) {
        c.registerFunction("SALDO_ANTERIOR", n, balance(c, PkgContaContabil::SALDO_ANTERIOR));
        c.registerFunction("SALDO_ATUAL", n, balance(c, PkgContaContabil::SALDO_ATUAL));
    }
    c.registerFunction("PLANO_CONTABIL_REFERENCIAL", 2, [&c](const Args& a) {
        auto conta = num(a[0]);
        auto data = day(a[1]);
        if (!conta || !data) return Value();
        return fromOptional(PkgContaContabil::PLANO_CONTABIL_REFERENCIAL(c, *conta, *data));
    });
    c.registerFunction("QUANTIDADE_METRICA_DRE", 3, [&c](const Args& a) {
        auto inicio = day(a[0]), fim = day(a[1]);
        auto conta = num(a[2]);
        if (!inicio || !fim || !conta) return Value(0.0);
        return Value(PkgContaContabil::QUANTIDADE_METRICA_DRE(c, *inicio, *fim, *conta));
    });
    // The ledger balance: (first CONTA, last CONTA, date, branch key, company).
    c.registerFunction("SALDO_ANTERIOR_RAZAO", 5, [&c](const Args& a) {
        auto de = num(a[0]), ate = num(a[1]), empresa = num(a[4]);
        auto data = day(a[2]);
        if (!de || !ate || !data || !empresa || (!a[3].isNull() && !num(a[3]))) return Value(0.0);
        return Value(PkgRazaoContabil::SALDO_ANTERIOR(c, *de, *ate, *data, num(a[3]), *empresa));
    });
    c.registerFunction("CONTRA_PARTIDA", 2, [&c](const Args& a) {
        auto lancamento = num(a[0]), item = num(a[1]);
        if (!lancamento || !item) return Value("");
        return Value(PkgLancamentoContabil::CONTRA_PARTIDA(c, *lancamento, *item));
    });
}

}  // namespace hostdb::routines
