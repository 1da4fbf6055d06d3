/*
 * Adds to one closed accounting computation the data an ECF demo needs: tax options, partners and
 * officers, and the year's cost lines. The entry point looks up the computation's id first and
 * stops if there is none. The id then goes to three steps that don't depend on each other's
 * results, and each writes only rows tied to that id. Amounts are kept as integer cents and pass
 * through money() on their way to the database.
 */
#include <utility>

#include "hostdb/Date.h"
#include "hostdb/demo/DemoSql.h"
#include "hostdb/demo/DemoTaxBooks.h"

namespace hostdb::demo {

namespace {

// The closed computation of the demo's first year: the one the tax book is
// generated from.
Value closedComputation(Connection& c, int year) {
    // MIN settles the choice if several closed computations start on 1 January. As an aggregate it
    // also yields null when no row matches, and addDemoEcfData tests for that null.
    return c.scalar(
        "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL WHERE CODIGO_EMPRESA = :E"
        " AND DATA_INICIAL = :D AND DATA_FECHAMENTO IS NOT NULL",
        {{"E", kEmpresaMatriz}, {"D", Date(year, 1, 1)}});
}

// Real profit, annual, monthly estimates backed by suspension balance sheets
// ('B'): the file then carries the monthly periods and the cost composition.
void taxSettings(Connection& c, const Value& apuracao) {
    c.execute(
        "UPDATE APURACAO_CONTABIL SET ECF_FORMA_TRIBUTACAO = 1, ECF_FORMA_APURACAO = 'A',"
        " ECF_FORMA_TRIB_PER = 'E', ECF_MES_BAL_RED = 'B', ECF_COD_QUALIF_PJ = '01',"
        " ECF_OPT_REFIS = 'N', ECF_IND_PAIS_A_PAIS = 'N', ECF_IND_DEREX = 'N',"
        " ECF_IND_PR_TRANSF = 'N' WHERE ID_APURACAO_CONTABIL = :ID",
        {{"ID", apuracao}});
}

// Beside the two partners of every computation: a shareholder abroad (which
// takes ten points of the first partner's share) and two officers.
void partnersAndOfficers(Connection& c, const Value& apuracao, int year) {
    // The partner is found by the share of 60, not by name. Lowering it to 50 frees exactly the
    // 10.0 that the first entry of the list below takes, so the sum of the shares stays the same;
    // change these figures together.
    c.execute(
        "UPDATE APURACAO_CONTABIL_SOCIOS SET PERC_CAP_TOT = 50, PERC_CAP_VOT = 50"
        " WHERE ID_APURACAO_CONTABIL = :ID AND PERC_CAP_TOT = 60",
        {{"ID", apuracao}});
    // The list carries CODIGO_SISCOMEX codes, while the partner row needs the ID_PAIS key of this
    // particular database, so each row looks its country up.
    auto pais = [&](int siscomex) {
        return c.scalar("SELECT ID_PAIS FROM PAIS WHERE CODIGO_SISCOMEX = :S", {{"S", siscomex}});
    };
    struct Person {
        int siscomex;
        const char* kind;
        const char* document;
        const char* name;
        const char* qualif;
        Date since;
        double perc;
        int64_t workCents, dividendCents, interestCents, withheldCents;
    };
    // The officers hold 0.0 percent and so leave the capital split alone; they have only pay for
    // work. The shareholder has only dividends and interest, and the 750'000 withheld is 15% of
    // the 5'000'000 interest. Only the last start date follows the year argument.
    const Person list[] = {
        {607, "PJ", "13456789000131", "CEDRO PARTICIPACOES SGPS, S.A.", "07", Date(2019, 9, 2),
         10.0, 0, 12'000'000, 5'000'000, 750'000},
        {105, "PF", "31820457680", "HELENA DUARTE FONSECA", "10", Date(2020, 2, 3), 0.0, 9'600'000,
         0, 0, 0},
        {105, "PF", "40731826507", "RAFAEL MOTA DE CARVALHO", "15", Date(year, 4, 28), 0.0,
         1'800'000, 0, 0, 0},
    };
    for (const auto& p : list)
        insertRow(c, "APURACAO_CONTABIL_SOCIOS",
                  {{"ID_APURACAO_CONTABIL_SOCIOS", c.nextValue("SQ_APURACAO_CONTABIL_SOCIOS")},
                   {"ID_APURACAO_CONTABIL", apuracao},
                   {"DT_ALT_SOC", p.since},
                   {"DT_FIM_SOC", Value()},
                   {"ID_PAIS", pais(p.siscomex)},
                   {"IND_QUALIF", p.kind},
                   {"CPF_CNPJ", p.document},
                   {"NOM_EMP", p.name},
                   {"QUALIF", p.qualif},
                   {"PERC_CAP_TOT", p.perc},
                   {"PERC_CAP_VOT", p.perc},
                   {"CPF_REP_LEG", Value()},
                   {"QUALIF_REP_LEG", Value()},
                   {"VL_REM_TRAB", money(p.workCents)},
                   {"VL_LUC_DIV", money(p.dividendCents)},
                   {"VL_JUR_CAP", money(p.interestCents)},
                   {"VL_DEM_REND", money(0)},
                   {"VL_IR_RET", money(p.withheldCents)}});
}

// The year's cost composition: raw materials consumed and labour, with the
// calculated lines (31, 37) agreeing with their parts.
void costComposition(Connection& c, const Value& apuracao, int year) {
    const std::pair<const char*, int64_t> lines[] = {
        {"2", 18'500'000},  {"3", 124'050'000},  {"4", 3'872'050},
        {"30", 21'230'000}, {"31", 125'192'050}, {"33", 12'000'000},
        {"34", 86'400'000}, {"35", 30'240'000},  {"37", 128'640'000}};
    const Date ini(year, 1, 1), fim(year, 12, 31);
    for (const auto& [code, cents] : lines) {
        Value tipo = c.scalar(
            "SELECT ID_TIPO_LANCAMENTO_L210 FROM TIPO_LANCAMENTO_L210 WHERE CODIGO_LANCAMENTO = :C",
            {{"C", code}});
        // A code that the type table doesn't know is skipped, since the row would have no type to
        // point to.
        if (tipo.isNull()) continue;
        auto changed = c.execute(
            "UPDATE APURACAO_L210 SET VALOR = :V WHERE ID_APURACAO_CONTABIL = :ID"
            " AND ID_TIPO_LANCAMENTO_L210 = :T AND DATA_INICIAL = :I AND DATA_FINAL = :F",
            {{"V", money(cents)}, {"ID", apuracao}, {"T", tipo}, {"I", ini}, {"F", fim}});
        // The insert runs only if the update touched no row, so a line already present for the
        // full year is overwritten, not duplicated. Rows for other periods don't match the dates
        // and keep their values.
        if (changed == 0)
            insertRow(c, "APURACAO_L210",
                      {{"ID_APURACAO_L210", c.nextValue("SQ_APURACAO_L210")},
                       {"ID_APURACAO_CONTABIL", apuracao},
                       {"ID_TIPO_LANCAMENTO_L210", tipo},
                       {"DATA_INICIAL", ini},
                       {"DATA_FINAL", fim},
                       {"VALOR", money(cents)}});
    }
}

}  // namespace

void addDemoEcfData(Connection& c, const DemoOptions& options) {
    Value apuracao = closedComputation(c, options.firstYear);
    if (apuracao.isNull()) return;
    taxSettings(c, apuracao);
    partnersAndOfficers(c, apuracao, options.firstYear);
    costComposition(c, apuracao, options.firstYear);
}

}  // namespace hostdb::demo
