// Block M: the LALUR and LACS books of the computation (Part B accounts, the
// period list and the Part A lines with their breakdowns). Nothing is
// computed here; every value is a stored column written in file order.
#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "hostdb/Query.h"
#include "sped/NumberFormat.h"
#include "sped/ecf/EcfContext.h"
#include "sped/ecf/EcfPeriods.h"
#include "util/Encoding.h"

namespace sped::ecf {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

namespace {

// ---- field texts as the delimited-line writer gives them: trimmed, null empty

std::string textOf(const Value& v) {
    if (v.isNull()) return {};
    return std::string(util::trimmed(SpedWriter::cleanText(v.asString())));
}

std::string dateOf(const Value& v) {
    return v.isNull() ? std::string() : v.asDate().toDDMMYYYY();
}

Decimal decimalOf(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null:
            return Decimal();
        case Value::Type::Integer:
            return Decimal::fromInt(v.asInt());
        case Value::Type::Text:
            return Decimal::parse(std::string(util::trimmed(v.asString())));
        default:
            return Decimal::fromDouble(v.asDouble());
    }
}

std::string amountOf(const Value& v) {
    return v.isNull() ? std::string() : formatGeneral(decimalOf(v));
}

// ---- Part A of one book

// Table and register names of LALUR or LACS. Fixed texts of this file, never
// input, so building statements from them is safe.
struct Book {
    std::string table;       // APURACAO_LALUR
    std::string typeTable;   // TIPO_LANCAMENTO_LALUR
    std::string parteBLink;  // column of the link that names the Part B account
    const char* entryReg;
    const char* parteBReg;
    const char* accountReg;
    const char* numberReg;
};

const Book kLalur{"APURACAO_LALUR",
                  "TIPO_LANCAMENTO_LALUR",
                  "ID_APURACAO_LALUR_C_PARTEB",
                  "M300",
                  "M305",
                  "M310",
                  "M312"};
const Book kLacs{"APURACAO_LACS",
                 "TIPO_LANCAMENTO_LACS",
                 "ID_APURACAO_LACS_CONTAS_PARTEB",
                 "M350",
                 "M355",
                 "M360",
                 "M362"};

struct PartBLink {
    std::string conta;
    Value valor;
    std::string tipo;
};

struct AccountLink {
    std::string classificacao;
    Value valor;
    std::string tipo;
    std::vector<std::string> lancamentos;
};

struct Entry {
    int64_t id = 0;
    Date ini, fin;
    Value valor;
    std::string historico, codigo, descricao, tipoLancamento;
    bool label = false;  // a title line of the official table (TIPO 'R')
    std::vector<PartBLink> parteB;
    std::vector<AccountLink> contas;

