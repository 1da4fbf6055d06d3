// Block J of the ECF: the chart of accounts with activity in the computation
// period (J050), each analytic account's referential code (J051), and the
// cost objects (J100).
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Query.h"
#include "sped/Chart.h"
#include "sped/ecf/EcfBalances.h"
#include "sped/ecf/EcfContext.h"
#include "util/Text.h"

namespace sped::ecf {

namespace {

// J051's codes of every active account: the referential account the account
// maps to at the period start, analytic, valid from before the start and
// ending (the end when open) within the period.
std::unordered_multimap<int64_t, std::string> referentialCodes(const EcfBalances& books,
                                                               const hostdb::Date& s,
                                                               const hostdb::Date& e) {
    std::unordered_multimap<int64_t, std::string> codes;
    for (const Account& a : books.chart().accounts()) {
        if (!a.ativa) continue;
        const std::optional<int64_t> id = books.referentialAt(a.id, s);
        const RefAccount* p = id ? books.plan(*id) : nullptr;
        if (!p || p->tipo != "A" || !p->inicio || *p->inicio > s) continue;
        const hostdb::Date end = p->fim.value_or(e);
        if (end < s || end > e) continue;
        codes.emplace(a.id, p->codigo);
    }
    return codes;
}

// The chart's lines: the accounts with activity over the period, each
// analytic one followed by its referential codes.
void writeJ050(EcfContext& ctx, const std::vector<const Account*>& rows, const hostdb::Date& s,
               const hostdb::Date& e) {
    if (rows.empty()) return;
    auto codes = referentialCodes(*ctx.books, s, e);
    for (const Account* a : rows) {
        auto r = ctx.record("J050");
        setAccountLine(r, *a, s, e);
        r.write(ctx.out);
        if (a->synthetic) continue;
        auto range = codes.equal_range(a->id);
        std::vector<std::string> list;
        for (auto it = range.first; it != range.second; ++it) list.push_back(it->second);
        std::sort(list.begin(), list.end());
        for (const auto& code : list) ctx.record("J051").set("COD_CTA_REF", code).write(ctx.out);
    }
}

// The cost objects created up to the end of the start year.
std::vector<SpedRecord> j100Lines(EcfContext& ctx, const hostdb::Date& s) {
    // Cost objects are shared by every company of the database.
    hostdb::Query q(ctx.c,
                    "SELECT DATA_CRIACAO, CODIGO_OBJETO_CUSTO, DESCRICAO FROM OBJETO_CUSTO"
                    " WHERE DATA_CRIACAO < :ATE ORDER BY CODIGO_OBJETO_CUSTO");
    q.bind("ATE", hostdb::Date(s.year() + 1, 1, 1));
    std::vector<SpedRecord> lines;
    for (q.open(); !q.eof(); q.next()) {
        auto& r = lines.emplace_back(ctx.record("J100"));
        r.set("DT_ALT", q.field(0).asDateTime().date().toDDMMYYYY());
        r.set("COD_CCUS", q.field(1).asInt());
        r.set("CCUS", util::trim(q.field(2).asString()));
    }
    return lines;
}

}  // namespace

void writeBlockJ(EcfContext& ctx) {
    const EcfHeader& h = ctx.header;
    std::vector<const Account*> rows;
    std::vector<SpedRecord> j100;
    if (h.taxFormCondition() && h.dataInicial && h.dataFinal) {
        // The books of the file, loaded here once for blocks J, K and L.
        auto books = ecfBalancesForJ(ctx);
        // Activity over the whole chart, inactive sub-accounts included.
        auto period = books->balances().period(*h.dataInicial, *h.dataFinal, false);
        for (const Account& a : books->chart().accounts())
            if (a.ativa && a.levelOk() && period.aggregated(a.cls).hasActivity())
                rows.push_back(&a);
        j100 = j100Lines(ctx, *h.dataInicial);
    }
    // The block has data when it writes any line between J001 and J990.
    ctx.record("J001").set("IND_DAD", rows.empty() && j100.empty() ? "1" : "0").write(ctx.out);
    if (h.dataInicial && h.dataFinal) writeJ050(ctx, rows, *h.dataInicial, *h.dataFinal);
    for (auto& r : j100) r.write(ctx.out);
    ctx.closeBlock('J', "J990");
}

}  // namespace sped::ecf
