/*
 * Writes the ledger block: the book's opening terms, the chart of accounts with its referential
 * codes, the histories, the cost centres and the monthly balances, with the journal or its
 * summarised counterpart in between. writeBlockI fixes the order of the records and picks them by
 * ctx.form, while the helpers above it each query the database or the balances in ctx.books and
 * put finished lines through ctx. The helpers share no state but the context. journalScope gathers
 * the same period, company and branch choice for the code that reads the journal.
 */
#include "sped/ecd/EcdContext.h"

#include <algorithm>
#include <stdexcept>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "sped/ReferentialMap.h"
#include "sped/ecd/EcdText.h"
#include "sped/ecd/ItemHistories.h"
#include "util/Rotinas.h"
#include "util/Sha1.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

namespace {

// Boxes 0 to 9 are the books that go with forms R and B, boxes 10 and 11 the summarised ones that
// go with A and Z. Each pair of forms needs at least one box of its own range; form G passes with
// none. The refusal names the Natures field along with the message.
void natureCheck(const EcdContext& ctx) {
    bool anyBook = false, anySummary = ctx.o.natures[10] || ctx.o.natures[11];
    for (int i = 0; i < 10; ++i) anyBook = anyBook || ctx.o.natures[i];
    if (((ctx.form == "R" || ctx.form == "B") && !anyBook) ||
        ((ctx.form == "A" || ctx.form == "Z") && !anySummary))
        throw EcdRefusal(EcdRefusal::Kind::Error, "É necessário selecionar a Natureza do Livro!",
                         EcdField::Natures);
}

void writeI012(EcdContext& ctx) {
    static const char* const kNature[12] = {"DIARIO GERAL",
                                            "RAZAO",
                                            "DIARIO AUXILIAR DE BANCOS",
                                            "DIARIO AUXILIAR DE CLIENTES",
                                            "DIARIO AUXILIAR DE FORNECEDORES",
                                            "REGISTRO DE ENTRADAS",
                                            "REGISTRO DE SAIDAS",
                                            "REGISTRO DE APURACAO DE ICMS",
                                            "REGISTRO DE DUPLICATAS",
                                            "REGISTRO DE INVENTARIO",
                                            "DIARIO COM ESCRITURACAO RESUMIDA",
                                            "LIVRO BALANCETE DIARIO"};
    // Only R and B carry a hash, the upper-case hex SHA-1 of ctx.contadorNome, and it is the same
    // on each I012 line. For the other forms the field stays empty.
    std::string hash;
    if (ctx.form == "R" || ctx.form == "B")
        hash = upper(util::trim(util::DigestoHex(util::Sha1Texto(ctx.contadorNome))));
    // Form B lists its books in I012 but gets no I015 accounts under them.
    const bool withI015 = ctx.form == "A" || ctx.form == "R" || ctx.form == "Z";
    // Takes active leaf accounts, those no other account names as its parent, from the company
    // itself or from its active, non-affiliated branches in the selection list. An empty ORIGEM
    // switches the origin filter off. The query is prepared once and run again for each chosen
    // book.
    Query accounts(ctx.c,
                   "SELECT DISTINCT C.CLASSIFICACAO, C.ORIGEM_ANALITICA FROM CONTA_CONTABIL C"
                   " WHERE C.ATIVA = 1"
                   " AND NOT EXISTS (SELECT 1 FROM CONTA_CONTABIL F"
                   "  WHERE F.SEQUENCIAL_PAI = C.CODIGO_CONTA_CONTABIL)"
                   " AND (C.CODIGO_EMPRESA = :E OR C.CODIGO_EMPRESA IN"
                   "  (SELECT F.CODIGO_EMPRESA_FILIAL FROM FILIAL F WHERE F.CODIGO_EMPRESA = :E"
                   "   AND F.ATIVO = 1 AND F.COLIGADA = 0"
                   "   AND " +
                       hostdb::scratch::inList("F.ID_FILIAL", hostdb::scratch::kBranches) +
                       "))"
                       " AND (:ORIGEM = '' OR C.ORIGEM_ANALITICA = :ORIGEM)"
                       " ORDER BY C.CLASSIFICACAO");
    // Numbers the chosen books only, without gaps: with boxes 2 and 5 ticked, box 2 gets 1 and box
    // 5 gets 2.
    int numOrd = 0;
    for (int box = 0; box < 12; ++box) {
        if (!ctx.o.natures[box]) continue;
        auto& l = ctx.rec("I012");
        l.set("NUM_ORD", ++numOrd).set("NAT_LIVR", kNature[box]).set("TIPO", "0");
        l.set("COD_HASH_AUX", hash);
        ctx.put(l);
        if (!withI015) continue;
        // The auxiliary books of banks, customers and suppliers list only the accounts of their
        // own analytic origin (B, C, F); the other books list them all.
        const char* origem = box == 2 ? "B" : box == 3 ? "C" : box == 4 ? "F" : "";
        accounts.bind("E", ctx.company).bind("ORIGEM", origem);
        for (accounts.open(); !accounts.eof(); accounts.next()) {
            // The account's code as I050 of the summarised book has it: the
            // validator compares the two, so no padding.
            ctx.put(ctx.rec("I015").set("COD_CTA_RES", util::trim(accounts.field(0).asString())));
        }
        accounts.close();
    }
}

void writeI030(EcdContext& ctx) {
    // The latest closing date among the fiscal years that begin within the period. MAX over no
    // rows yields null, which leaves DT_EX_SOCIAL blank further down.
    Value dtEx = ctx.c.scalar(
        "SELECT MAX(E.DATA_BASE) FROM ENCERRAMENTO_EXERCICIO E"
        " JOIN CONFIGURACAO_EXERCICIO C"
        "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
        " WHERE C.CODIGO_EMPRESA = :E AND C.DATA_INICIO >= :S AND C.DATA_INICIO <= :F",
        {{"E", ctx.company}, {"S", ctx.s}, {"F", ctx.e}});
    std::string cnpj = identCode(ctx.text(ctx.empresa, "CGC"));
    auto& l = ctx.rec("I030");
    l.set("DNRC_ABERT", "TERMO DE ABERTURA");
    l.set("NUM_ORD", ctx.numOrd());
    l.set("NAT_LIVR", ctx.natLivr());
    // A marker text and not a number: the file's line total is only counted by writeBlock9, long
    // after this line is put.
    l.set("QTD_LIN", "QTD_LIN_I030");
    l.set("NOME", ctx.text(ctx.empresa, "RAZAO_SOCIAL"));
    l.set("NIRE", identCode(ctx.text(ctx.empresa, "NUMERO_REGISTRO")).substr(0, 11));
    // Restores leading zeros lost when the number was kept as a numeric value: 1234567000195
    // becomes 01234567000195.
    l.set("CNPJ", leftPad(cnpj, 14, '0'));
    const Value& dtArq = field(ctx.empresa, "DATA_REGISTRO");
    l.set("DT_ARQ", dtArq.isNull() ? std::string() : ctx.dateText(dtArq.asDate()));
    l.set("DESC_MUN", ctx.text(ctx.empresa, "CIDADE"));
    l.set("DT_EX_SOCIAL", dtEx.isNull() ? std::string() : ctx.dateText(dtEx.asDate()));
    ctx.put(l);
}

void writeI050(EcdContext& ctx) {
    std::vector<const Account*> rows;
    // For these layouts the list is built twice. The first call runs with parents6 empty and its
    // parent codes are put in the set; the second call then sees them, and its rows are the ones
    // written. The clear matters because the loop only inserts, so parents left from an earlier
    // use would stay in.
    if (ctx.layout.parentAccountLists) {
        ctx.sets.parents6.clear();
        for (int pass = 0; pass < 2; ++pass) {
            rows = i050Accounts(ctx);
            std::vector<std::string> found;
            for (const Account* a : rows)
                if (a->parentCls) found.push_back(*a->parentCls);
            ctx.sets.parents6.insert(found.begin(), found.end());
        }
    } else {
        rows = i050Accounts(ctx);
    }

    // The referential account of every account (chosen for the whole chart at
    // once), kept when it is analytic and valid in the period.
    std::unordered_multimap<int64_t, std::string> referential;
    {
        // Holds only the codes that pass the type and validity tests, so an account whose chosen
        // referential id is missing here gets no I051. A validity without an end date counts as
        // ending with the period and so passes both end tests.
        std::unordered_map<int64_t, std::string> codes;
        Query p(ctx.c,
                "SELECT ID_PLANO_CONTAS_REFERENCIAL, CODIGO FROM PLANO_CONTAS_REFERENCIAL"
                " WHERE TIPO = 'A' AND DATA_INICIO_VALIDADE <= :S"
                " AND COALESCE(DATA_FIM_VALIDADE, :F) >= :S"
                " AND COALESCE(DATA_FIM_VALIDADE, :F) <= :F");
        p.bind("S", ctx.s).bind("F", ctx.e);
        for (p.open(); !p.eof(); p.next()) codes.emplace(p.field(0).asInt(), p.field(1).asString());
        for (const auto& [account, id] : ReferentialMap(ctx.c, ctx.company).all(ctx.s))
            if (auto it = codes.find(id); it != codes.end())
                referential.emplace(account, it->second);
    }

    // I052: the fiscal years closed in the period, each with its balances.
    struct Year {
        // own is handed to books.year() to fill, and it sits beside bal so that balances placed
        // there live as long as the pointer to them. Moving a Year into the vector moves only the
        // unique_ptr, not the object it holds, so bal stays valid.
        Date inicio, fim;
        std::unique_ptr<EcdBooks::Balances> own;
        const EcdBooks::Balances* bal = nullptr;
    };
    std::vector<Year> years;
    Query y(ctx.c,
            "SELECT C.DATA_INICIO, C.DATA_FINAL FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F"
            " ORDER BY C.DATA_INICIO, C.DATA_FINAL");
    y.bind("E", ctx.company).bind("S", ctx.s).bind("F", ctx.e);
    // Auxiliary books (A, Z) carry no I052: they have no statements.
    if (!ctx.auxiliaryBook())
        for (y.open(); !y.eof(); y.next()) {
            Year yr{y.field(0).asDate(), y.field(1).asDate(), nullptr, nullptr};
            yr.bal = &ctx.books.year(yr.inicio, yr.fim, yr.own);
            years.push_back(std::move(yr));
        }

    // Each account's I050 goes out first and its I051 and I052 lines follow directly, because they
    // belong to the I050 above them and do not repeat the account.
    for (const Account* a : rows) {
        auto& l = ctx.rec("I050");
        setAccountLine(l, *a, ctx.s, ctx.e);
        ctx.put(l);
        auto range = referential.equal_range(a->id);
        std::vector<std::string> codes;
        for (auto it = range.first; it != range.second; ++it) codes.push_back(it->second);
        // Entries with equal keys come out of the hash map in no dependable order; sorting makes
        // the output repeatable.
        std::sort(codes.begin(), codes.end());
        for (const auto& code : codes) ctx.put(ctx.rec("I051").set("COD_CTA_REF", code));
        for (const Year& yr : years) {
            // An active analytic account of group 4 with a valid level gets its I052 even when its
            // balances are zero. Other analytic accounts need an opening or closing balance in one
            // of the years. Without a closed year in the list, neither kind gets the line.
            bool result = a->grupo == 4 && a->ativa && !a->synthetic && a->levelOk();
            AccountBalance b = yr.bal->aggregated(a->id);
            bool balance = !a->synthetic && (!b.opening().isZero() || !b.closing().isZero());
            if (result || balance) {
                ctx.put(ctx.rec("I052").set("COD_AGL", a->cls));
                // One I052 per account is enough, whichever year calls for it. An account at zero
                // in the first year that closes the second at 150.00 writes nothing on the first
                // turn, then its line on the second, and stops.
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- I075, I100

void writeI075(EcdContext& ctx) {
    // Where the layout has histories by item, those flagged 1 are left out of the plain list and
    // left to the item stream below. Otherwise the constant 0 makes the test 0 <> 1, which keeps
    // them all.
    const std::string byItem = ctx.layout.historyByItem ? "COALESCE(H.ENVIA_NUM_LANC_ECD, 0)" : "0";
    // Plain histories are few: held in memory. Item histories are streamed in
    // code order and merged with them.
    // Each history is looked for among the period's entries through the
    // history index until one with an item of the branches is found, so
    // neither an unused history nor the number of histories makes the journal
    // be read in full; the late entries' histories are one small set.
    // PostgreSQL would turn the EXISTS into a join over every item of the
    // period (it cannot tell how many items the branch list keeps): 5.8 s at
    // 1M items against 5 ms. OFFSET 0 keeps each one a probe of its own.
    const char* const probe = ctx.c.backend() == hostdb::Backend::Postgres ? " OFFSET 0)" : ")";
    // F1 is the day after the period's end, so entries of the last day count even if DATA carries
    // a time. The two probes at the end close the inner and the outer EXISTS, in that order.
    const std::string inPeriod =
        "EXISTS (SELECT 1 FROM LANCAMENTO_CONTABIL L"
        " WHERE L.ID_HISTORICO = H.ID_HISTORICO AND L.CODIGO_EMPRESA = :E AND L.DATA >= :S"
        " AND L.DATA < :F1 AND EXISTS (SELECT 1 FROM ITEM_LANCAMENTO_CONTABIL I"
        " WHERE I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL AND " +
        std::string(kInBranchList) + probe + probe;
    // The late entries' histories are a second select, not an OR: the server
    // turned the OR into a read of every item of the book (1.3 s at 1M items
    // against 50 ms).
    const std::string select =
        "SELECT H.CODIGO_HISTORICO, H.DESCRICAO FROM HISTORICO H WHERE " + byItem + " <> 1 AND ";
    // The :ID parameter exists only when this part is added, which is why hasParam is asked before
    // binding it.
    const std::string inLate =
        ctx.layout.lateEntries
            ? " UNION " + select +
                  "H.ID_HISTORICO IN (SELECT L.ID_HISTORICO FROM LANCAMENTO_EXTEMPORANEO X"
                  " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = "
                  "X.ID_LANCAMENTO_CONTABIL"
                  " JOIN ITEM_LANCAMENTO_CONTABIL I"
                  "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                  " WHERE X.ID_APURACAO_CONTABIL = :ID AND " +
                  std::string(kInBranchList) + ")"
            : std::string();
    Query plain(ctx.c, select + inPeriod + inLate);
    std::vector<std::pair<std::string, std::string>> fixed;
    plain.bind("E", ctx.company).bind("S", ctx.s).bind("F1", ctx.e.addDays(1));
    if (plain.hasParam("ID")) plain.bind("ID", ctx.o.computationId);
    for (plain.open(); !plain.eof(); plain.next())
        fixed.emplace_back(plain.field(0).asString(), descrHist(plain.field(1).asString()));
    // Sorted here by code and then text, so the merge below relies on the string order of C++ and
    // not on the database's collation. Duplicates are removed after descrHist, since two
    // descriptions that differ in the table may be equal once it has worked on them.
    std::sort(fixed.begin(), fixed.end());
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());
    size_t next = 0;
    // Writes the plain histories that sort before limit, or all that remain when limit is null.
    // The position in next survives between calls, so each line goes out once. With plain codes 10
    // and 20 and an item code 15, the call for 15 writes 10, and the last call writes 20.
    auto emitUpTo = [&](const std::pair<std::string, std::string>* limit) {
        while (next < fixed.size() && (!limit || fixed[next] < *limit)) {
            ctx.put(ctx.rec("I075")
                        .set("COD_HIST", fixed[next].first)
                        .set("DESCR_HIST", fixed[next].second));
            ++next;
        }
    };
    if (ctx.layout.historyByItem) {
        // lateComputation stays unset unless the layout takes late entries, as in the plain
        // select.
        ItemHistories::Period p{ctx.company, ctx.s, ctx.e, std::nullopt};
        if (ctx.layout.lateEntries) p.lateComputation = ctx.o.computationId;
        ItemHistories byNumber(ctx.c, p);
        SpedRecord& l = ctx.rec("I075");
        // The field positions are looked up once, sparing a search by name for each of a possibly
        // very long run of items.
        const int cod = l.indexOf("COD_HIST"), descr = l.indexOf("DESCR_HIST");
        ItemHistories::Line item;
        std::pair<std::string, std::string> line;
        std::string text;
        const std::string& prefix = ctx.itemPrefix();
        std::string code;
        while (byNumber.next(item)) {
            code.assign(prefix).append(item.code);
            // Neighbouring items with the same code give one line, with the text of the first.
            // line.first starts out empty, so an empty code would be skipped as well.
            if (code == line.first) continue;
            line.first = code;
            historyText(text, item.history, item.documento, item.complLanc, item.complItem);
            descrHist(line.second, text);
            // Must come before the two setAt calls: emitUpTo fills an I075 record obtained from
            // ctx too, so the item's fields are set only once it is done.
            emitUpTo(&line);
            ctx.put(l.setAt(cod, line.first).setAt(descr, line.second));
        }
    }
    // Writes the plain histories that sort after the last item, or the whole list when the layout
    // has no item histories.
    emitUpTo(nullptr);
}

void writeI100(EcdContext& ctx) {
    Query q(ctx.c,
            "SELECT DISTINCT CODIGO_OBJETO_CUSTO, DESCRICAO, DATA_CRIACAO FROM OBJETO_CUSTO"
            " ORDER BY CODIGO_OBJETO_CUSTO");
    for (q.open(); !q.eof(); q.next()) {
        auto& l = ctx.rec("I100");
        // DT_ALT takes the start of the period for each cost centre, not the creation date read
        // from the table.
        l.set("DT_ALT", ctx.dateText(ctx.s));
        l.set("COD_CCUS", q.field(0).asString());
        l.set("CCUS", q.field(1).asString());
        ctx.put(l);
    }
}

// ---------------------------------------------------------------- I150/I155

void writeI150(EcdContext& ctx) {
    // Each month writes its I150 and then one I155 per analytic account that had something to
    // show. The month's balances are released at the end of the turn, so only one month built here
    // is held at a time.
    for (const auto& [ms, me] : ctx.books.months()) {
        ctx.put(ctx.rec("I150").set("DT_INI", ctx.dateText(ms)).set("DT_FIN", ctx.dateText(me)));
        std::unique_ptr<EcdBooks::Balances> month;
        const EcdBooks::Balances& bal = ctx.books.span(ms, me, month);
        for (const Account& a : ctx.chart->accounts()) {
            if (a.synthetic || !a.levelOk()) continue;
            if (!ctx.layout.inactiveAccounts && !a.ativa) continue;
            AccountBalance b = bal.aggregated(a.id);
            if (!b.hasActivity()) continue;
            // The opening enters by its absolute value so that a negative one cannot cancel the
            // movements. Opening -100.00 with debits of 100.00 adds up to 200.00 and is written
            // although it closes at zero.
            if ((b.opening().abs() + b.debits + b.credits).units() <= 0) continue;
            auto& l = ctx.rec("I155");
            l.set("COD_CTA", a.cls);
            l.setBalance("VL_SLD_INI", "IND_DC_INI", b.opening());
            l.setAmount("VL_DEB", b.debits).setAmount("VL_CRED", b.credits);
            l.setBalance("VL_SLD_FIN", "IND_DC_FIN", b.closing());
            ctx.put(l);
        }
    }
}

}  // namespace

// The nature check comes before the queries, so a wrong selection is refused early. Forms G, R and
// A carry the journal itself, B has I300 in its place and Z ends with I500.
void writeBlockI(EcdContext& ctx, JournalHandOff& journal) {
    ctx.put(ctx.rec("I001").set("IND_DAD", "0"));
    ctx.put(ctx.rec("I010").set("IND_ESC", ctx.form).set("COD_VER_LC", ctx.layout.version));
    natureCheck(ctx);
    // The journal is started ahead of the other records but written only after I155, where it
    // belongs. This condition and the one before writeHere() must stay the same, or a journal
    // would be started and never written, or the reverse.
    if (ctx.form == "G" || ctx.form == "R" || ctx.form == "A") journal.start();
    if (ctx.form != "G") writeI012(ctx);
    writeI030(ctx);
    prepareLists(ctx);
    writeI050(ctx);
    if (ctx.form != "B") writeI075(ctx);
    writeI100(ctx);
    writeI150(ctx);
    if (ctx.form == "G" || ctx.form == "R" || ctx.form == "A") journal.writeHere();
    if (ctx.form == "B") writeI300(ctx);
    // Auxiliary books (A, Z) carry no result closings nor statements.
    if (!ctx.auxiliaryBook()) writeI350(ctx);
    if (ctx.form == "Z") writeI500(ctx);
    ctx.put(ctx.rec("I990").set("QTD_LIN_I", "QTD_LIN_I990"));
    // Read after I990 is put, so the count includes that line; the record itself holds only a
    // marker text.
    ctx.blockILines = ctx.out.blockCount('I');
}

// Describes which entries the journal covers. The branches are read from the selection list that
// the SQL filters use under the same key, so the journal and the account lists agree on them.
// lateComputation stays unset when the layout has no late entries.
JournalScope journalScope(EcdContext& ctx) {
    JournalScope scope{ctx.company, ctx.s, ctx.e, std::nullopt, {}, ctx.itemPrefix()};
    if (ctx.layout.lateEntries) scope.lateComputation = ctx.o.computationId;
    Query q(ctx.c, "SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = :CHAVE");
    q.bind("CHAVE", hostdb::scratch::kBranches);
    for (q.open(); !q.eof(); q.next()) scope.branches.insert(q.field(0).asInt());
    return scope;
}

}  // namespace sped::ecd