    // 1 Part B only, 2 accounts only, 3 both, 4 neither.
    int relacao() const {
        if (!parteB.empty()) return contas.empty() ? 1 : 3;
        return contas.empty() ? 4 : 2;
    }
};

// The whole book of the computation in four set-based reads: lines, their
// Part B links, their accounts and the entries behind those accounts.
std::vector<Entry> loadBook(hostdb::Connection& c, const Book& b, int64_t computation) {
    const std::string id = "ID_" + b.table;
    const std::string typeId = "ID_" + b.typeTable;
    const std::string ofComputation = " WHERE A.ID_APURACAO_CONTABIL = :ID";
    std::vector<Entry> entries;
    std::map<int64_t, size_t> byId;

    Query q(c, "SELECT A." + id +
                   ", A.DATA_INICIAL, A.DATA_FINAL, A.VALOR, A.HISTORICO,"
                   " T.CODIGO_LANCAMENTO, T.DESCRICAO_LANCAMENTO, T.TIPO_LANCAMENTO, T.TIPO FROM " +
                   b.table + " A JOIN " + b.typeTable + " T ON T." + typeId + " = A." + typeId +
                   ofComputation + " ORDER BY A." + id);
    q.bind("ID", computation);
    for (q.open(); !q.eof(); q.next()) {
        Entry e;
        e.id = q.field(0).asInt();
        e.ini = q.field(1).asDate();
        e.fin = q.field(2).asDate();
        e.valor = q.field(3);
        e.historico = textOf(q.field(4));
        e.codigo = textOf(q.field(5));
        e.descricao = textOf(q.field(6));
        e.tipoLancamento = textOf(q.field(7));
        e.label = textOf(q.field(8)) == "R";
        byId[e.id] = entries.size();
        entries.push_back(std::move(e));
    }
    q.close();

    Query pb(c, "SELECT P." + id + ", C.CODIGO_CONTA, P.VALOR, P.TIPO FROM " + b.table +
                    "_LANC_PARTEB P JOIN " + b.table + " A ON A." + id + " = P." + id +
                    " JOIN APURACAO_LALUR_CONTAS_PARTEB C ON C.ID_LALUR_CONTAS_PARTEB = P." +
                    b.parteBLink + ofComputation + " ORDER BY P.ID_" + b.table + "_LANC_PARTEB");
    pb.bind("ID", computation);
    for (pb.open(); !pb.eof(); pb.next()) {
        auto it = byId.find(pb.field(0).asInt());
        if (it == byId.end()) continue;
        entries[it->second].parteB.push_back(
            {textOf(pb.field(1)), pb.field(2), textOf(pb.field(3))});
    }
    pb.close();

    const std::string accId = "ID_" + b.table + "_CONTAS";
    std::map<int64_t, std::pair<size_t, size_t>> accounts;  // row id -> entry, position
    Query ac(c,
             "SELECT K." + accId + ", K." + id + ", CC.CLASSIFICACAO, K.VALOR, K.TIPO FROM " +
                 b.table + "_CONTAS K JOIN " + b.table + " A ON A." + id + " = K." + id +
                 " JOIN CONTA_CONTABIL CC ON CC.CODIGO_CONTA_CONTABIL = K.CODIGO_CONTA_CONTABIL" +
                 ofComputation + " ORDER BY K." + accId);
    ac.bind("ID", computation);
    for (ac.open(); !ac.eof(); ac.next()) {
        auto it = byId.find(ac.field(1).asInt());
        if (it == byId.end()) continue;
        auto& list = entries[it->second].contas;
        accounts[ac.field(0).asInt()] = {it->second, list.size()};
        list.push_back({textOf(ac.field(2)), ac.field(3), textOf(ac.field(4)), {}});
    }
    ac.close();

    Query nl(c, "SELECT L." + accId + ", L.NUMERO_LANCAMENTO FROM " + b.table +
                    "_LANCAMENTOS L JOIN " + b.table + "_CONTAS K ON K." + accId + " = L." + accId +
                    " JOIN " + b.table + " A ON A." + id + " = K." + id + ofComputation +
                    " ORDER BY L.ID_" + b.table + "_LANCAMENTOS");
    nl.bind("ID", computation);
    for (nl.open(); !nl.eof(); nl.next()) {
        auto it = accounts.find(nl.field(0).asInt());
        if (it == accounts.end()) continue;
        entries[it->second.first].contas[it->second.second].lancamentos.push_back(
            textOf(nl.field(1)));
    }
    return entries;
}

// Line codes: by the leading non-digit part (numeric codes have none and come
// first), then by the number of the first run of digits, so "2" comes before
// "10" and "93" before "168". The rest of the code settles ties the same way
// ("266" before "266.01").
int compareCodes(std::string_view a, std::string_view b) {
    auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };
    auto split = [&](std::string_view s, std::string_view& prefix, std::string_view& number,
                     std::string_view& rest) {
        size_t i = 0;
        while (i < s.size() && !isDigit(s[i])) ++i;
        prefix = s.substr(0, i);
        size_t j = i;
        while (j < s.size() && isDigit(s[j])) ++j;
        number = s.substr(i, j - i);
        while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
        rest = s.substr(j);
    };
    std::string_view pa, na, ra, pb, nb, rb;
    split(a, pa, na, ra);
    split(b, pb, nb, rb);
    if (int c = pa.compare(pb)) return c;
    if (na.empty() != nb.empty()) return na.empty() ? 1 : -1;  // a code without a number last
    if (na.size() != nb.size()) return na.size() < nb.size() ? -1 : 1;
    if (int c = na.compare(nb)) return c;
    if (ra.empty() && rb.empty()) return 0;
    return compareCodes(ra, rb);
}

