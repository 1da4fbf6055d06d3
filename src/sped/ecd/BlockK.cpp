/*
 * Writes the consolidation block: the companies taking part, the consolidated chart with its links
 * to each company's accounts, and the consolidated balances with their eliminations. The account
 * mappings are loaded first because both the chart (K210) and the balances (K300) need them. The
 * period, company and chart records depend on ctx.consolidated, while the K300 part runs in either
 * case. A K300 value is the account's own balance plus those of its mapped accounts, less the
 * amounts eliminated.
 */
#include "sped/ecd/EcdContext.h"

#include <algorithm>

#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "sped/ecd/EcdText.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

void writeBlockK(EcdContext& ctx) {
    Value hasCompanies = ctx.c.scalar(
        "SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = :ID",
        {{"ID", ctx.o.computationId}});
    ctx.put(ctx.rec("K001").set("IND_DAD", hasCompanies.asInt() > 0 ? "0" : "1"));

    // Mappings of the company's accounts to the consolidated companies' accounts.
    struct Mapping {
        // empresa and conta tell whose account it is and where its balance is found; cls is the
        // code that K210 prints.
        int64_t empresa;
        int64_t conta;
        std::string cls;
    };
    // One account of the company may stand for several accounts of the others, hence a multimap.
    std::unordered_multimap<int64_t, Mapping> mappings;
    Query m(ctx.c,
            "SELECT M.CODIGO_CONTA_CONTABIL, M.CODIGO_EMPRESA, M.CONTA_CONSOLIDADA,"
            " C.CLASSIFICACAO FROM ECD_CONTA_CONSOLIDADA M"
            " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CONTA_CONSOLIDADA"
            " WHERE M.ID_APURACAO_CONTABIL = :ID ORDER BY M.ID_ECD_CONTA_CONSOLIDADA");
    m.bind("ID", ctx.o.computationId);
    for (m.open(); !m.eof(); m.next())
        mappings.emplace(m.field(0).asInt(), Mapping{m.field(1).asInt(), m.field(2).asInt(),
                                                     util::trim(m.field(3).asString())});

    if (ctx.consolidated) {
        auto& k030 = ctx.rec("K030");
        const Value& di = field(ctx.apuracao, "DATA_INICIAL");
        const Value& df = field(ctx.apuracao, "DATA_FINAL");
        k030.set("DT_INI", di.isNull() ? std::string() : ctx.dateText(di.asDate()));
        k030.set("DT_FIN", df.isNull() ? std::string() : ctx.dateText(df.asDate()));
        ctx.put(k030);

        // The declarant heads the list (the validator wants its CNPJ in K100,
        // and its own accounts appear in K210), then the consolidated companies.
        Query declarant(ctx.c,
                        "SELECT P.CODIGO_BACEN, E.CODIGO_EMPRESA, E.CGC, E.RAZAO_SOCIAL"
                        " FROM EMPRESA E JOIN PAIS P ON P.ID_PAIS = E.ID_PAIS"
                        " WHERE E.CODIGO_EMPRESA = :E");
        declarant.bind("E", ctx.company);
        Query k100(ctx.c,
                   "SELECT P.CODIGO_BACEN, C.CODIGO_EMPRESA, E.CGC, E.RAZAO_SOCIAL,"
                   " C.PARTICIPACAO, C.PERCENTUAL_CONSOLIDACAO, C.DATA_INICIAL, C.DATA_FINAL"
                   " FROM ECD_EMPRESA_CONSOLIDADA C"
                   " JOIN EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                   " JOIN PAIS P ON P.ID_PAIS = E.ID_PAIS"
                   " WHERE C.ID_APURACAO_CONTABIL = :ID AND C.CODIGO_EMPRESA <> :E"
                   " ORDER BY C.CODIGO_EMPRESA");
        k100.bind("ID", ctx.o.computationId).bind("E", ctx.company);
        // Both queries return the country, company code, CNPJ and name in the same first four
        // columns, so one loop serves them. The declarant's query ends there: its shares are fixed
        // at 100 and its dates come from the computation, and own keeps fields 4 to 7 from being
        // read for it. The second query leaves the declarant out, so it is not listed twice.
        for (Query* q : {&declarant, &k100}) {
            const bool own = q == &declarant;
            for (q->open(); !q->eof(); q->next()) {
                auto& l = ctx.rec("K100");
                l.set("COD_PAIS", leftPad(q->field(0).asString(), 5, '0'));
                l.set("EMP_COD", q->field(1).asString());
                // The first eight digits, which identify the company without its branch:
                // 12.345.678/0001-95 gives 12345678.
                l.set("CNPJ", hostdb::routines::SO_NUMERO(q->field(2).asString()).substr(0, 8));
                l.set("NOME", q->field(3).asString());
                const Value hundred(100.0);
                l.setFixed("PER_PART", amountOf(own ? hundred : q->field(4)), 4);
                l.set("EVENTO", "N");
                l.setFixed("PER_CONS", amountOf(own ? hundred : q->field(5)), 4);
                const Value& ini = own ? di : q->field(6);
                const Value& fin = own ? df : q->field(7);
                l.set("DATA_INI_EMP", ini.isNull() ? std::string() : ctx.dateText(ini.asDate()));
                l.set("DATA_FIN_EMP", fin.isNull() ? std::string() : ctx.dateText(fin.asDate()));
                ctx.put(l);
            }
        }

        for (const Account* a : k200Accounts(ctx)) {
            auto& l = ctx.rec("K200");
            l.set("COD_NAT", twoDigits(a->grupo)).set("IND_CTA", a->synthetic ? "S" : "A");
            l.set("NIVEL", a->nivel).set("COD_CTA", a->cls);
            l.set("COD_CTA_SUP", a->parentCls.value_or("")).set("CTA", util::trim(a->descricao));
            ctx.put(l);
            std::vector<Mapping> own;
            auto range = mappings.equal_range(a->id);
            for (auto it = range.first; it != range.second; ++it) own.push_back(it->second);
            // By company and then by code, since the hash map gives no dependable order among
            // equal keys.
            std::sort(own.begin(), own.end(), [](const Mapping& x, const Mapping& y) {
                return x.empresa != y.empresa ? x.empresa < y.empresa : x.cls < y.cls;
            });
            // Only companies listed in K100 may appear in K210.
            for (const Mapping& mp : own)
                if (std::find(ctx.consolidatedCompanies.begin(), ctx.consolidatedCompanies.end(),
                              mp.empresa) != ctx.consolidatedCompanies.end())
                    ctx.put(ctx.rec("K210").set("COD_EMP", mp.empresa).set("COD_CTA", mp.cls));
            // The declarant's own account closes the list, for analytic accounts of groups 1 to 4
            // only, the same groups that K300 goes through.
            if (!a->synthetic && a->grupo >= 1 && a->grupo <= 4)
                ctx.put(ctx.rec("K210").set("COD_EMP", ctx.company).set("COD_CTA", a->cls));
        }
    }

    // K300: balances at the end of E, own (branch selection list) and mapped
    // (consolidated branch list), less the eliminations of each type.
    struct Eliminated {
        // One eliminated amount of an account: the company on the other side, the code of the
        // counterpart account, the value and its type, which K300 and K310 print as the indicator.
        int64_t participante;
        std::string contraCls;
        Decimal valor;
        std::string tipo;
    };
    std::unordered_map<int64_t, std::vector<Eliminated>> eliminated;
    Query el(ctx.c,
             "SELECT V.CODIGO_CONTA_CONTABIL, V.EMPRESA_PARTICIPANTE, C.CLASSIFICACAO, V.VALOR,"
             " V.TIPO FROM ECD_VALOR_ELIMINADO V"
             " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = V.CONTRA_PARTIDA"
             " WHERE V.ID_APURACAO_CONTABIL = :ID ORDER BY V.ID_ECD_VALOR_ELIMINADO");
    el.bind("ID", ctx.o.computationId);
    // The amounts are rounded to cents as they are loaded, so the totals in K300 are sums of the
    // very values printed in K310. Each account's list keeps the order of the query.
    for (el.open(); !el.eof(); el.next())
        eliminated[el.field(0).asInt()].push_back(
            {el.field(1).asInt(), util::trim(el.field(2).asString()),
             amountOf(el.field(3)).rounded(2), util::trim(el.field(4).asString())});
    // The balances at the period's end: the openings of the day after.
    const Date afterEnd = ctx.e.addDays(1);
    const PeriodEdges atEnd(std::vector<Date>{afterEnd});
    // Two sets of balances at the same date: the company's with its selected branches, and the
    // consolidated companies' with the branches of their own list.
    PeriodBalances ownAtEnd(ctx.c, {ctx.company}, hostdb::scratch::kBranches, atEnd);
    PeriodBalances mappedAtEnd(ctx.c, ctx.consolidatedCompanies,
                               hostdb::scratch::kConsolidatedBranches, atEnd);
    const std::string parte = ctx.text(ctx.apuracao, "CODIGO_EMPRESA");
    for (const Account& a : ctx.chart->accounts()) {
        if (a.synthetic || a.grupo < 1 || a.grupo > 4) continue;
        if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
        // The opening on the day after the end is the balance at the end, with the last day's
        // entries in it. The mapped accounts' balances are then added with their signs.
        Decimal aggregated = ownAtEnd.own(a.id, afterEnd, ctx.e).opening();
        auto range = mappings.equal_range(a.id);
        for (auto it = range.first; it != range.second; ++it)
            aggregated += mappedAtEnd.own(it->second.conta, afterEnd, ctx.e).opening();
        auto found = eliminated.find(a.id);
        // One K300 is written per elimination type. An account without eliminations still gets a
        // single D group with a total of zero, so its balance is reported; otherwise the distinct
        // types are used, in sorted order.
        std::vector<std::string> types;
        if (found == eliminated.end()) {
            types.push_back("D");
        } else {
            for (const auto& v : found->second)
                if (std::find(types.begin(), types.end(), v.tipo) == types.end())
                    types.push_back(v.tipo);
            std::sort(types.begin(), types.end());
        }
        for (const std::string& t : types) {
            // The balance enters each group once, however many values it has.
            Decimal total;
            if (found != eliminated.end())
                for (const auto& v : found->second)
                    if (v.tipo == t) total += v.valor;
            // Type C adds its total and the others subtract it. With an aggregated balance of
            // 1000.00 and a total of 300.00, D gives 700.00 and C gives 1300.00.
            Decimal consolidatedValue = aggregated - (t == "C" ? -total : total);
            // A zero result is dropped along with the K310 and K315 lines under it, unless the
            // account is in ctx.counterparts and so must appear.
            if (consolidatedValue.rounded(2).isZero() && !ctx.counterparts.count(a.id)) continue;
            auto& l = ctx.rec("K300");
            l.set("COD_CTA", a.cls);
            l.setFixed("VAL_AG", aggregated.abs(), 2).set("IND_VAL_AG", indicatorOf(aggregated));
            l.setFixed("VAL_EL", total, 2).set("IND_VAL_EL", t);
            l.setFixed("VAL_CS", consolidatedValue.abs(), 2);
            l.set("IND_VAL_CS", indicatorOf(consolidatedValue));
            ctx.put(l);
            if (found == eliminated.end()) continue;
            // Only the amounts of this group's type become K310 lines, so they add up to the
            // VAL_EL of the K300 above them.
            for (const auto& v : found->second) {
                if (v.tipo != t) continue;
                auto& k310 = ctx.rec("K310");
                k310.set("EMP_COD_PARTE", parte).setFixed("VALOR", v.valor, 2);
                k310.set("IND_VALOR", v.tipo);
                ctx.put(k310);
                for (const auto& w : found->second) {
                    if (w.participante != v.participante) continue;
                    auto& k315 = ctx.rec("K315");
                    k315.set("EMP_COD_CONTRA", w.participante).set("COD_CONTRA", w.contraCls);
                    k315.setFixed("VALOR", w.valor, 2);
                    // The counterpart stands on the opposite side: an amount eliminated as D
                    // appears here as C.
                    k315.set("IND_VALOR", w.tipo == "D" ? "C" : "D");
                    ctx.put(k315);
                }
            }
        }
    }

    // The added one is K990 itself.
    ctx.put(ctx.rec("K990").set("QTD_LIN_K", ctx.out.blockCount('K') + 1));
}

}  // namespace sped::ecd
