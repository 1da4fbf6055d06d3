/*
 * Writes the balance sheet (J100) and the income statement (J150) under a J005 header for each
 * statement period. J100 comes from the year's balances in ctx.books, while J150 takes sums
 * already stored in CLAUSULA_IN under the two DRE keys. The periods are walked in order, because
 * each one's final J150 values become the next one's initial ones. A row marked as previous period
 * goes through the same steps but writes no lines.
 */
#include "sped/ecd/EcdContext.h"

#include <map>
#include <unordered_map>

#include "hostdb/Query.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

void writeStatements(EcdContext& ctx) {
    // J005 rows with their J100 and J150 lines; the previous period's row
    // writes nothing but lends its final values as the next row's initial ones.
    struct Previous {
        // The sign is kept apart as an indicator because J150 writes the absolute value.
        Decimal value;
        std::string indicator;
    };
    std::map<std::pair<std::string, int>, Previous> saldoAnterior;  // (cls, position)
    // Auxiliary books (A, Z) carry no statements (J005, J100, J150).
    std::vector<J005Row> rows = ctx.auxiliaryBook() ? std::vector<J005Row>{} : j005Rows(ctx);
    const auto j150 = j150Accounts(ctx);
    Query dre(ctx.c,
              "SELECT CARACTER, SUM(UNIDADES_VALOR(NUMERO)) FROM CLAUSULA_IN"
              " WHERE CHAVE = :CHAVE AND DATA = :D GROUP BY CARACTER");
    // Sums by account code for one key and date. The stored units become decimals rounded to
    // cents. Codes are trimmed before use as keys, and += joins those that differ only in padding.
    auto dreValues = [&](int key, const Date& d) {
        std::unordered_map<std::string, Decimal> v;
        dre.bind("CHAVE", key).bind("D", d);
        for (dre.open(); !dre.eof(); dre.next())
            v[util::trim(dre.field(0).asString())] +=
                Decimal::fromUnits(dre.field(1).asInt()).rounded(2);
        dre.close();
        return v;
    };
    // Position of the row, counted from 1 and including previous-period rows, so i - 1 is the row
    // just before.
    int i = 1;
    for (const J005Row& row : rows) {
        const bool current = !row.anterior;
        if (current) {
            auto& h = ctx.rec("J005");
            h.set("DT_INI", ctx.dateText(row.inicio)).set("DT_FIN", ctx.dateText(row.fim));
            h.set("ID_DEM", "1").set("CAB_DEM", "");
            ctx.put(h);
            std::unique_ptr<EcdBooks::Balances> own;
            const EcdBooks::Balances& year = ctx.books.year(row.inicio, row.fim, own);
            for (const Account& a : ctx.chart->accounts()) {
                // Groups 1 to 3 make up the balance sheet.
                if (a.grupo < 1 || a.grupo > 3) continue;
                if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
                AccountBalance b = year.aggregated(a.id);
                // Analytic accounts at zero on both ends are left out, even if they moved in
                // between. Synthetic ones stay, so the accounts below them keep their parent line.
                if (!a.synthetic && (b.opening().abs() + b.closing().abs()).isZero()) continue;
                auto dot = a.cls.rfind('.');
                auto& l = ctx.rec("J100");
                l.set("COD_AGL", a.cls).set("IND_COD_AGL", a.synthetic ? "T" : "D");
                l.set("NIVEL_AGL", a.nivel);
                // The parent is the code up to its last dot: 1.1.02 gives 1.1, and a code without
                // a dot has none.
                l.set("COD_AGL_SUP", dot == std::string::npos ? "" : a.cls.substr(0, dot));
                l.set("IND_GRP_BAL", !a.cls.empty() && a.cls[0] == '1' ? "A" : "P");
                l.set("DESCR_COD_AGL", util::trim(a.descricao));
                l.setBalance("VL_CTA_INI", "IND_DC_BAL_INI", b.opening());
                l.setBalance("VL_CTA", "IND_DC_BAL", b.closing());
                l.set("NOTA_EXP_REF", "");
                ctx.put(l);
            }
        }
        auto finals = dreValues(hostdb::scratch::kDreFinal, row.encerramento);
        auto initials = dreValues(hostdb::scratch::kDreInitial, row.encerramento);
        int nuOrdem = 0;
        for (const Account* a : j150) {
            // An account without a stored sum counts as zero.
            Decimal fin = finals.count(a->cls) ? finals[a->cls] : Decimal();
            Decimal ini = initials.count(a->cls) ? initials[a->cls] : Decimal();
            saldoAnterior[{a->cls, i}] = {fin, indicatorOf(fin)};
            Decimal chosen = fin;
            std::string chosenInd = indicatorOf(fin);
            // The first row has no predecessor; with more than two rows it takes the stored
            // initial value. Later rows take the final of the row before: if an account ends row 1
            // at 300.00 and row 2 at 450.00, row 2 shows 300.00 and 450.00.
            if (i == 1) {
                if (rows.size() > 2) {
                    chosen = ini;
                    chosenInd = indicatorOf(ini);
                }
            } else {
                auto prev = saldoAnterior.find({a->cls, i - 1});
                if (prev != saldoAnterior.end()) {
                    chosen = prev->second.value;
                    chosenInd = prev->second.indicator;
                }
            }
            ++nuOrdem;
            // A previous-period row stops here, with its finals already stored for the next row.
            if (!current) continue;
            auto& l = ctx.rec("J150");
            l.set("NU_ORDEM", nuOrdem).set("COD_AGL", a->cls);
            l.set("IND_COD_AGL", a->synthetic ? "T" : "D").set("NIVEL_AGL", a->nivel);
            l.set("COD_AGL_SUP", a->parentCls.value_or(""));
            l.set("DESCR_COD_AGL", a->descricao);
            l.setAmount("VL_CTA_INI", chosen.abs()).set("IND_DC_CTA_INI", chosenInd);
            l.setBalance("VL_CTA_FIN", "IND_DC_CTA_FIN", fin);
            l.set("IND_GRP_DRE", util::trim(a->tipoClassificacao) == "R" ? "R" : "D");
            l.set("NOTA_EXP_REF", "");
            ctx.put(l);
        }
        ++i;
    }
}

}  // namespace sped::ecd
