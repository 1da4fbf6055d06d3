/*
 * Loads a company's chart of accounts into memory, sorts and indexes it, and works out which
 * accounts have sub-accounts. The constructor does all the reading for the chart, so find and
 * setAccountLine work on memory alone. referentialAccounts is a separate read that picks one
 * referential account per account for a given date and keeps nothing between calls.
 */
#include "sped/ecd/Chart.h"

#include <algorithm>
#include <unordered_set>

#include "hostdb/Query.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/BalanceIndex.h"

namespace sped::ecd {

// Works in two passes, because an account's children are known only once all rows are in. The
// first pass collects the ids named as parents while it fills accounts_; the second, after the
// sort, sets the synthetic flags and the index.
Chart::Chart(hostdb::Connection& connection, int64_t company) : company_(company) {
    hostdb::Query q(connection,
                    "SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, C.DESCRICAO,"
                    " P.CLASSIFICACAO AS CLASSIFICACAO_PAI, C.GRUPO_CONTAS, C.ATIVA,"
                    " C.DATA_CRIACAO, C.ORIGEM_ANALITICA, C.TIPO_CLASSIFICACAO, C.CONTA,"
                    " C.SEQUENCIAL_PAI"
                    " FROM CONTA_CONTABIL C"
                    " LEFT JOIN CONTA_CONTABIL P ON P.CODIGO_CONTA_CONTABIL = C.SEQUENCIAL_PAI"
                    " WHERE C.CODIGO_EMPRESA = :EMPRESA");
    q.bind("EMPRESA", company);
    std::unordered_set<int64_t> parents;
    for (q.open(); !q.eof(); q.next()) {
        Account a;
        a.id = q.field(0).asInt();
        a.clsRaw = q.field(1).asString();
        a.cls = trimmed(a.clsRaw);
        a.descricao = q.field(2).asString();
        // Stays unset when the account has no parent row or the parent has no classification;
        // setAccountLine then writes an empty COD_CTA_SUP.
        if (!q.field(3).isNull()) a.parentCls = trimmed(q.field(3).asString());
        a.grupo = static_cast<int>(q.field(4).asInt());
        a.ativa = q.field(5).asInt() == 1;
        if (!q.field(6).isNull()) a.criacao = q.field(6).asDate();
        a.origem = q.field(7).asString();
        a.tipoClassificacao = q.field(8).asString();
        a.conta = q.field(9).asInt();
        if (!q.field(10).isNull()) parents.insert(q.field(10).asInt());
        a.nivel = hostdb::routines::PkgContaContabil::NIVEL(a.cls).value_or(0);
        accounts_.push_back(std::move(a));
    }
    // The id breaks ties between equal classifications, so the order is the same on each run. The
    // sort has to come before byId_ is filled, which stores positions in this vector.
    std::sort(accounts_.begin(), accounts_.end(), [](const Account& a, const Account& b) {
        return a.cls != b.cls ? a.cls < b.cls : a.id < b.id;
    });
    // Sub-accounts: named as parent, or a classification continuing this one
    // after a "." (sorted, such a classification follows soon after).
    for (size_t i = 0; i < accounts_.size(); ++i) {
        Account& a = accounts_[i];
        byId_[a.id] = i;
        a.synthetic = parents.count(a.id) != 0;
        const std::string prefix = a.cls + ".";
        for (size_t j = i + 1; !a.synthetic && j < accounts_.size(); ++j) {
            const std::string& c = accounts_[j].cls;
            // Codes that start with the same text are adjacent after the sort, so the first one
            // that doesn't ends the search. For "1.1" followed by "1.1.01", "1.10" and "1.2",
            // "1.1.01" sets the flag at once; without it, "1.10" would be passed over for lacking
            // the "." and "1.2" would stop the loop.
            if (c.compare(0, a.cls.size(), a.cls) != 0) break;
            if (c.compare(0, prefix.size(), prefix) == 0) a.synthetic = true;
        }
    }
}

// Keeps the best mapping row per account among those whose years cover the date's year, then falls
// back to the account's own column for accounts without mapping rows.
std::unordered_map<int64_t, int64_t> referentialAccounts(hostdb::Connection& connection,
                                                         int64_t company,
                                                         const hostdb::Date& date) {
    struct Best {
        int validRank, openRank;  // 0 sorts first
        int64_t anoFim, id;
    };
    // Among the rows left, a plan valid on the date wins, then a mapping with an end year over an
    // open one, then the earliest end year, then the lowest id. With all valid, a row ending in
    // 2024 beats one ending in 2026, and both beat an open one.
    auto before = [](const Best& a, const Best& b) {
        if (a.validRank != b.validRank) return a.validRank < b.validRank;
        if (a.openRank != b.openRank) return a.openRank < b.openRank;
        if (a.anoFim != b.anoFim) return a.anoFim < b.anoFim;
        return a.id < b.id;
    };
    const int64_t year = date.year();
    std::unordered_map<int64_t, Best> best;
    std::unordered_set<int64_t> mapped;
    hostdb::Query m(connection,
                    "SELECT M.CODIGO_CONTA_CONTABIL, M.ID_PLANO_CONTAS_REFERENCIAL, M.ANO_INICIO,"
                    " M.ANO_FIM, P.ID_PLANO_CONTAS_REFERENCIAL, P.DATA_INICIO_VALIDADE,"
                    " P.DATA_FIM_VALIDADE"
                    " FROM CONTA_CONTABIL C"
                    " JOIN CONTA_CONTABIL_REFERENCIAL M"
                    "  ON M.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
                    " LEFT JOIN PLANO_CONTAS_REFERENCIAL P"
                    "  ON P.ID_PLANO_CONTAS_REFERENCIAL = M.ID_PLANO_CONTAS_REFERENCIAL"
                    " WHERE C.CODIGO_EMPRESA = :E");
    m.bind("E", company);
    for (m.open(); !m.eof(); m.next()) {
        int64_t account = m.field(0).asInt();
        // Recorded before the year checks: an account whose mappings all miss the year gets no
        // entry at all, not the fallback below.
        mapped.insert(account);
        const hostdb::Value &inicio = m.field(2), &fim = m.field(3);
        if (!inicio.isNull() && inicio.asInt() > year) continue;
        if (!fim.isNull() && fim.asInt() < year) continue;
        const hostdb::Value &validFrom = m.field(5), &validTo = m.field(6);
        bool valid = !m.field(4).isNull() && !validFrom.isNull() && validFrom.asDate() <= date &&
                     (validTo.isNull() || validTo.asDate() >= date);
        // A row whose plan is missing or not valid still competes, only ranked last. The 0 for an
        // open end is compared only with other open rows, since openRank is decided first.
        Best b{valid ? 0 : 1, fim.isNull() ? 1 : 0, fim.isNull() ? 0 : fim.asInt(),
               m.field(1).asInt()};
        auto it = best.find(account);
        if (it == best.end())
            best.emplace(account, b);
        else if (before(b, it->second))
            it->second = b;
    }
    std::unordered_map<int64_t, int64_t> chosen;
    for (const auto& [account, b] : best) chosen.emplace(account, b.id);
    hostdb::Query own(
        connection,
        "SELECT CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL FROM CONTA_CONTABIL"
        " WHERE CODIGO_EMPRESA = :E AND ID_PLANO_CONTAS_REFERENCIAL IS NOT NULL");
    own.bind("E", company);
    for (own.open(); !own.eof(); own.next())
        if (!mapped.count(own.field(0).asInt()))
            chosen.emplace(own.field(0).asInt(), own.field(1).asInt());
    return chosen;
}

void setAccountLine(SpedRecord& r, const Account& a, const hostdb::Date& start,
                    const hostdb::Date& end) {
    // A creation date before the start is kept as it is; only a missing one or one after the end
    // gives way to the start.
    const hostdb::Date dtAlt = (!a.criacao || *a.criacao > end) ? start : *a.criacao;
    r.set("DT_ALT", dtAlt.toDDMMYYYY());
    const std::string nature = std::to_string(a.grupo);
    // Pads to two digits: 1 becomes "01", 10 stays "10".
    r.set("COD_NAT", nature.size() < 2 ? "0" + nature : nature);
    r.set("IND_CTA", a.synthetic ? "S" : "A");
    r.set("NIVEL", a.nivel);
    r.set("COD_CTA", a.cls);
    r.set("COD_CTA_SUP", a.parentCls.value_or(""));
    r.set("CTA", trimmed(a.descricao));
}

// Returns null for an unknown id. The pointer goes into accounts_, so it must not outlive the
// chart.
const Account* Chart::find(int64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &accounts_[it->second];
}

}  // namespace sped::ecd