// Whether a stored line belongs to a period row. The books keep whole
// calendar quarters, while a quarter row is cut to the computation period:
// a quarter row takes the lines of its own dates or of its whole calendar
// quarter; the year and the months take the lines of their own dates.
bool inPeriod(const Entry& e, const EcfPeriod& p) {
    if (e.ini == p.dtIni && e.fin == p.dtFin) return true;
    if (p.perApur.front() != 'T') return false;
    const int last = 3 * (p.perApur.back() - '0');
    const Date first(p.dtFin.year(), last - 2, 1);
    const Date end = Date(p.dtFin.year(), last, 1).lastDayOfMonth();
    return (e.ini == p.dtIni || e.ini == first) && (e.fin == p.dtFin || e.fin == end);
}

// The lines of one period in file order. Label lines title the official
// table on screen and are not to be written to the file.
std::vector<const Entry*> linesOf(const std::vector<Entry>& book, const EcfPeriod& p) {
    std::vector<const Entry*> list;
    for (const auto& e : book)
        if (inPeriod(e, p) && !e.label) list.push_back(&e);
    std::stable_sort(list.begin(), list.end(), [](const Entry* x, const Entry* y) {
        if (int c = compareCodes(x->codigo, y->codigo)) return c < 0;
        return x->codigo < y->codigo;
    });
    return list;
}

// One line with its Part B links and its accounts with their entries. Part B
// links exist only on relations 1 and 3 and accounts only on 2 and 3, so
// writing what the line has follows the relation in both books.
void writeLine(EcfContext& ctx, const Book& b, const Entry& e) {
    ctx.record(b.entryReg)
        .set("CODIGO", e.codigo)
        .set("DESCRICAO", e.descricao)
        // 'R' titles the table on screen and is no type the file takes; the
        // totals the table marks so go out without a type (the field is
        // optional).
        .set("TIPO_LANCAMENTO", e.tipoLancamento == "R" ? std::string() : e.tipoLancamento)
        .set("IND_RELACAO", e.relacao())
        .set("VALOR", amountOf(e.valor))
        .set("HIST_LAN_LAL", e.historico)
        .write(ctx.out);
    auto parteB = ctx.record(b.parteBReg);
    for (const auto& p : e.parteB)
        parteB.set("COD_CTA_B", p.conta)
            .set("VL_CTA", amountOf(p.valor))
            .set("IND_VL_CTA", p.tipo)
            .write(ctx.out);
    auto account = ctx.record(b.accountReg);
    auto number = ctx.record(b.numberReg);
    for (const auto& k : e.contas) {
        account.set("COD_CTA", k.classificacao)
            .set("VL_CTA", amountOf(k.valor))
            .set("IND_VL_CTA", k.tipo)
            .write(ctx.out);
        for (const auto& n : k.lancamentos) number.set("NUM_LANC", n).write(ctx.out);
    }
}

// The books of the real profit: taxation forms 1 to 4.
bool realProfit(const EcfHeader& h) {
    return h.formaTributacao && *h.formaTributacao >= 1 && *h.formaTributacao <= 4;
}

}  // namespace

