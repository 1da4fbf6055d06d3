// Block 0 of the ECF: identification (0000, read with the computation header),
// parameters (0010, 0020, 0021), address (0030), SCP (0035), signatories (0930).
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostdb/Query.h"
#include "sped/NumberFormat.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfGenerator.h"
#include "util/Encoding.h"
#include "util/Text.h"

namespace sped::ecf {

namespace {

using hostdb::Value;
using Row = std::map<std::string, Value>;

const Value& col(const Row& row, const std::string& name) {
    static const Value null;
    auto it = row.find(name);
    return it == row.end() ? null : it->second;
}

// A value as the line writer shows it: text trimmed, numbers in the general
// form with a decimal comma, dates as DDMMYYYY.
std::string textOf(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            return {};
        case Value::Type::Integer:
            return std::to_string(v.asInt());
        case Value::Type::Floating:
            return formatGeneral(Decimal::fromDouble(v.asDouble()));
        case Value::Type::Date:
            return v.asDate().toDDMMYYYY();
        case Value::Type::DateTime:
            return v.asDateTime().date().toDDMMYYYY();
        default:
            return util::trim(v.asString());
    }
}

// Date columns come as ISO text from SQLite: read them as dates.
std::string dateOf(const Value& v) {
    return v.isNull() ? std::string() : v.asDate().toDDMMYYYY();
}

std::optional<hostdb::Date> optDate(const Value& v) {
    if (v.isNull()) return std::nullopt;
    return v.asDate();
}

std::string text(const Row& row, const std::string& name) {
    return textOf(col(row, name));
}

std::string without(std::string s, const std::string& chars) {
    std::string out;
    for (char ch : s)
        if (chars.find(ch) == std::string::npos) out += ch;
    return out;
}

Row rowOf(const hostdb::Query& q) {
    Row r;
    for (int i = 0; i < q.fieldCount(); ++i) {
        r[util::upper(q.fieldName(i))] = q.field(i);
    }
    return r;
}

// The 0020 field of each column is the column without its "ECF_" prefix;
// 0021's fields are the columns themselves. Both are taken from the layout,
// so a layout with other indicators reads other columns.
std::string column0020(std::string_view field) {
    return "ECF_" + std::string(field);
}

// One character per quarter: the computation's form where the period touches
// the quarter (by months), "0" elsewhere.
std::string formaTribPerText(const std::optional<hostdb::Date>& ini,
                             const std::optional<hostdb::Date>& fim, const std::string& forma) {
    std::string s;
    for (int q = 1; q <= 4; ++q) {
        bool touches = ini && fim && ini->month() <= 3 * q && fim->month() >= 3 * q - 2;
        s += touches ? forma : "0";
    }
    return s;
}

// One character per month: the column's value inside the period; outside it
// "0" when the column is set and nothing when it is not (so a null column
// gives an empty field).
std::string mesBalRedText(const std::optional<hostdb::Date>& ini,
                          const std::optional<hostdb::Date>& fim, const std::string& mes) {
    std::string s;
    for (int m = 1; m <= 12; ++m) {
        bool inside = ini && fim && ini->month() <= m && fim->month() >= m;
        s += inside ? mes : (mes.empty() ? "" : "0");
    }
    return s;
}

// A required field the computation leaves empty, with no default the
// layout's rules allow: the run stops before the file has any line.
[[noreturn]] void refuse(const std::string& field, const std::string& what) {
    throw EcfRefusal(field, "O campo obrigatório " + field + " (" + what +
                                ") da ECF está vazio na apuração e não tem valor padrão: "
                                "preencha-o e gere o arquivo novamente.");
}

std::string required(std::string value, const std::string& field, const std::string& what) {
    if (value.empty()) refuse(field, what);
    return value;
}

// A required field's value, or the layout's default when the computation
// leaves it empty and the default can only be right.
std::string orDefault(std::string value, const std::optional<std::string>& fallback,
                      const std::string& field, const std::string& what) {
    if (!value.empty()) return value;
    if (!fallback) refuse(field, what);
    return *fallback;
}

bool isDay(const std::optional<hostdb::Date>& d, int day, int month) {
    return d && d->day() == day && d->month() == month;
}

}  // namespace

