/*
 * Reads a company's books once for the periods of the ECF header and answers later questions from
 * memory. The header's dates become a list of edges; balances and result items are both cut at
 * those edges, so they cover the same periods. Result items are filed per account and interval,
 * then turned into running totals, which lets a period's movement come from one subtraction. The
 * three functions at the end pass one instance from block J through K to L by way of the context,
 * and L releases it.
 */
#include "sped/ecf/EcfBalances.h"

#include <algorithm>
#include <tuple>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "sped/SqlAmounts.h"
#include "util/Rotinas.h"

namespace sped::ecf {
namespace {

// The K and L period lists are added beside the whole computation period because result() looks up
// a period's bounds among these edges. A header lacking either date gives no edges, hence no
// result items.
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
    : c_(c),
      company_(company),
      chart_(c, company),
      edges_(edgesOf(header)),
      referential_(c, company) {
    today_ = util::DataServidor(c).date();
    balances_ = std::make_unique<PeriodBalances>(c, std::vector<int64_t>{company},
                                                 hostdb::scratch::kBranches, edges_);
    // One edge bounds no interval, and with none the n - 1 in loadResults would wrap around.
    if (edges_.size() > 1) loadResults();
}

void EcfBalances::loadResults() {
    const size_t n = edges_.size();
    // One pass over the result items of every period, added up by account,
    // bucket and closing entry or not; amounts in whole ten-thousandths. The
    // server groups them itself; SQLite would sort them all through a
    // temporary file first, so there the items come one by one (a few
    // thousand groups: the cells below add them).
    const bool grouped = c_.backend() == hostdb::Backend::Postgres;
    // Each account owns n consecutive cells, in order of first appearance. The cell reference is
    // taken only after the resize, which may move the vector. Closing entries are counted but
    // their amount stays out of the movement, since they would cancel the result being reported.
    auto add = [&](int64_t account, size_t b, bool closing, int64_t units, int64_t items) {
        if (b == 0 || b >= n) return;
        auto [it, added] = resultPos_.try_emplace(account, resultPos_.size());
        if (added) results_.resize(results_.size() + n);
        ResultCell& cell = results_[it->second * n + b];
        if (closing) {
            cell.closingItems += items;
        } else {
            cell.movement += Decimal::fromUnits(units);
            cell.items += items;
        }
    };
    // Shared by both branches so they select the same rows; the last edge is exclusive.
    const std::string from =
        " FROM LANCAMENTO_CONTABIL L"
        " JOIN ITEM_LANCAMENTO_CONTABIL I ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
        " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
        " WHERE L.CODIGO_EMPRESA = :EMPRESA AND C.GRUPO_CONTAS = 4"
        "  AND L.DATA >= :B0 AND L.DATA < :B" +
        std::to_string(n - 1);
    if (!grouped) {
        // SQLite: the items as they are; bucket and amount worked out here,
        // which spares a function call and a CASE ladder per item.
        hostdb::Query q(c_,
                        "SELECT I.CODIGO_CONTA_CONTABIL, L.DATA, L.ORIGEM, I.TIPO, I.VALOR" + from);
        edges_.bind(q);
        q.bind("EMPRESA", company_);
        const auto& days = edges_.days();
        for (q.open(); !q.eof(); q.next()) {
            const hostdb::Date day = q.field(1).asDate();
            // The bucket is the number of edges on or before the day. With edges 1 Jan, 1 Apr and
            // 1 Jul, 15 May gives 2, the interval from 1 Apr up to 1 Jul.
            const size_t b =
                static_cast<size_t>(std::upper_bound(days.begin(), days.end(), day) - days.begin());
            const std::string* tipo = q.field(3).textIf();
            // Debits count positive and credits negative; an item of another type adds nothing but
            // is still counted.
            const int64_t units = !tipo          ? 0
                                  : *tipo == "D" ? unitsOf(q.field(4))
                                  : *tipo == "C" ? -unitsOf(q.field(4))
                                                 : 0;
            add(q.field(0).asInt(), b, !q.field(2).isNull() && q.field(2).asInt() == 9, units, 1);
        }
    } else {
        const std::string sql =
            "SELECT X.CONTA, X.FAIXA, X.FECHAMENTO, SUM(X.VALOR), COUNT(*) FROM ("
            " SELECT I.CODIGO_CONTA_CONTABIL AS CONTA, " +
            edges_.bucketSql("L.DATA") +
            " AS FAIXA,"
            "  CASE WHEN L.ORIGEM = 9 THEN 1 ELSE 0 END AS FECHAMENTO,"
            "  CASE WHEN I.TIPO = 'D' THEN UNIDADES_VALOR(I.VALOR)"
            "   WHEN I.TIPO = 'C' THEN -UNIDADES_VALOR(I.VALOR) ELSE 0 END AS VALOR" +
            from + ") X GROUP BY X.CONTA, X.FAIXA, X.FECHAMENTO";
        hostdb::Query q(c_, sql);
        edges_.bind(q);
        q.bind("EMPRESA", company_);
        for (q.open(); !q.eof(); q.next())
            add(q.field(0).asInt(), static_cast<size_t>(q.field(1).asInt()),
                q.field(2).asInt() == 1, q.field(3).asInt(), q.field(4).asInt());
    }
    // After this, cell k holds everything before edge k, and cell 0 stays zero. Buckets 0, 100,
    // -30 become 0, 100, 70.
    for (size_t a = 0; a < resultPos_.size(); ++a) {
        ResultCell* row = &results_[a * n];
        for (size_t k = 1; k < n; ++k) {
            row[k].movement += row[k - 1].movement;
            row[k].items += row[k - 1].items;
            row[k].closingItems += row[k - 1].closingItems;
        }
    }
}

// The end date is inclusive, so the upper edge is the day after it: in that example the last
// interval gives 70 - 100 = -30. Accounts without items give zeros.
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

// Returns null when nothing is loaded and need is false, so the caller must check.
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
