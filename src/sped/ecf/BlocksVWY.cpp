// Blocks V and W of the ECF (no data of their own) and block Y: the partners
// and officers of the computation (Y600).
#include <string>
#include <vector>

#include "hostdb/Query.h"
#include "sped/NumberFormat.h"
#include "sped/ecf/EcfContext.h"
#include "util/Text.h"

namespace sped::ecf {

namespace {

using hostdb::Value;

std::string textOf(const Value& v) {
    if (v.isNull()) return {};
    if (v.type() == Value::Type::Integer) return std::to_string(v.asInt());
    if (v.type() == Value::Type::Floating) return formatGeneral(Decimal::fromDouble(v.asDouble()));
    return util::trim(v.asString());
}

std::string dateOf(const Value& v) {
    return v.isNull() ? std::string() : v.asDate().toDDMMYYYY();
}

// Country codes of the tax tables have three digits ("023"); the host keeps
// them as numbers.
std::string countryCode(const Value& v) {
    std::string s = textOf(v);
    if (!s.empty() && s.size() < 3) s.insert(0, 3 - s.size(), '0');
    return s;
}

void writeBlockY(EcfContext& ctx) {
    // The country is a required field of Y600: a partner without one cannot
    // be written, and the run says who was left out and why.
    hostdb::Query q(ctx.c,
                    "SELECT S.DT_ALT_SOC, S.DT_FIM_SOC, P.CODIGO_SISCOMEX, S.IND_QUALIF,"
                    " S.CPF_CNPJ, S.NOM_EMP, S.QUALIF, S.PERC_CAP_TOT, S.PERC_CAP_VOT,"
                    " S.CPF_REP_LEG, S.QUALIF_REP_LEG, S.VL_REM_TRAB, S.VL_LUC_DIV,"
                    " S.VL_JUR_CAP, S.VL_DEM_REND, S.VL_IR_RET, S.ID_PAIS"
                    " FROM APURACAO_CONTABIL_SOCIOS S LEFT JOIN PAIS P ON P.ID_PAIS = S.ID_PAIS"
                    " WHERE S.ID_APURACAO_CONTABIL = :ID ORDER BY S.ID_APURACAO_CONTABIL_SOCIOS");
    q.bind("ID", ctx.computation);
    const bool writesY600 = ctx.layout.writes("Y600");
    std::vector<SpedRecord> lines;
    std::vector<std::string> withoutCountry;
    for (q.open(); writesY600 && !q.eof(); q.next()) {
        const std::string country = countryCode(q.field(2));
        if (country.empty()) {
            const std::string who = textOf(q.field(5)) + " (" + textOf(q.field(4)) + ")";
            withoutCountry.push_back(who + (q.field(16).isNull()
                                                ? ": sem país informado"
                                                : ": o país informado não tem código Siscomex"));
            continue;
        }
        auto& r = lines.emplace_back(ctx.record("Y600"));
        r.set("DT_ALT_SOC", dateOf(q.field(0)));
        r.set("DT_FIM_SOC", dateOf(q.field(1)));
        r.set("PAIS", country);
        r.set("IND_QUALIF_SOCIO", textOf(q.field(3)));
        r.set("CPF_CNPJ", textOf(q.field(4)));
        r.set("NOM_EMP", textOf(q.field(5)));
        r.set("QUALIF", textOf(q.field(6)));
        r.set("PERC_CAP_TOT", textOf(q.field(7)));
        r.set("PERC_CAP_VOT", textOf(q.field(8)));
        r.set("CPF_REP_LEG", textOf(q.field(9)));
        r.set("QUALIF_REP_LEG", textOf(q.field(10)));
        r.set("VL_REM_TRAB", textOf(q.field(11)));
        r.set("VL_LUC_DIV", textOf(q.field(12)));
        r.set("VL_JUR_CAP", textOf(q.field(13)));
        r.set("VL_DEM_REND", textOf(q.field(14)));
        r.set("VL_IR_RET", textOf(q.field(15)));
    }
    q.close();
    ctx.record("Y001").set("IND_DAD", lines.empty() ? "1" : "0").write(ctx.out);
    for (auto& r : lines) r.write(ctx.out);
    ctx.closeBlock('Y', "Y990");
    for (const std::string& w : withoutCountry)
        ctx.avisos.push_back("Y600: sócio ou titular deixado fora do arquivo, " + w +
                             ". Informe o país do sócio na apuração e gere o arquivo novamente.");
}

}  // namespace

void writeBlocksVWY(EcfContext& ctx) {
    // Each block only where the layout has it (older layouts lack V, W or Y).
    if (ctx.layout.writes("V001")) {
        ctx.record("V001").set("IND_DAD", "1").write(ctx.out);
        ctx.closeBlock('V', "V990");
    }
    if (ctx.layout.writes("W001")) {
        ctx.record("W001").set("IND_DAD", "1").write(ctx.out);
        ctx.closeBlock('W', "W990");
    }
    if (ctx.layout.writes("Y001")) writeBlockY(ctx);
}

}  // namespace sped::ecf
