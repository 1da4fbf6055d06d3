// Block K: the balances of the accounts per period of the K030 list and their
// referential mapping, with the justified differences after the last period.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "hostdb/routines/PkgContaContabil.h"
#include "sped/ecf/EcfBalances.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfPeriods.h"
#include "util/Text.h"

namespace sped::ecf {
namespace {

using hostdb::Date;
namespace Pkg = hostdb::routines::PkgContaContabil;

struct K155Line {
    std::string cls;
    AccountBalance balance;
};
struct K355Line {
    std::string cls;
    Decimal movement;
};
struct PeriodLines {
    const EcfPeriod* period = nullptr;
    std::vector<K155Line> k155;
    std::vector<K355Line> k355;
};

// The account's referential codes in force (mapping without ANO_FIM), once each.
std::vector<std::string> codesInForce(const EcfBalances& data, int64_t account) {
    std::vector<std::string> codes;
    for (const RefMapping& m : data.mappings(account)) {
        if (m.anoFim) continue;
        if (const RefAccount* p = data.plan(m.plano)) codes.push_back(p->codigo);
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

// The result items of an account count for the year of the period when the
// account has no mapping, or one in force or ending in that year.
bool mappedInYear(const EcfBalances& data, int64_t account, int year) {
    const auto& maps = data.mappings(account);
    if (maps.empty()) return true;
    return std::any_of(maps.begin(), maps.end(),
                       [&](const RefMapping& m) { return !m.anoFim || *m.anoFim == year; });
}

// Accounts whose K155 or K355 lines go without their referential mapping
// lines (which the layout requires), named once each in the run's notices.
struct Unmapped {
    std::set<std::string> k156, k356;
};

void writeK155(EcfContext& ctx, const EcfBalances& data, const EcfPeriod& per, PeriodLines& lines,
               Unmapped& unmapped) {
    const PeriodBalances& bal = data.balances();
    const auto period = bal.period(per.dtIni, per.dtFin);
    for (const Account& a : data.chart().accounts()) {
        if (!a.ativa || a.grupo > 3 || a.synthetic || !a.levelOk()) continue;
        const AccountBalance b = period.aggregated(a.cls);
        if (!b.hasActivity()) continue;
        if ((b.opening().abs() + b.debits.abs() + b.credits.abs()).isZero()) continue;
        ctx.record("K155")
            .set("COD_CTA", a.cls)
            .setBalance("VL_SLD_INI", "IND_VL_SLD_INI", b.opening())
            .setAmount("VL_DEB", b.debits)
            .setAmount("VL_CRED", b.credits)
            .setBalance("VL_SLD_FIN", "IND_VL_SLD_FIN", b.closing())
            .write(ctx.out);
        lines.k155.push_back({a.cls, b});

        // Every K155 has its mapping lines, in every period, moved or not:
        // the referential balances of L100 are their sum.
        const std::vector<std::string> codes = codesInForce(data, a.id);
        if (codes.empty()) {
            unmapped.k156.insert(a.cls);
            continue;
        }
        const AccountBalance own = bal.own(a.id, per.dtIni, per.dtFin);
        for (const std::string& code : codes)
            ctx.record("K156")
                .set("COD_CTA_REF", code)
                .setBalance("VL_SLD_INI", "IND_VL_SLD_INI", own.opening())
                .setAmount("VL_DEB", own.debits.abs())
                .setAmount("VL_CRED", own.credits.abs())
                .setBalance("VL_SLD_FIN", "IND_VL_SLD_FIN", own.closing())
                .write(ctx.out);
    }
}

void writeK355(EcfContext& ctx, const EcfBalances& data, const EcfPeriod& per, PeriodLines& lines,
               Unmapped& unmapped) {
    const Date& s = per.dtIni;
    const Date& e = per.dtFin;
    for (const Account& a : data.chart().accounts()) {
        if (!a.ativa || a.grupo != 4 || !data.hasResultItems(a.id)) continue;
        const ResultMovement m = data.result(a.id, s, e);
        if (m.items == 0 || !mappedInYear(data, a.id, s.year())) continue;
        ctx.record("K355")
            .set("COD_CTA", a.cls)
            .setBalance("VL_SLD_FIN", "IND_VL_SLD_FIN", m.movement)
            .write(ctx.out);
        lines.k355.push_back({a.cls, m.movement});

        // Its referential account in every period, not only in the one that
        // holds the year-end closing: each period's result is mapped.
        const std::optional<int64_t> ref = data.referentialAt(a.id, s);
        const RefAccount* p = ref ? data.plan(*ref) : nullptr;
        if (!p || !p->validFor(s, e, data.today()) ||
            (Pkg::NIVEL(p->codigo).value_or(0) != 1 && !a.parentCls)) {
            unmapped.k356.insert(a.cls);
            continue;
        }
        ctx.record("K356")
            .set("COD_CTA_REF", p->codigo)
            .setBalance("VL_SLD_FIN", "IND_VL_SLD_FIN", m.movement)
            .write(ctx.out);
    }
}

// "1.1.01, 1.1.02 e mais 3"
std::string accountList(const std::set<std::string>& accounts) {
    constexpr size_t kShown = 10;
    std::string text;
    size_t n = 0;
    for (const std::string& a : accounts) {
        if (n == kShown) break;
        text += (n++ ? ", " : "") + a;
    }
    if (accounts.size() > kShown) text += " e mais " + std::to_string(accounts.size() - kShown);
    return text;
}

void writeJustified(EcfContext& ctx, const std::vector<PeriodLines>& all,
                    const std::string& justificativa) {
    for (const PeriodLines& pl : all)
        for (const K155Line& l : pl.k155)
            ctx.record("K915")
                .set("PER_APUR", pl.period->perApur)
                .set("COD_CTA", l.cls)
                .set("ID_REGRA", "REGRA_COMPATIBILIDADE_K155_E155")
                .setBalance("SLD_INI_PRE", "IND_SLD_INI_PRE", l.balance.opening())
                .setAmount("VL_DEB_PRE", l.balance.debits)
                .setAmount("VL_CRED_PRE", l.balance.credits)
                .setBalance("SLD_FIN_PRE", "IND_SLD_FIN_PRE", l.balance.closing())
                .set("JUSTIFICATIVA", justificativa)
                .write(ctx.out);
    for (const PeriodLines& pl : all)
        for (const K355Line& l : pl.k355)
            ctx.record("K935")
                .set("PER_APUR", pl.period->perApur)
                .set("COD_CTA", l.cls)
                .set("ID_REGRA", "REGRA_COMPATIBILIDADE_K355_E355")
                .setBalance("SLD_FIN_PRE", "IND_SLD_FIN_PRE", l.movement)
                .set("JUSTIFICATIVA", justificativa)
                .write(ctx.out);
}

}  // namespace

void writeBlockK(EcfContext& ctx) {
    const std::vector<EcfPeriod> periods = k030Periods(ctx.header);
    // Asked before K001 is written: data loaded by an earlier block K at the
    // same writer address must never pass for this file's.
    auto data = ecfBalancesForK(ctx, !periods.empty());
    // Without periods the block holds no line between K001 and K990.
    ctx.record("K001").set("IND_DAD", periods.empty() ? 1 : 0).write(ctx.out);
    std::vector<PeriodLines> all;
    all.reserve(periods.size());
    Unmapped unmapped;
    for (const EcfPeriod& per : periods) {
        PeriodLines& lines = all.emplace_back();
        lines.period = &per;
        ctx.record("K030")
            .set("DT_INI", per.dtIni.toDDMMYYYY())
            .set("DT_FIN", per.dtFin.toDDMMYYYY())
            .set("PER_APUR", per.perApur)
            .write(ctx.out);
        writeK155(ctx, *data, per, lines, unmapped);
        writeK355(ctx, *data, per, lines, unmapped);
    }
    const std::string justificativa = util::trim(ctx.header.justificativa);
    if (!justificativa.empty() && ctx.layout.writes("K915"))
        writeJustified(ctx, all, justificativa);
    ctx.closeBlock('K', "K990");

    if (!unmapped.k156.empty())
        ctx.avisos.push_back(
            "Bloco K: contas patrimoniais sem conta referencial em vigor (registro K155 sem o "
            "K156 que o leiaute exige): " +
            accountList(unmapped.k156) + ".");
    if (!unmapped.k356.empty())
        ctx.avisos.push_back(
            "Bloco K: contas de resultado sem conta referencial válida no período (registro "
            "K355 sem o K356 que o leiaute exige): " +
            accountList(unmapped.k356) + ".");
}

}  // namespace sped::ecf
