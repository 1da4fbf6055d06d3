#include "sped/ecd/AccountSelection.h"

#include <algorithm>

#include "hostdb/Query.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "sped/ecd/EcdContext.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;

const std::unordered_set<int64_t>& mappedToActiveConsolidated(EcdContext& ctx) {
    if (ctx.sets.mappedToActive) return *ctx.sets.mappedToActive;
    ctx.sets.mappedToActive.emplace();
    if (ctx.consolidatedCompanies.empty()) return *ctx.sets.mappedToActive;
    // Classifications of the consolidated companies' accounts with activity
    // (consolidated branch list) or that are counterparts of eliminated values.
    std::set<std::string> activeCons;
    const EcdBooks::Balances& cons = ctx.books.consolidated();
    for (int64_t company : ctx.consolidatedCompanies) {
        Chart chart(ctx.c, company);
        for (const Account& a : chart.accounts())
            if (cons.aggregated(a.id).hasActivity() || ctx.counterparts.count(a.id))
                activeCons.insert(a.cls);
    }
    Query m(ctx.c,
            "SELECT M.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO FROM ECD_CONTA_CONSOLIDADA M"
            " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CONTA_CONSOLIDADA"
            " WHERE M.ID_APURACAO_CONTABIL = :ID");
    m.bind("ID", ctx.o.computationId);
    for (m.open(); !m.eof(); m.next())
        if (activeCons.count(util::trim(m.field(1).asString())))
            ctx.sets.mappedToActive->insert(m.field(0).asInt());
    return *ctx.sets.mappedToActive;
}

std::vector<const Account*> k200Accounts(EcdContext& ctx) {
    const auto& mappedToActive = mappedToActiveConsolidated(ctx);
    const EcdBooks::Balances& bal = ctx.books.period();
    std::vector<const Account*> rows;
    for (const Account& a : ctx.chart->accounts()) {
        if (a.grupo < 1 || a.grupo > 4 || !a.levelOk()) continue;
        if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
        // An account with an eliminated value has a K300 even without
        // movement, and every K300 account must be in the consolidated chart.
        bool keep = bal.aggregated(a.id).hasActivity() || ctx.counterparts.count(a.id) ||
                    ctx.eliminatedAccounts.count(a.id) || mappedToActive.count(a.id) ||
                    ctx.sets.parents5.count(a.cls);
        if (keep) rows.push_back(&a);
    }
    return rows;
}

std::vector<const Account*> j150Accounts(const EcdContext& ctx) {
    std::vector<const Account*> rows;
    for (const Account& a : ctx.chart->accounts())
        if (a.grupo == 4 && a.ativa && a.levelOk()) rows.push_back(&a);
    return rows;
}

std::vector<J005Row> j005Rows(EcdContext& ctx) {
    std::vector<J005Row> rows;
    Query q(ctx.c,
            "SELECT C.DATA_INICIO, C.DATA_FINAL, E.DATA_BASE FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F"
            " ORDER BY E.DATA_BASE, C.DATA_INICIO, C.DATA_FINAL");
    q.bind("E", ctx.company).bind("S", ctx.s).bind("F", ctx.e);
    for (q.open(); !q.eof(); q.next())
        rows.push_back({q.field(0).asDate(), q.field(1).asDate(), q.field(2).asDate(), false});
    q.close();
    if (ctx.layout.previousPeriodJ005) {
        // The latest closing of the same period a year earlier.
        q.bind("E", ctx.company).bind("S", ctx.s.addMonths(-12)).bind("F", ctx.e.addMonths(-12));
        std::optional<J005Row> last;
        for (q.open(); !q.eof(); q.next())
            last = J005Row{q.field(0).asDate(), q.field(1).asDate(), q.field(2).asDate(), true};
        if (last) rows.push_back(*last);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const J005Row& a, const J005Row& b) {
        if (a.encerramento != b.encerramento) return a.encerramento < b.encerramento;
        if (a.inicio != b.inicio) return a.inicio < b.inicio;
        return a.fim < b.fim;
    });
    return rows;
}

void prepareLists(EcdContext& ctx) {
    if (!ctx.layout.parentAccountLists) return;
    // Parents and grandparents of the block-K accounts. The sets are only read
    // here, in memory: writing them to the scratch table cost one statement per
    // account and pass (tens of thousands of round trips on a server).
    ctx.sets.parents5.clear();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> found;
        for (const Account* a : k200Accounts(ctx))
            if (a->parentCls) found.push_back(*a->parentCls);
        ctx.sets.parents5.insert(found.begin(), found.end());
    }
    // DRE balances of every J005 row; the J150 accounts join key 5. The
    // routine's rows stay in the run's transaction (the session's own scratch
    // lists): the run commits nothing of a caller's.
    if (ctx.layout.dreBalances) {
        ctx.lists.clear(hostdb::scratch::kDreFinal);
        ctx.lists.clear(hostdb::scratch::kDreInitial);
        auto j150 = j150Accounts(ctx);
        for (const J005Row& row : j005Rows(ctx)) {
            hostdb::routines::PkgContaContabil::SALDO_CONTA_DRE(ctx.c, row.inicio, row.fim,
                                                                ctx.company);
            for (const Account* a : j150) ctx.sets.parents5.insert(a->cls);
        }
    }
}

std::vector<const Account*> i050Accounts(EcdContext& ctx) {
    const EcdBooks::Balances& bal = ctx.books.period();
    const auto& mappedToActive = mappedToActiveConsolidated(ctx);
    std::vector<const Account*> rows;
    for (const Account& a : ctx.chart->accounts()) {
        if (!a.levelOk()) continue;
        if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
        bool keep =
            bal.aggregated(a.id).hasActivity() || ctx.counterparts.count(a.id) ||
            mappedToActive.count(a.id) ||
            (a.ativa && (ctx.sets.parents5.count(a.cls) || ctx.sets.parents6.count(a.cls))) ||
            ctx.lateAccounts.count(a.id);
        if (keep) rows.push_back(&a);
    }
    return rows;
}

}  // namespace sped::ecd
