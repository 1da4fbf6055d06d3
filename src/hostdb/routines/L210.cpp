/*
 * Recomputes the subtotal lines of one period from the amounts stored for its other lines. One
 * query loads the period into a sum per line number and sets the 'CNA' rows aside; the formulas
 * then run on those sums in cents, and the results are compared with the rows set aside. No
 * transaction is opened here, so a caller that needs all rows or none must open one around the
 * call.
 */
#include "hostdb/routines/L210.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "hostdb/Query.h"

namespace hostdb::routines::L210 {

namespace {

// Whole cents while computing, so no binary noise reaches a stored value.
int64_t centavos(const Value& v) {
    // Null counts as zero. Rounding matters: 0.29 * 100 is 28.999999999999996 as a double, which a
    // plain cast would turn into 28.
    return v.isNull() ? 0 : std::llround(v.asDouble() * 100.0);
}

// A line code as a number; -1 when it is not one.
int numeroDaLinha(const std::string& codigo) {
    // The end pointer rejects both empty text and trailing characters: "031" gives 31, "31a" gives
    // -1.
    char* fim = nullptr;
    const long n = std::strtol(codigo.c_str(), &fim, 10);
    return fim == codigo.c_str() || *fim != '\0' ? -1 : static_cast<int>(n);
}

}  // namespace

int AtualizaCalculadasL210(Connection& c, int64_t id, const Date& ini, const Date& fim) {
    struct Calculada {
        int64_t id;
        int linha;
        int64_t valor;
    };
    std::map<int, int64_t> v;  // sum of VALOR by line number
    std::vector<Calculada> calculadas;
    {
        Query q(c,
                "SELECT A.ID_APURACAO_L210, T.CODIGO_LANCAMENTO, A.VALOR, T.TIPO"
                " FROM APURACAO_L210 A JOIN TIPO_LANCAMENTO_L210 T"
                " ON T.ID_TIPO_LANCAMENTO_L210 = A.ID_TIPO_LANCAMENTO_L210"
                " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :INI"
                " AND A.DATA_FINAL = :FIM");
        q.bind("ID", id).bind("INI", ini).bind("FIM", fim);
        for (q.open(); !q.eof(); q.next()) {
            const int n = numeroDaLinha(q.field(1).asString());
            if (n < 0) continue;
            v[n] += centavos(q.field(2));
            if (q.field(3).asString() == "CNA")
                calculadas.push_back({q.field(0).asInt(), n, centavos(q.field(2))});
        }
    }
    auto soma = [&](int a, int b) {
        int64_t s = 0;
        // Gaps in the numbering are harmless: a line absent from the period adds nothing.
        for (auto it = v.lower_bound(a); it != v.end() && it->first <= b; ++it) s += it->second;
        return s;
    };
    std::map<int, int64_t> r;
    // The ranges step over 31, 37, 66, 69, 98 and 99, so their stored values never enter a sum.
    r[31] = soma(2, 29) - soma(30, 30);
    r[37] = soma(33, 35) - soma(36, 36);
    r[66] = soma(39, 64) - soma(65, 65);
    r[69] = r[31] + r[37] + r[66] + soma(67, 68);
    r[98] = soma(71, 93) - soma(94, 96) + soma(97, 97);
    r[99] = r[69] + r[98];

    int escritas = 0;
    Query upd(c, "UPDATE APURACAO_L210 SET VALOR = :VALOR WHERE ID_APURACAO_L210 = :ID");
    for (const Calculada& k : calculadas) {
        auto it = r.find(k.linha);
        // A 'CNA' row whose number has no formula keeps its value.
        if (it == r.end() || it->second == k.valor) continue;
        upd.bind("VALOR", Value(static_cast<double>(it->second) / 100.0)).bind("ID", k.id);
        upd.execute();
        ++escritas;
    }
    return escritas;
}

}  // namespace hostdb::routines::L210
