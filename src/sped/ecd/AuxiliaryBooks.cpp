/*
 * Writes three auxiliary parts of the ECD: daily totals by account (I300/I310), result balances
 * before the closing entries (I350/I355) and the parameterised ledger (I500 to I555). Each
 * function reads its rows from the database, filters or groups them with the chart and balances
 * reached through ctx, and puts the records out as it goes. A day's or date's record goes out
 * before its account lines, while a ledger account's total follows its entries. writeI500 also
 * refills the scratch list kLedgerBranches.
 */
#include "sped/ecd/EcdContext.h"

#include <algorithm>
#include <optional>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "sped/ecd/EcdText.h"
#include "util/Encoding.h"
#include "util/Rotinas.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

// ---------------------------------------------------------------- I300/I310

void writeI300(EcdContext& ctx) {
    const EcdBooks::Balances& bal = ctx.books.period();
    Query q(
        ctx.c,
        "SELECT S.DATA, S.CODIGO_CONTA_CONTABIL,"
        " SUM(UNIDADES_VALOR(COALESCE(S.TOTAL_DEBITO, 0))),"
        " SUM(UNIDADES_VALOR(COALESCE(S.TOTAL_CREDITO, 0)))"
        " FROM SALDO_CONTA S JOIN CONTA_CONTABIL C"
        "  ON C.CODIGO_CONTA_CONTABIL = S.CODIGO_CONTA_CONTABIL"
        " WHERE C.CODIGO_EMPRESA = :E AND S.DATA >= :S AND S.DATA < :F1"
        " AND " +
            hostdb::scratch::inIntegerList("COALESCE(S.ID_FILIAL, 0)", hostdb::scratch::kBranches) +
            " GROUP BY S.DATA, S.CODIGO_CONTA_CONTABIL ORDER BY S.DATA");
    // F1 is the day after the period and is compared with "<", so the last day counts in full even
    // if DATA carries a time.
    q.bind("E", ctx.company).bind("S", ctx.s).bind("F1", ctx.e.addDays(1));
    std::optional<Date> day;
    // One day's accounts, written in classification order.
    std::map<std::string, std::pair<Decimal, Decimal>> lines;
    // Must run before the next day's I300 is put, or the lines would fall under the wrong day, and
    // once more after the loop for the last day. The map supplies the classification order, as the
    // query sorts by date alone.
    auto flush = [&] {
        for (auto& [cls, v] : lines) {
            auto& l = ctx.rec("I310");
            l.set("COD_CTA", cls).setAmount("VAL_DEBD", v.first).setAmount("VAL_CRED", v.second);
            ctx.put(l);
        }
        lines.clear();
    };
    for (q.open(); !q.eof(); q.next()) {
        Date d = q.field(0).asDate();
        if (!day || d != *day) {
            flush();
            day = d;
            // A day gets its I300 as soon as it has a row, even if all its accounts are skipped
            // below.
            ctx.put(ctx.rec("I300").set("DT_BCTE", ctx.dateText(d)));
        }
        const Account* a = ctx.chart->find(q.field(1).asInt());
        if (!a || a->synthetic || !a->levelOk()) continue;
        if (!ctx.layout.inactiveAccounts && !a->ativa) continue;
        Decimal deb = Decimal::fromUnits(q.field(2).asInt());
        Decimal cred = Decimal::fromUnits(q.field(3).asInt());
        AccountBalance b = bal.aggregated(a->id);
        // An account with a branch or head opening keeps its line on a day whose totals are zero;
        // without opening or movement it gets none.
        if (b.branchOpening.isZero() && b.headOpening.isZero() && deb.isZero() && cred.isZero())
            continue;
        // Accounts that share a classification add up in one I310.
        auto& v = lines[a->cls];
        v.first += deb;
        v.second += cred;
    }
    flush();
}

// ---------------------------------------------------------------- I350/I355