void writeBlock0(EcfContext& ctx) {
    // The computation's columns read by the block (the stored files left out).
    std::vector<std::string> columns = {
        "DATA_INICIAL",        "DATA_FINAL",
        "ECF_IND_SIT_INI_PER", "ECF_SIT_ESPECIAL",
        "ECF_PAT_REMAN_CIS",   "ECD_DATA_SIT_ESP",
        "ECF_RETIFICADORA",    "ECF_NUM_REC",
        "ECF_ECD_TIPO",        "ECF_ECD_COD_SCP",
        "ECF_OPT_REFIS",       "ECF_FORMA_TRIBUTACAO",
        "ECF_FORMA_APURACAO",  "ECF_COD_QUALIF_PJ",
        "ECF_FORMA_TRIB_PER",  "ECF_MES_BAL_RED",
        "ECF_TIP_ESC_PRE",     "ECF_IND_REC_RECEITA",
        "ECF_IND_PJ_HAB",      "ECF_JUSTITICATIVA_DIFERENCA",
    };
    for (const char* p : {"ECF_CONTADOR_", "ECF_PROCURADOR_"})
        for (const char* f : {"NOME", "CNPJ_CPF", "COD_QUALIF", "CRC", "EMAIL", "FONE"})
            columns.push_back(std::string(p) + f);
    for (auto f : ctx.layout.fields("0020")) columns.push_back(column0020(f));
    for (auto f : ctx.layout.fields("0021")) columns.push_back(std::string(f));
    std::string sql;
    std::set<std::string> seen;
    for (const auto& c : columns)
        if (seen.insert(c).second) sql += (sql.empty() ? "A." : ", A.") + c;

    Row ap;
    {
        hostdb::Query q(ctx.c, "SELECT " + sql +
                                   " FROM APURACAO_CONTABIL A"
                                   " WHERE A.ID_APURACAO_CONTABIL = :ID");
        q.bind("ID", ctx.computation).open();
        if (!q.eof()) ap = rowOf(q);
    }

    // 0000 and 0030 need the company's postal code and its city: without them
    // neither line is written and the header stays empty.
    Row co;
    {
        hostdb::Query q(ctx.c,
                        "SELECT E.CGC, E.RAZAO_SOCIAL, E.NATUREZA_ESTABELECIMENTO, E.CNAE,"
                        " E.ENDERECO, E.NUMERO, E.BAIRRO, E.UF, E.E_MAIL, P.CEP,"
                        " CI.CODIGO_MUNICIPIO_IBGE"
                        " FROM APURACAO_CONTABIL A"
                        " JOIN EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
                        " JOIN CEP P ON P.CEP = E.CEP"
                        " JOIN CIDADE CI ON CI.ID_CIDADE = P.CODIGO_CIDADE"
                        " WHERE A.ID_APURACAO_CONTABIL = :ID");
        q.bind("ID", ctx.computation).open();
        if (!q.eof()) co = rowOf(q);
    }
    const bool identified = !co.empty() && !ap.empty();

    ctx.header = EcfHeader{};
    const auto ini = optDate(col(ap, "DATA_INICIAL"));
    const auto fim = optDate(col(ap, "DATA_FINAL"));
    const std::string codScp = text(ap, "ECF_ECD_COD_SCP");
    const std::string tipEcf = orDefault(
        text(ap, "ECF_ECD_TIPO"), codScp.empty() ? std::optional<std::string>("0") : std::nullopt,
        "0000.TIP_ECF", "indicador do tipo da ECF");

    // Every record of the block is made, and its required fields checked,
    // before the first line is written.
    auto r0000 = ctx.record("0000");
    if (identified) {
        auto& r = r0000;
        r.set("NOME_ESC", "LECF");
        r.set("COD_VER", ctx.layout.code);
        r.set("CNPJ", required(util::trim(without(text(co, "CGC"), ".-/")), "0000.CNPJ",
                               "CNPJ da empresa"));
        r.set("NOME", required(util::trim(util::utf8Left(col(co, "RAZAO_SOCIAL").asString(), 100)),
                               "0000.NOME", "nome empresarial"));
        // A period that starts on 1 January is a regular start; one that
        // ends on 31 December has no special situation. Any other period must
        // say which it is.
        r.set("IND_SIT_INI_PER",
              orDefault(text(ap, "ECF_IND_SIT_INI_PER"),
                        isDay(ini, 1, 1) ? std::optional<std::string>("0") : std::nullopt,
                        "0000.IND_SIT_INI_PER", "indicador do início do período"));
        r.set("SIT_ESPECIAL",
              orDefault(text(ap, "ECF_SIT_ESPECIAL"),
                        isDay(fim, 31, 12) ? std::optional<std::string>("0") : std::nullopt,
                        "0000.SIT_ESPECIAL", "indicador de situação especial"));
        if (col(ap, "ECF_SIT_ESPECIAL").asInt() == 6)
            r.set("PAT_REMAN_CIS", text(ap, "ECF_PAT_REMAN_CIS"));
        r.set("DT_SIT_ESP", dateOf(col(ap, "ECD_DATA_SIT_ESP")));
        r.set("DT_INI",
              required(dateOf(col(ap, "DATA_INICIAL")), "0000.DT_INI", "data inicial da apuração"));
        r.set("DT_FIN",
              required(dateOf(col(ap, "DATA_FINAL")), "0000.DT_FIN", "data final da apuração"));
        r.set("RETIFICADORA", orDefault(text(ap, "ECF_RETIFICADORA"), "N", "0000.RETIFICADORA",
                                        "indicador de retificadora"));
        r.set("NUM_REC", text(ap, "ECF_NUM_REC"));
        r.set("TIP_ECF", tipEcf);
        r.set("COD_SCP", codScp);
    }

    // 0010 reads the computation alone: it is written even without 0000.
    auto r0010 = ctx.record("0010");
    {
        const Value& forma = col(ap, "ECF_FORMA_TRIBUTACAO");
        auto& r = r0010;
        r.set("OPT_REFIS",
              orDefault(text(ap, "ECF_OPT_REFIS"), "N", "0010.OPT_REFIS", "optante pelo Refis"));
        r.set("FORMA_TRIB", required(textOf(forma), "0010.FORMA_TRIB", "forma de tributação"));
        r.set("FORMA_APUR", text(ap, "ECF_FORMA_APURACAO"));
        r.set("COD_QUALIF_PJ", text(ap, "ECF_COD_QUALIF_PJ"));
        r.set("FORMA_TRIB_PER", formaTribPerText(ini, fim, text(ap, "ECF_FORMA_TRIB_PER")));
        r.set("MES_BAL_RED", mesBalRedText(ini, fim, text(ap, "ECF_MES_BAL_RED")));
        r.set("TIP_ESC_PRE", text(ap, "ECF_TIP_ESC_PRE"));
        // The revenue criterion belongs to the presumed and arbitrated forms only.
        if (!forma.isNull()) {
            int64_t f = forma.asInt();
            if (f != 1 && f != 2 && f != 6 && f != 8 && f != 9)
                r.set("IND_REC_RECEITA", text(ap, "ECF_IND_REC_RECEITA"));
        }
    }

    // 0020: every field is required. The indicators answer "N" when left
    // empty; the number of SCPs is 0 unless the company is an SCP's
    // ostensible partner; the 9% rate of the CSLL is that of a company in
    // general (qualification 01), the others must be chosen.
    auto r0020 = ctx.record("0020");
    for (auto f : ctx.layout.fields("0020")) {
        const std::string field = "0020." + std::string(f);
        std::optional<std::string> fallback = "N";
        std::string what = "indicador " + std::string(f);
        if (f == "IND_QTE_SCP") {
            fallback = tipEcf == "1" ? std::nullopt : std::optional<std::string>("0");
            what = "quantidade de SCP do sócio ostensivo";
        } else if (f == "IND_ALIQ_CSLL") {
            const std::string qualif = text(ap, "ECF_COD_QUALIF_PJ");
            fallback = qualif.empty() || qualif == "01" || qualif == "1"
                           ? std::optional<std::string>("1")
                           : std::nullopt;
            what = "alíquota da CSLL";
        }
        r0020.set(f, orDefault(text(ap, column0020(f)), fallback, field, what));
    }

    if (identified) {
        r0000.write(ctx.out);
        EcfHeader& h = ctx.header;
        h.present = true;
        h.dataInicial = ini;
        h.dataFinal = fim;
        h.formaApuracao = text(ap, "ECF_FORMA_APURACAO");
        h.mesBalRed = h.formaApuracao == "A" ? text(ap, "ECF_MES_BAL_RED") : std::string();
        h.formaTribPer = text(ap, "ECF_FORMA_TRIB_PER");
        if (!col(ap, "ECF_FORMA_TRIBUTACAO").isNull())
            h.formaTributacao = col(ap, "ECF_FORMA_TRIBUTACAO").asInt();
        h.tipEscPre = text(ap, "ECF_TIP_ESC_PRE");
        h.justificativa = text(ap, "ECF_JUSTITICATIVA_DIFERENCA");
    }

    ctx.record("0001").set("IND_DAD", identified ? "0" : "1").write(ctx.out);
    r0010.write(ctx.out);
    r0020.write(ctx.out);

    if (ctx.layout.writes("0021") && text(ap, "ECF_IND_PJ_HAB") == "S") {
        auto r = ctx.record("0021");
        for (auto f : ctx.layout.fields("0021")) r.set(f, text(ap, std::string(f)));
        r.write(ctx.out);
    }

    if (identified) {
        auto r = ctx.record("0030");
        r.set("COD_NAT", text(co, "NATUREZA_ESTABELECIMENTO"));
        r.set("CNAE_FISCAL", util::trim(util::utf8Left(col(co, "CNAE").asString(), 7)));
        r.set("ENDERECO", text(co, "ENDERECO"));
        r.set("NUM", util::trim(util::utf8Left(col(co, "NUMERO").asString(), 6)));
        r.set("BAIRRO", text(co, "BAIRRO"));
        r.set("UF", text(co, "UF"));
        r.set("COD_MUN", text(co, "CODIGO_MUNICIPIO_IBGE"));
        r.set("CEP", util::trim(without(text(co, "CEP"), "-")));
        r.set("EMAIL", text(co, "E_MAIL"));
        r.write(ctx.out);
    }

    if (!text(ap, "ECF_ECD_COD_SCP").empty())
        ctx.record("0035").set("COD_SCP", text(ap, "ECF_ECD_COD_SCP")).write(ctx.out);

    // Accountant and attorney, each when named; the same person twice is one line.
    std::vector<std::vector<std::string>> signatories;
    for (const std::string p : {"ECF_CONTADOR_", "ECF_PROCURADOR_"}) {
        if (text(ap, p + "NOME").empty()) continue;
        std::string qualif = text(ap, p + "COD_QUALIF");
        if (!qualif.empty() && qualif.size() < 3) qualif.insert(0, 3 - qualif.size(), '0');
        std::vector<std::string> line = {
            // The window may keep the number with its edit mask; the file
            // takes the digits alone, as for the company's CNPJ in 0000.
            text(ap, p + "NOME"),
            without(text(ap, p + "CNPJ_CPF"), ".-/"),
            qualif,
            text(ap, p + "CRC"),
            text(ap, p + "EMAIL"),
            text(ap, p + "FONE")};
        bool repeated = false;
        for (const auto& s : signatories) repeated = repeated || s == line;
        if (!repeated) signatories.push_back(std::move(line));
    }
    static const char* const k0930[] = {"IDENT_NOM", "IDENT_CPF_CNPJ", "IDENT_QUALIF",
                                        "IND_CRC",   "EMAIL",          "FONE"};
    for (const auto& s : signatories) {
        auto r = ctx.record("0930");
        for (size_t i = 0; i < s.size(); ++i) r.set(k0930[i], s[i]);
        r.write(ctx.out);
    }

    ctx.closeBlock('0', "0990");
}

}  // namespace sped::ecf
