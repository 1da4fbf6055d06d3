/*
 * Loads a company's referential plans, mapping rows and per-account fallbacks into three maps in
 * the constructor, and answers from memory afterwards. The lookup for one account and date ranks
 * that account's mapping rows and turns to the fallback only when there are none. The whole-chart
 * lookup applies the same choice to each account. Nothing changes the maps after construction, so
 * the pointers and references handed out hold as long as the object lives.
 */
#include "sped/ReferentialMap.h"

#include <tuple>

#include "hostdb/Query.h"
#include "util/Text.h"

namespace sped {

namespace {

std::optional<hostdb::Date> dateOf(const hostdb::Value& v) {
    // NULL stays distinct from a date because the two ends read it differently: a missing end is
    // open, while a missing start makes the plan not valid in at().
    if (v.isNull()) return std::nullopt;
    return v.asDate();
}

std::optional<int64_t> intOf(const hostdb::Value& v) {
    // A NULL year means no limit on that side of the mapping.
    if (v.isNull()) return std::nullopt;
    return v.asInt();
}

}  // namespace

ReferentialMap::ReferentialMap(hostdb::Connection& c, int64_t company) {
    hostdb::Query plans(
        c,
        "SELECT P.ID_PLANO_CONTAS_REFERENCIAL, P.CODIGO, P.DESCRICAO, P.TIPO,"
        " P.DATA_INICIO_VALIDADE, P.DATA_FIM_VALIDADE FROM PLANO_CONTAS_REFERENCIAL P"
        " WHERE P.ID_PLANO_CONTAS_REFERENCIAL IN (SELECT M.ID_PLANO_CONTAS_REFERENCIAL"
        "  FROM CONTA_CONTABIL_REFERENCIAL M"
        "  JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CODIGO_CONTA_CONTABIL"
        "  WHERE C.CODIGO_EMPRESA = :EMPRESA)"
        " OR P.ID_PLANO_CONTAS_REFERENCIAL IN (SELECT C.ID_PLANO_CONTAS_REFERENCIAL"
        "  FROM CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = :EMPRESA)");
    // One bind serves both uses of :EMPRESA, so plans reached through a mapping row and plans set
    // on the account itself are both loaded.
    plans.bind("EMPRESA", company);
    for (plans.open(); !plans.eof(); plans.next()) {
        RefAccount r;
        r.id = plans.field(0).asInt();
        r.codigo = util::trim(plans.field(1).asString());
        r.descricao = util::trim(plans.field(2).asString());
        r.tipo = util::trim(plans.field(3).asString());
        r.inicio = dateOf(plans.field(4));
        r.fim = dateOf(plans.field(5));
        plans_[r.id] = std::move(r);
    }
    hostdb::Query maps(
        c,
        "SELECT M.CODIGO_CONTA_CONTABIL, M.ID_PLANO_CONTAS_REFERENCIAL,"
        " M.ANO_INICIO, M.ANO_FIM FROM CONTA_CONTABIL_REFERENCIAL M"
        " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CODIGO_CONTA_CONTABIL"
        " WHERE C.CODIGO_EMPRESA = :EMPRESA ORDER BY M.ID_CONTA_CONTABIL_REFERENCIAL");
    maps.bind("EMPRESA", company);
    for (maps.open(); !maps.eof(); maps.next())
        mappings_[maps.field(0).asInt()].push_back(
            {maps.field(1).asInt(), intOf(maps.field(2)), intOf(maps.field(3))});
    // Read for accounts with mapping rows too; at() and all() decide which source counts.
    hostdb::Query own(c,
                      "SELECT C.CODIGO_CONTA_CONTABIL, C.ID_PLANO_CONTAS_REFERENCIAL"
                      " FROM CONTA_CONTABIL C WHERE C.CODIGO_EMPRESA = :EMPRESA"
                      " AND C.ID_PLANO_CONTAS_REFERENCIAL IS NOT NULL");
    own.bind("EMPRESA", company);
    for (own.open(); !own.eof(); own.next()) ownPlan_[own.field(0).asInt()] = own.field(1).asInt();
}

const RefAccount* ReferentialMap::plan(int64_t id) const {
    auto it = plans_.find(id);
    return it == plans_.end() ? nullptr : &it->second;
}

const std::vector<RefMapping>& ReferentialMap::mappings(int64_t account) const {
    // Static, so the reference returned for an account without rows stays valid after the call.
    static const std::vector<RefMapping> none;
    auto it = mappings_.find(account);
    return it == mappings_.end() ? none : it->second;
}

std::optional<int64_t> ReferentialMap::at(int64_t account, const hostdb::Date& d) const {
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
        // Smaller wins, compared left to right. With both plans valid, plan 7 ending in 2023 gives
        // (0, 0, 2023, 7) and beats the open-ended plan 5 with (0, 1, 0, 5). A plan that is not
        // valid ranks last but can still be chosen when nothing better is in force.
        return std::make_tuple(valid ? 0 : 1, m.anoFim ? 0 : 1, m.anoFim.value_or(0), m.plano);
    };
    for (const RefMapping& m : it->second) {
        if (m.anoInicio && *m.anoInicio > year) continue;
        if (m.anoFim && *m.anoFim < year) continue;
        if (!best || key(m) < key(*best)) best = &m;
    }
    // Rows exist but none covers the year: the result is empty, without falling back to ownPlan_.
    if (!best) return std::nullopt;
    return best->plano;
}

std::unordered_map<int64_t, int64_t> ReferentialMap::all(const hostdb::Date& d) const {
    std::unordered_map<int64_t, int64_t> chosen;
    for (const auto& [account, rows] : mappings_)
        if (auto id = at(account, d)) chosen.emplace(account, *id);
    // Skipping accounts with mapping rows keeps this in step with at(): one whose mappings are all
    // out of force stays absent.
    for (const auto& [account, id] : ownPlan_)
        if (!mappings_.count(account)) chosen.emplace(account, id);
    return chosen;
}

}  // namespace sped
