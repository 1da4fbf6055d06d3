#include "sped/ecf/EcfBalances.h"

#include <algorithm>
#include <tuple>

#include "hostdb/Query.h"
#include "util/Rotinas.h"

namespace sped::ecf {
namespace {

std::optional<hostdb::Date> dateOf(const hostdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asDate();
}

std::optional<int64_t> intOf(const hostdb::Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asInt();
}

PeriodEdges edgesOf(const EcfHeader& h) {
    PeriodEdges edges;
    if (!h.dataInicial || !h.dataFinal) return edges;
    edges.addPeriod(*h.dataInicial, *h.dataFinal);
    for (const auto& list : {k030Periods(h), l030Periods(h)})
        for (const EcfPeriod& p : list) edges.addPeriod(p.dtIni, p.dtFin);
    return edges;
}

}  // namespace

EcfBalances::EcfBalances(hostdb::Connection& c, int64_t company, const EcfHeader& header)
    : c_(c), company_(company), chart_(c, company), edges_(edgesOf(header)) {
    today_ = util::DataServidor(c).date();
    std::vector<PeriodBalances::Account> accounts;
    accounts.reserve(chart_.accounts().size());
    for (const ecd::Account& a : chart_.accounts()) accounts.push_back({a.id, a.cls, a.ativa});
    balances_ =
        std::make_unique<PeriodBalances>(c, company, kEcfBranchList, edges_, std::move(accounts));
    loadReferential();
    if (edges_.size() > 1) loadResults();
}

void EcfBalances::loadReferential() {
    hostdb::Query plans(
        c_,
        "SELECT P.ID_PLANO_CONTAS_REFERENCIAL, P.CODIGO, P.DESCRICAO, P.TIPO,"
        " P.DATA_INICIO_VALIDADE, P.DATA_FIM_VALIDADE FROM PLANO_CONTAS_REFERENCIAL P"
        " WHERE P.ID_PLANO_CONTAS_REFERENCIAL IN (SELECT M.ID_PLANO_CONTAS_REFERENCIAL"
        "  FROM CONTA_CONTABIL_REFERENCIAL M"
        "  JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CODIGO_CONTA_CONTABIL"
        "  WHERE C.CODIGO_EMPRESA = :EMPRESA)"
        " OR P.ID_PLANO_CONTAS_REFERENCIAL IN (SELECT C.ID_PLANO_CONTAS_REFERENCIAL"
        "  FROM CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = :EMPRESA)");
    plans.bind("EMPRESA", company_);
    for (plans.open(); !plans.eof(); plans.next()) {
        RefAccount r;
        r.id = plans.field(0).asInt();
        r.codigo = trimmed(plans.field(1).asString());
        r.descricao = trimmed(plans.field(2).asString());
        r.tipo = trimmed(plans.field(3).asString());
        r.inicio = dateOf(plans.field(4));
        r.fim = dateOf(plans.field(5));
        plans_[r.id] = std::move(r);
    }
    hostdb::Query maps(
        c_,
        "SELECT M.CODIGO_CONTA_CONTABIL, M.ID_PLANO_CONTAS_REFERENCIAL,"
        " M.ANO_INICIO, M.ANO_FIM FROM CONTA_CONTABIL_REFERENCIAL M"
        " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CODIGO_CONTA_CONTABIL"
        " WHERE C.CODIGO_EMPRESA = :EMPRESA ORDER BY M.ID_CONTA_CONTABIL_REFERENCIAL");
    maps.bind("EMPRESA", company_);
    for (maps.open(); !maps.eof(); maps.next())
        mappings_[maps.field(0).asInt()].push_back(
            {maps.field(1).asInt(), intOf(maps.field(2)), intOf(maps.field(3))});
    hostdb::Query own(c_,
                      "SELECT C.CODIGO_CONTA_CONTABIL, C.ID_PLANO_CONTAS_REFERENCIAL"
                      " FROM CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = :EMPRESA"
                      " AND C.ID_PLANO_CONTAS_REFERENCIAL IS NOT NULL");
    own.bind("EMPRESA", company_);
    for (own.open(); !own.eof(); own.next()) ownPlan_[own.field(0).asInt()] = own.field(1).asInt();
}

void EcfBalances::loadResults() {
    const size_t n = edges_.size();
    // One pass over the result items of every period, added up by account,
    // bucket and closing entry or not; amounts in whole ten-thousandths. The
    // server groups them itself; SQLite would sort them all through a
    // temporary file first, so there the items come one by one (a few
    // thousand groups: the cells below add them).
    const bool grouped = c_.backend() == hostdb::Backend::Postgres;
    const std::string sql =
        std::string(grouped ? "SELECT X.CONTA, X.FAIXA, X.FECHAMENTO, SUM(X.VALOR), COUNT(*)"
                            : "SELECT X.CONTA, X.FAIXA, X.FECHAMENTO, X.VALOR, 1") +
        " FROM ("
        " SELECT I.CODIGO_CONTA_CONTABIL AS CONTA, " +
        edges_.bucketSql("L.DATA") +
        " AS FAIXA,"
        "  CASE WHEN L.ORIGEM = 9 THEN 1 ELSE 0 END AS FECHAMENTO,"
        "  CASE WHEN I.TIPO = 'D' THEN UNIDADES_VALOR(I.VALOR)"
        "   WHEN I.TIPO = 'C' THEN -UNIDADES_VALOR(I.VALOR) ELSE 0 END AS VALOR"
        " FROM LANCAMENTO_CONTABIL L"
        " JOIN ITEM_LANCAMENTO_CONTABIL I ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
        " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
        " WHERE L.CODIGO_EMPRESA = :EMPRESA AND C.GRUPO_CONTAS = 4"
        "  AND L.DATA >= :B0 AND L.DATA < :B" +
        std::to_string(n - 1) + ") X" + (grouped ? " GROUP BY X.CONTA, X.FAIXA, X.FECHAMENTO" : "");
    hostdb::Query q(c_, sql);
    edges_.bind(q);
    q.bind("EMPRESA", company_);
    for (q.open(); !q.eof(); q.next()) {
        const int64_t account = q.field(0).asInt();
        const size_t b = static_cast<size_t>(q.field(1).asInt());
        if (b == 0 || b >= n) continue;
        auto [it, added] = resultPos_.try_emplace(account, resultPos_.size());
        if (added) results_.resize(results_.size() + n);
        ResultCell& cell = results_[it->second * n + b];
        if (q.field(2).asInt() == 1) {
            cell.closingItems += q.field(4).asInt();
        } else {
            cell.movement += Decimal::fromUnits(q.field(3).asInt());
            cell.items += q.field(4).asInt();
        }
    }
    for (size_t a = 0; a < resultPos_.size(); ++a) {
        ResultCell* row = &results_[a * n];
        for (size_t k = 1; k < n; ++k) {
            row[k].movement += row[k - 1].movement;
            row[k].items += row[k - 1].items;
            row[k].closingItems += row[k - 1].closingItems;
        }
    }
}

const RefAccount* EcfBalances::plan(int64_t id) const {
    auto it = plans_.find(id);
    return it == plans_.end() ? nullptr : &it->second;
}

const std::vector<RefMapping>& EcfBalances::mappings(int64_t account) const {
    static const std::vector<RefMapping> none;
    auto it = mappings_.find(account);
    return it == mappings_.end() ? none : it->second;
}

std::optional<int64_t> EcfBalances::referentialAt(int64_t account, const hostdb::Date& d) const {
    auto it = mappings_.find(account);
    if (it == mappings_.end()) {
        // Without any mapping row the account's own referential account holds.
        auto own = ownPlan_.find(account);
        if (own == ownPlan_.end()) return std::nullopt;
        return own->second;
    }
    // In force in the year; valid at the date first, then the one ending
    // first (open ends last), then the lowest id.
    const int64_t year = d.year();
    const RefMapping* best = nullptr;
    auto key = [&](const RefMapping& m) {
        const RefAccount* p = plan(m.plano);
        const bool valid = p && p->inicio && *p->inicio <= d && (!p->fim || *p->fim >= d);
        return std::make_tuple(valid ? 0 : 1, m.anoFim ? 0 : 1, m.anoFim.value_or(0), m.plano);
    };
    for (const RefMapping& m : it->second) {
        if (m.anoInicio && *m.anoInicio > year) continue;
        if (m.anoFim && *m.anoFim < year) continue;
        if (!best || key(m) < key(*best)) best = &m;
    }
    if (!best) return std::nullopt;
    return best->plano;
}

ResultMovement EcfBalances::result(int64_t account, const hostdb::Date& s,
                                   const hostdb::Date& e) const {
    auto it = resultPos_.find(account);
    if (it == resultPos_.end()) return {};
    const size_t n = edges_.size();
    const ResultCell& lo = results_[it->second * n + edges_.index(s)];
    const ResultCell& hi = results_[it->second * n + edges_.index(e.addDays(1))];
    return {hi.movement - lo.movement, hi.items - lo.items, hi.closingItems - lo.closingItems};
}

std::shared_ptr<const EcfBalances> ecfBalancesForJ(EcfContext& ctx) {
    ctx.books = std::make_shared<const EcfBalances>(ctx.c, ctx.company, ctx.header);
    return ctx.books;
}

std::shared_ptr<const EcfBalances> ecfBalancesForK(EcfContext& ctx, bool need) {
    if (!ctx.books && need)
        ctx.books = std::make_shared<const EcfBalances>(ctx.c, ctx.company, ctx.header);
    return ctx.books;
}

std::shared_ptr<const EcfBalances> ecfBalancesForL(EcfContext& ctx) {
    // Block L is the last reader: the books leave the run with it.
    auto data = std::move(ctx.books);
    ctx.books.reset();
    return data ? data : std::make_shared<const EcfBalances>(ctx.c, ctx.company, ctx.header);
}

}  // namespace sped::ecf
