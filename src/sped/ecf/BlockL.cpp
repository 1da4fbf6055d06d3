// Block L: the referential balance sheet and income statement per period of
// the L030 list, with the inventory valuation and the cost composition.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/ecf/EcfBalances.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfPeriods.h"
#include "util/Text.h"

namespace sped::ecf {
namespace {

using hostdb::Date;
namespace Pkg = hostdb::routines::PkgContaContabil;

std::string nivelText(const std::string& codigo) {
    auto n = Pkg::NIVEL(codigo);
    return n ? std::to_string(*n) : std::string();
}

// The analytic referential accounts with the active balance-sheet accounts
// (groups 1 to 3) mapped to them in force (ANO_FIM null), ordered by code.
// L100 is the balance sheet: each of its codes is the sum of the K156 lines
// of the code, which only balance-sheet accounts have; the result accounts'
// codes belong to L300.
struct RefGroup {
    const RefAccount* plan = nullptr;
    std::vector<std::string> accounts;  // classifications, once each
};

std::vector<RefGroup> referentialGroups(const EcfBalances& data) {
    std::map<int64_t, RefGroup> byPlan;
    for (const Account& a : data.chart().accounts()) {
        if (!a.ativa || a.grupo > 3) continue;
        for (const RefMapping& m : data.mappings(a.id)) {
            if (m.anoFim) continue;
            const RefAccount* p = data.plan(m.plano);
            if (!p || p->tipo != "A") continue;
            RefGroup& g = byPlan[p->id];
            g.plan = p;
            if (g.accounts.empty() || g.accounts.back() != a.cls) g.accounts.push_back(a.cls);
        }
    }
    std::vector<RefGroup> groups;
    for (auto& [id, g] : byPlan) groups.push_back(std::move(g));
    std::sort(groups.begin(), groups.end(), [](const RefGroup& a, const RefGroup& b) {
        return a.plan->codigo != b.plan->codigo ? a.plan->codigo < b.plan->codigo
                                                : a.plan->id < b.plan->id;
    });
    return groups;
}

struct L100Line {
    const RefAccount* plan;
    AccountBalance balance;
};

std::vector<L100Line> l100Lines(const EcfBalances& data, const std::vector<RefGroup>& groups,
                                const Date& s, const Date& e) {
    std::vector<L100Line> lines;
    if (groups.empty()) return lines;
    const auto period = data.balances().period(s, e);
    for (const RefGroup& g : groups) {
        AccountBalance sum;
        for (const std::string& cls : g.accounts) sum += period.aggregated(cls);
        if (sum.hasActivity()) lines.push_back({g.plan, sum});
    }
    return lines;
}

struct L210Row {
    Date ini, fim;
    std::string codigo, descricao;
    Decimal valor;
    std::optional<double> ordem;
};

std::vector<L210Row> l210Rows(EcfContext& ctx) {
    hostdb::Query q(ctx.c,
                    "SELECT A.DATA_INICIAL, A.DATA_FINAL, T.CODIGO_LANCAMENTO,"
                    " T.DESCRICAO_LANCAMENTO, UNIDADES_VALOR(A.VALOR)"
                    " FROM APURACAO_L210 A JOIN TIPO_LANCAMENTO_L210 T"
                    "  ON T.ID_TIPO_LANCAMENTO_L210 = A.ID_TIPO_LANCAMENTO_L210"
                    " WHERE A.ID_APURACAO_CONTABIL = :ID AND COALESCE(A.VALOR, 0) > 0");
    q.bind("ID", ctx.computation);
    std::vector<L210Row> rows;
    for (q.open(); !q.eof(); q.next()) {
        L210Row r;
        r.ini = q.field(0).asDate();
        r.fim = q.field(1).asDate();
        r.codigo = util::trim(q.field(2).asString());
        r.descricao = util::trim(q.field(3).asString());
        r.valor = Decimal::fromUnits(q.field(4).asInt());
        r.ordem = hostdb::routines::SAFE_TO_NUMBER(q.field(2).asString());
        rows.push_back(std::move(r));
    }
    // By the code as a number; codes that are not numbers last.
    std::stable_sort(rows.begin(), rows.end(), [](const L210Row& a, const L210Row& b) {
        if (a.ordem.has_value() != b.ordem.has_value()) return a.ordem.has_value();
        if (a.ordem && *a.ordem != *b.ordem) return *a.ordem < *b.ordem;
        return a.codigo < b.codigo;
    });
    return rows;
}

std::string indAvalEstoq(EcfContext& ctx) {
    hostdb::Value v = ctx.c.scalar(
        "SELECT ECF_IND_AVAL_ESTOQ FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID",
        {{"ID", ctx.computation}});
    return util::trim(v.asString());
}

// The result of the period by referential code, from the result items.
void writeL300(EcfContext& ctx, const EcfBalances& data, const Date& s, const Date& e) {
    const auto valid = [&](const RefAccount* p) { return p && p->validFor(s, e, e); };
    // First characters of the active result accounts with items in the
    // period through a valid referential account. Every period of L030 has
    // its result, whether or not the year-end closing falls in it, as every
    // K355 has its K356.
    std::string firsts;
    for (const Account& a : data.chart().accounts()) {
        if (!a.ativa || a.grupo != 4 || a.clsRaw.empty() || !data.hasResultItems(a.id)) continue;
        const ResultMovement m = data.result(a.id, s, e);
        if (m.items == 0 && m.closingItems == 0) continue;
        const auto& maps = data.mappings(a.id);
        if (std::any_of(maps.begin(), maps.end(),
                        [&](const RefMapping& m) { return valid(data.plan(m.plano)); }) &&
            firsts.find(a.clsRaw[0]) == std::string::npos)
            firsts += a.clsRaw[0];
    }
    if (firsts.empty()) return;

    // Candidate codes: valid referential accounts mapped to active accounts
    // beginning with one of those characters. Movements: the items other
    // than closing entries of result accounts, per valid mapped code.
    std::map<std::string, const RefAccount*> candidates;
    std::vector<std::pair<std::string, Decimal>> moves;
    for (const Account& a : data.chart().accounts()) {
        const auto& maps = data.mappings(a.id);
        if (maps.empty()) continue;
        const bool candidate =
            a.ativa && !a.clsRaw.empty() && firsts.find(a.clsRaw[0]) != std::string::npos;
        const bool moved = a.grupo == 4 && data.hasResultItems(a.id);
        const Decimal movement = moved ? data.result(a.id, s, e).movement : Decimal();
        std::vector<int64_t> seen;
        for (const RefMapping& m : maps) {
            const RefAccount* p = data.plan(m.plano);
            if (!valid(p)) continue;
            if (std::find(seen.begin(), seen.end(), p->id) != seen.end()) continue;
            seen.push_back(p->id);
            if (candidate) {
                auto [it, added] = candidates.try_emplace(p->codigo, p);
                if (!added && p->id < it->second->id) it->second = p;
            }
            if (moved) moves.emplace_back(p->codigo, movement);
        }
    }
    std::sort(moves.begin(), moves.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Decimal> running(moves.size() + 1);
    for (size_t i = 0; i < moves.size(); ++i) running[i + 1] = running[i] + moves[i].second;

    for (const auto& [code, p] : candidates) {
        // Every code beginning with the candidate's, which follow each other.
        auto first =
            std::lower_bound(moves.begin(), moves.end(), code,
                             [](const auto& m, const std::string& c) { return m.first < c; });
        auto last = std::partition_point(first, moves.end(), [&](const auto& m) {
            return m.first.compare(0, code.size(), code) == 0;
        });
        const Decimal total = running[static_cast<size_t>(last - moves.begin())] -
                              running[static_cast<size_t>(first - moves.begin())];
        if (total.isZero()) continue;
        ctx.record("L300")
            .set("CODIGO", code)
            .set("DESCRICAO", p->descricao)
            .set("TIPO", p->tipo)
            .set("NIVEL", nivelText(code))
            .set("COD_NAT", "04")
            .setBalance("VALOR", "IND_VALOR", total)
            .write(ctx.out);
    }
}

}  // namespace

void writeBlockL(EcfContext& ctx) {
    const EcfHeader& h = ctx.header;
    const std::vector<EcfPeriod> periods = l030Periods(h);
    std::shared_ptr<const EcfBalances> data;
    std::vector<RefGroup> groups;
    if (!periods.empty()) {
        data = ecfBalancesForL(ctx);
        groups = referentialGroups(*data);
    } else {
        ctx.books.reset();  // block L is the books' last reader
    }
    // The block has data when it writes its periods (each with its L200),
    // whatever their balances; without periods it writes nothing else.
    ctx.record("L001").set("IND_DAD", periods.empty() ? 1 : 0).write(ctx.out);

    const bool withL210 =
        (h.formaTribPer == "R" || h.formaTribPer == "E") && ctx.layout.writes("L210");
    std::vector<L210Row> l210;
    if (withL210 && !periods.empty()) l210 = l210Rows(ctx);
    const std::string aval = periods.empty() ? std::string() : indAvalEstoq(ctx);

    for (const EcfPeriod& per : periods) {
        ctx.record("L030")
            .set("DT_INI", per.dtIni.toDDMMYYYY())
            .set("DT_FIN", per.dtFin.toDDMMYYYY())
            .set("PER_APUR", per.perApur)
            .write(ctx.out);
        for (const L100Line& l : l100Lines(*data, groups, per.dtIni, per.dtFin))
            ctx.record("L100")
                .set("CODIGO", l.plan->codigo)
                .set("DESCRICAO", l.plan->descricao)
                .set("TIPO", l.plan->tipo)
                .set("NIVEL", nivelText(l.plan->codigo))
                .setBalance("VAL_CTA_REF_INI", "IND_VAL_CTA_REF_INI", l.balance.opening())
                .setAmount("VAL_CTA_REF_DEB", l.balance.debits.abs())
                .setAmount("VAL_CTA_REF_CRED", l.balance.credits.abs())
                .setBalance("VAL_CTA_REF_FIN", "IND_VAL_CTA_REF_FIN", l.balance.closing())
                .write(ctx.out);
        ctx.record("L200").set("IND_AVAL_ESTOQ", aval).write(ctx.out);
        // An annual computation states its cost composition once, under A12.
        if (withL210 && (h.formaApuracao != "A" || per.perApur == "A12"))
            for (const L210Row& r : l210)
                if (r.ini == per.dtIni && r.fim == per.dtFin)
                    ctx.record("L210")
                        .set("CODIGO", r.codigo)
                        .set("DESCRICAO", r.descricao)
                        .setAmount("VALOR", r.valor)
                        .write(ctx.out);
        writeL300(ctx, *data, per.dtIni, per.dtFin);
    }
    ctx.closeBlock('L', "L990");
}

}  // namespace sped::ecf