void writeI350(EcdContext& ctx) {
    // An I355 holds the account's balance as it stands without the day's closing entries, those
    // with ORIGEM 9: the balance before the day plus the day's other movement. With 100 in debit
    // before and 30 credited on the day, value is 100 - 30 = 70.
    std::vector<Date> dates = ctx.books.closingDates();
    Query closed(ctx.c,
                 "SELECT DISTINCT I.CODIGO_CONTA_CONTABIL FROM LANCAMENTO_CONTABIL L"
                 " JOIN ITEM_LANCAMENTO_CONTABIL I"
                 "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                 " WHERE L.CODIGO_EMPRESA = :E AND L.ORIGEM = 9 AND L.DATA >= :D AND L.DATA < :D1");
    // COALESCE keeps entries with a null ORIGEM, which a bare "<> 9" would drop. Debits count as
    // positive and everything else as negative.
    Query moves(ctx.c,
                "SELECT I.CODIGO_CONTA_CONTABIL, SUM(CASE WHEN I.TIPO = 'D'"
                "  THEN UNIDADES_VALOR(I.VALOR)"
                "  ELSE -UNIDADES_VALOR(I.VALOR) END)"
                " FROM LANCAMENTO_CONTABIL L JOIN ITEM_LANCAMENTO_CONTABIL I"
                "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                " WHERE L.CODIGO_EMPRESA = :E AND COALESCE(L.ORIGEM, 0) <> 9"
                " AND L.DATA >= :D AND L.DATA < :D1 GROUP BY I.CODIGO_CONTA_CONTABIL");
    for (const Date& d : dates) {
        ctx.put(ctx.rec("I350").set("DT_RES", ctx.dateText(d)));
        std::unordered_set<int64_t> inClosing;
        closed.bind("E", ctx.company).bind("D", d).bind("D1", d.addDays(1));
        for (closed.open(); !closed.eof(); closed.next()) inClosing.insert(closed.field(0).asInt());
        closed.close();
        // Movement of the day by account, summed over each account's sub-accounts below.
        std::unordered_map<int64_t, Decimal> dayMove;
        moves.bind("E", ctx.company).bind("D", d).bind("D1", d.addDays(1));
        for (moves.open(); !moves.eof(); moves.next())
            dayMove[moves.field(0).asInt()] = Decimal::fromUnits(moves.field(1).asInt());
        moves.close();
        // The balances before the day: the opening of the piece starting on it.
        std::optional<EcdBooks::Balances> single;
        const EcdBooks::Balances& opening = ctx.books.before(d, single);
        const auto& accounts = ctx.chart->accounts();
        for (size_t i = 0; i < accounts.size(); ++i) {
            const Account& a = accounts[i];
            // Only accounts touched by a closing entry of this date get a line, and a zero balance
            // does not drop them.
            if (a.grupo != 4 || a.synthetic || !a.levelOk() || !inClosing.count(a.id)) continue;
            if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
            Decimal value = opening.aggregated(a.id).opening();
            // Starts at the account itself and stops at the first classification without its
            // prefix, so it relies on accounts() keeping sub-accounts directly after their parent.
            for (size_t j = i;
                 j < accounts.size() && accounts[j].cls.compare(0, a.cls.size(), a.cls) == 0; ++j) {
                auto it = dayMove.find(accounts[j].id);
                if (it != dayMove.end()) value += it->second;
                // Late entries are dated on the period's last day.
                auto late = ctx.lateMoves.find(accounts[j].id);
                if (d == ctx.e && late != ctx.lateMoves.end()) value += late->second.movement();
            }
            auto& l = ctx.rec("I355");
            l.set("COD_CTA", a.cls).setBalance("VL_CTA", "IND_DC", value);
            ctx.put(l);
        }
    }
}

// ---------------------------------------------------------------- I500 .. I555

void writeI500(EcdContext& ctx) {
    ctx.put(ctx.rec("I500").set("TAM_FONTE", "6"));
    // The declared sizes hold what the I550 lines carry: the classification
    // (at least 20), the date as DD/MM/YYYY, the counterpart cut at 50 and the
    // document cut at 20.
    size_t longest = 20;
    // A longest classification of 14 bytes still declares 20; one of 24 declares 24.
    for (const Account& a : ctx.chart->accounts()) longest = std::max(longest, a.clsRaw.size());
    // Each entry gives one I510. The rules described in StructureCheck.h expect I550 and I555 to
    // have one field per I510 line plus the code, here 10 + 1 = 11, so a change to this table
    // changes the shape of both records.
    struct Field {
        const char *nome, *desc, *tipo;
        int tam, dec, col;
    } const fields[] = {
        {"CONTA", "Conta", "C", static_cast<int>(longest), 0, 16},
        {"DATA", "Data", "C", 10, 0, 9},
        {"OBJETO_CUSTO", "O. custo", "N", 6, 0, 8},
        {"CONTRA_PARTIDA", "C.Partida", "C", 50, 0, 14},
        {"DOCUMENTO", "Documento", "C", 20, 0, 10},
        {"HISTORICO", "Histórico", "C", 100, 0, 50},
        {"DEBITO", "Débito", "N", 14, 2, 13},
        {"CREDITO", "Crédito", "N", 14, 2, 13},
        {"SALDO", "Saldo", "N", 14, 2, 13},
        {"TIPO", "Tipo", "C", 1, 0, 2},
    };
    for (const auto& f : fields) {
        auto& l = ctx.rec("I510");
        l.set("NM_CAMPO", f.nome).set("DESC_CAMPO", f.desc).set("TIPO_CAMPO", f.tipo);
        l.set("TAM_CAMPO", f.tam).set("DEC_CAMPO", f.dec).set("COL_CAMPO", f.col);
        ctx.put(l);
    }

    // The ledger balance covers the branch selection list (key 1 mirrors it).
    ctx.lists.clear(hostdb::scratch::kLedgerBranches);
    ctx.c.execute(
        "INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) SELECT :COPIA, NUMERO FROM CLAUSULA_IN"
        " WHERE CHAVE = :ORIGEM",
        {{"COPIA", hostdb::scratch::kLedgerBranches}, {"ORIGEM", hostdb::scratch::kBranches}});
    util::ClausulaInPronta(ctx.c);
    // The balances at the period's end: the openings of the day after.
    const Date afterEnd = ctx.e.addDays(1);
    PeriodBalances ledger(ctx.c, {ctx.company}, hostdb::scratch::kLedgerBranches,
                          PeriodEdges(std::vector<Date>{afterEnd}));

    // The order by account is essential: the loop notices a new account only by a change of id,
    // and an account split in two runs would get two I555 lines.
    Query q(ctx.c,
            "SELECT I.CODIGO_CONTA_CONTABIL, L.DATA, I.CODIGO_OBJETO_CUSTO,"
            " CONTRA_PARTIDA(L.ID_LANCAMENTO_CONTABIL, I.ID_ITEM_LANCAMENTO), L.DOCUMENTO,"
            " H.DESCRICAO, L.COMPLEMENTO, I.COMPLEMENTO, I.TIPO, UNIDADES_VALOR(I.VALOR)"
            " FROM LANCAMENTO_CONTABIL L JOIN ITEM_LANCAMENTO_CONTABIL I"
            "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
            " LEFT JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO"
            " WHERE L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1 AND " +
                std::string(kInBranchList) +
                " ORDER BY I.CODIGO_CONTA_CONTABIL, L.DATA, L.SEQUENCIAL_DIA NULLS FIRST,"
                " L.ID_LANCAMENTO_CONTABIL, I.ID_ITEM_LANCAMENTO");
    q.bind("E", ctx.company).bind("S", ctx.s).bind("F1", ctx.e.addDays(1));
    int64_t account = -1;
    Decimal deb, cred;
    // Ends the account in hand with its I555 and resets the sums for the next one. Before the
    // first row account is -1 and nothing is written, so a period without entries has no I555. The
    // balance comes from ledger, as the opening of the day after the period, and not from deb and
    // cred.
    auto total = [&] {
        if (account < 0) return;
        Decimal saldo = ledger.own(account, afterEnd, ctx.e).opening();
        auto& l = ctx.rec("I555");
        l.setAmount("DEBITO", deb).setAmount("CREDITO", cred);
        l.setAmount("SALDO", saldo.abs()).set("TIPO", saldo.isNegative() ? "C" : "D");
        ctx.put(l);
        deb = cred = Decimal();
    };
    for (q.open(); !q.eof(); q.next()) {
        int64_t id = q.field(0).asInt();
        if (id != account) {
            // Runs before account changes, because total looks up the balance by the old id.
            total();
            account = id;
        }
        // An account the chart does not know still gets its lines, with CONTA empty.
        const Account* a = ctx.chart->find(id);
        Decimal v = Decimal::fromUnits(q.field(9).asInt());
        // Any TIPO other than D counts as a credit, as in the movement query of writeI350.
        bool debit = q.field(8).asString() == "D";
        (debit ? deb : cred) += v;
        Decimal running = deb - cred;
        auto& l = ctx.rec("I550");
        l.set("CONTA", a ? a->clsRaw : std::string());
        l.set("DATA", q.field(1).asDate().toDmy());
        l.set("OBJETO_CUSTO", q.field(2).asString());
        // The cuts at 50, 20 and 100 match the sizes declared in the I510 lines; change them
        // together.
        l.set("CONTRA_PARTIDA", util::utf8Left(q.field(3).asString(), 50));
        l.set("DOCUMENTO", util::utf8Left(q.field(4).asString(), 20));
        l.set("HISTORICO", util::utf8Left(historyText(q.field(5).asString(), q.field(4).asString(),
                                                      q.field(6).asString(), q.field(7).asString()),
                                          100));
        if (debit)
            l.setAmount("DEBITO", v);
        else
            l.setAmount("CREDITO", v);
        // The amount goes out unsigned and TIPO carries the side: debits of 100 and credits of 130
        // give -30, written as 30 with C. Zero is written with D.
        l.setAmount("SALDO", running.abs()).set("TIPO", running.isNegative() ? "C" : "D");
        ctx.put(l);
    }
    // No change of id follows the last account, so its total is written here.
    total();
}

}  // namespace sped::ecd