// Layouts without the LACS registers leave that book out; the other rules of
// older layouts (block written only for 'R'/'E', lines under A00 only, fixed
// M010 fields) would be switches read here.
void writeBlockM(EcfContext& ctx) {
    // Presumed and arbitrated profit and the immune and exempt keep no LALUR
    // or LACS: the block opens without data and closes.
    if (!realProfit(ctx.header)) {
        ctx.record("M001").set("IND_DAD", 1).write(ctx.out);
        ctx.closeBlock('M', "M990");
        return;
    }
    const bool lacs = ctx.layout.writes("M350");
    const std::vector<Entry> lalurBook = loadBook(ctx.c, kLalur, ctx.computation);
    const std::vector<Entry> lacsBook =
        lacs ? loadBook(ctx.c, kLacs, ctx.computation) : std::vector<Entry>();

    Query ap(ctx.c, "SELECT DATA_FINAL FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    ap.bind("ID", ctx.computation).open();
    const std::string dataFinal = ap.eof() ? std::string() : dateOf(ap.field(0));
    ap.close();

    // Part B accounts of both taxes; only those with a standard code give M010.
    Query pb(ctx.c,
             "SELECT P.CODIGO_CONTA, P.DESCRICAO, P.DATA_CRIACAO, R.CODIGO_TABELA_RFB,"
             " P.DATA_LIMITE, P.TIPO_TRIBUTO, P.SALDO_INICIAL, P.TIPO, P.CNPJ"
             " FROM APURACAO_LALUR_CONTAS_PARTEB P JOIN APURACAO_LALUR_TABELA_RFB R"
             " ON R.ID_APURACAO_LALUR_TABELA_RFB = P.ID_APURACAO_LALUR_TABELA_RFB"
             " WHERE P.ID_APURACAO_CONTABIL = :ID ORDER BY P.ID_LALUR_CONTAS_PARTEB");
    pb.bind("ID", ctx.computation);
    pb.open();
    const std::vector<EcfPeriod> periods = m030Periods(ctx.header);
    // The block has data when it writes any line between M001 and M990.
    ctx.record("M001").set("IND_DAD", !pb.eof() || !periods.empty() ? 0 : 1).write(ctx.out);

    auto m010 = ctx.record("M010");
    for (; !pb.eof(); pb.next()) {
        std::string criacao = dateOf(pb.field(2));
        std::string tributo = textOf(pb.field(5));
        m010.set("COD_CTA_B", textOf(pb.field(0)))
            .set("DESC_CTA_LAL", textOf(pb.field(1)))
            .set("DT_AP_LAL", criacao.empty() ? dataFinal : criacao)
            .set("COD_PB_RFB", util::utf8Left(textOf(pb.field(3)), 6))
            .set("DT_LIM_LAL", dateOf(pb.field(4)))
            .set("COD_TRIBUTO", tributo.empty() ? std::string("I") : tributo)
            .set("VL_SALDO_INI", amountOf(pb.field(6)))
            .set("IND_VL_SALDO_INI", textOf(pb.field(7)))
            .set("CNPJ_SIT_ESP", textOf(pb.field(8)))
            .write(ctx.out);
    }
    pb.close();

    const std::string forma(util::trimmed(ctx.header.formaTribPer));
    const bool partA = forma == "R" || forma == "E";
    auto m030 = ctx.record("M030");
    for (const EcfPeriod& p : periods) {
        m030.set("DT_INI", p.dtIni.toDDMMYYYY())
            .set("DT_FIN", p.dtFin.toDDMMYYYY())
            .set("PER_APUR", p.perApur)
            .write(ctx.out);
        if (!partA) continue;
        for (const Entry* e : linesOf(lalurBook, p)) writeLine(ctx, kLalur, *e);
        if (lacs)
            for (const Entry* e : linesOf(lacsBook, p)) writeLine(ctx, kLacs, *e);
    }
    ctx.closeBlock('M', "M990");
}

}  // namespace sped::ecf
