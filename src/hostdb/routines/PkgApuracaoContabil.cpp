/*
 * Creates, deletes and copies the rows of a computation's periods, looks up layout versions and
 * fills the list of consolidated companies. The period code is written once against Book, a record
 * of table, key and sequence names, and the public functions choose which Book to pass. Book also
 * says whether lines carry a breakdown, which the delete and copy steps test before touching child
 * tables. A computation without a row or a start date yields no period, and the create and copy
 * functions then do nothing. The multi-step writes go through detail::atomically, so helpers such
 * as insertRows and deleteChildren rely on their callers for that.
 */
#include "hostdb/routines/PkgApuracaoContabil.h"

#include <cctype>
#include <map>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/routines/RoutineSupport.h"

namespace hostdb::routines::PkgApuracaoContabil {
namespace {

// Table and column names of one book. They are fixed texts of this file,
// never input, so building statements from them is safe.
struct Book {
    std::string lineTable, lineId, table, id, sequence;
    // The two flags tell the shared code what the book has: historico for the HISTORICO column,
    // children for the three groups of tables below. With children false those names stay empty
    // and must not reach a statement.
    bool historico = false;
    bool children = false;
    std::string accTable, accId, accSequence;          // accounts of a line (M310/M360)
    std::string linkTable, linkId, linkSequence;       // entries of an account (M312/M362)
    std::string pbTable, pbId, pbSequence, pbAccount;  // Part B entries (M305/M355)
    std::string tributo;                               // tax of its Part B accounts
};

const Book& lalur() {
    // The values fill Book by position, so a new field must be added at the same place here and in
    // lacs(). The record is built once, on the first call, and shared afterwards.
    static const Book b{"TIPO_LANCAMENTO_LALUR",
                        "ID_TIPO_LANCAMENTO_LALUR",
                        "APURACAO_LALUR",
                        "ID_APURACAO_LALUR",
                        "SQ_APURACAO_LALUR",
                        true,
                        true,
                        "APURACAO_LALUR_CONTAS",
                        "ID_APURACAO_LALUR_CONTAS",
                        "SQ_APURACAO_LALUR_CONTAS",
                        "APURACAO_LALUR_LANCAMENTOS",
                        "ID_APURACAO_LALUR_LANCAMENTOS",
                        "SQ_APURACAO_LALUR_LANCAMENTOS",
                        "APURACAO_LALUR_LANC_PARTEB",
                        "ID_APURACAO_LALUR_LANC_PARTEB",
                        "SQ_APURACAO_LALUR_LANC_PARTEB",
                        "ID_APURACAO_LALUR_C_PARTEB",
                        "I"};
    return b;
}

const Book& lacs() {
    static const Book b{"TIPO_LANCAMENTO_LACS",
                        "ID_TIPO_LANCAMENTO_LACS",
                        "APURACAO_LACS",
                        "ID_APURACAO_LACS",
                        "SQ_APURACAO_LACS",
                        true,
                        true,
                        "APURACAO_LACS_CONTAS",
                        "ID_APURACAO_LACS_CONTAS",
                        "SQ_APURACAO_LACS_CONTAS",
                        "APURACAO_LACS_LANCAMENTOS",
                        "ID_APURACAO_LACS_LANCAMENTOS",
                        "SQ_APURACAO_LACS_LANCAMENTOS",
                        "APURACAO_LACS_LANC_PARTEB",
                        "ID_APURACAO_LACS_LANC_PARTEB",
                        "SQ_APURACAO_LACS_LANC_PARTEB",
                        "ID_APURACAO_LACS_CONTAS_PARTEB",
                        "C"};
    return b;
}

const Book& l210() {
    // Filled by name, because this book stops after the sequence: both flags stay false and the
    // child table names stay empty.
    static const Book b = [] {
        Book x;
        x.lineTable = "TIPO_LANCAMENTO_L210";
        x.lineId = "ID_TIPO_LANCAMENTO_L210";
        x.table = "APURACAO_L210";
        x.id = "ID_APURACAO_L210";
        x.sequence = "SQ_APURACAO_L210";
        return x;
    }();
    return b;
}

struct Period {
    Date inicio, fim;
};

// The computation's own period; an open end is the end of its start year.
std::optional<Period> ownPeriod(Connection& c, int64_t id) {
    Query q(c,
            "SELECT DATA_INICIAL, DATA_FINAL FROM APURACAO_CONTABIL"
            " WHERE ID_APURACAO_CONTABIL = :ID");
    q.bind("ID", id).open();
    // A missing computation and one without a start date look the same to callers, which also use
    // this result to check that a computation exists.
    if (q.eof() || q.field(0).isNull()) return std::nullopt;
    Date ini = q.field(0).asDate();
    Date fim = q.field(1).isNull() ? Date(ini.year(), 12, 31) : q.field(1).asDate();
    return Period{ini, fim};
}

// Expects n from 1 to 4. For n = 2 the first month is 3 * 2 - 2 = 4 and the last is 6, so the
// quarter runs from 1 April to 30 June.
Period quarter(int year, int n) {
    Date ini(year, 3 * n - 2, 1);
    return Period{ini, Date(year, 3 * n, 1).lastDayOfMonth()};
}

// "A" or "T1".."T4" of a computation.
std::optional<Period> periodByCode(Connection& c, int64_t id, const std::string& code) {
    // Spaces are dropped and letters raised, so " t3 " is read as "T3". The cast to unsigned char
    // is required because toupper is undefined for negative char values.
    std::string k;
    for (char ch : code)
        if (ch != ' ') k += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto own = ownPeriod(c, id);
    if (!own) return std::nullopt;
    if (k == "A") return own;
    // Quarters are taken from the start year of the computation. Rows created by periodsFor for
    // another year are therefore not found by a "T" code.
    if (k.size() == 2 && k[0] == 'T' && k[1] >= '1' && k[1] <= '4')
        return quarter(own->inicio.year(), k[1] - '0');
    return std::nullopt;
}

// Kind 0 gives the computation's own period and kind 1 the four quarters in the year of
// dataApuracao; another kind gives none. The computation must exist in both cases, even though the
// quarters do not use its dates.
std::vector<Period> periodsFor(Connection& c, int64_t id, int tipo, const Date& dataApuracao) {
    auto own = ownPeriod(c, id);
    if (!own) return {};
    if (tipo == 0) return {*own};
    if (tipo != 1) return {};
    std::vector<Period> out;
    for (int n = 1; n <= 4; ++n) out.push_back(quarter(dataApuracao.year(), n));
    return out;
}

// Reads the first column into memory and closes the query. Callers can then write to the tables it
// read from, or bind it again for another period.
std::vector<int64_t> column(Query& q) {
    std::vector<int64_t> out;
    for (q.open(); !q.eof(); q.next()) out.push_back(q.field(0).asInt());
    q.close();
    return out;
}

// Creates the rows of the given lines in one period of a computation.
void insertRows(Connection& c, const Book& b, int64_t id, const Period& p,
                const std::vector<int64_t>& lines) {
    // Rows start with the value 0. Nothing here checks for an existing row, so callers pass only
    // the lines that are missing in the period.
    Query ins(c, "INSERT INTO " + b.table + " (" + b.id + ", ID_APURACAO_CONTABIL, DATA_INICIAL," +
                     " DATA_FINAL, " + b.lineId +
                     ", VALOR) VALUES (:NOVO, :ID, :INI, :FIM, :LINHA, 0)");
    for (int64_t line : lines) {
        ins.bind("NOVO", c.nextValue(b.sequence)).bind("ID", id);
        ins.bind("INI", p.inicio).bind("FIM", p.fim).bind("LINHA", line);
        ins.execute();
    }
}

void insertPeriods(Connection& c, const Book& b, int64_t id, int tipo, const Date& data) {
    auto periods = periodsFor(c, id, tipo, data);
    if (periods.empty()) return;
    detail::atomically(c, [&] {
        // Only line types without a row for these exact dates are returned, so a repeated call
        // adds what is new and leaves existing values alone. The same query is bound again for
        // each period.
        Query missing(c, "SELECT T." + b.lineId + " FROM " + b.lineTable +
                             " T WHERE NOT EXISTS (SELECT 1 FROM " + b.table +
                             " A WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :INI" +
                             " AND A.DATA_FINAL = :FIM AND A." + b.lineId + " = T." + b.lineId +
                             ") ORDER BY T." + b.lineId);
        for (const auto& p : periods) {
            missing.bind("ID", id).bind("INI", p.inicio).bind("FIM", p.fim);
            insertRows(c, b, id, p, column(missing));
        }
    });
}

// Deletes what hangs from the rows chosen by `rows` (a SELECT of row ids).
void deleteChildren(Connection& c, const Book& b, const std::string& rows,
                    const std::vector<std::pair<std::string, Value>>& params) {
    // Books without a breakdown have empty child table names, so the statements below could not be
    // built for them.
    if (!b.children) return;
    // Links must go first, as they are found only through the account rows deleted next. The
    // `rows` SELECT runs again in each statement, so the line rows it picks must still exist until
    // the last one.
    c.execute("DELETE FROM " + b.linkTable + " WHERE " + b.accId + " IN (SELECT K." + b.accId +
                  " FROM " + b.accTable + " K WHERE K." + b.id + " IN (" + rows + "))",
              params);
    c.execute("DELETE FROM " + b.accTable + " WHERE " + b.id + " IN (" + rows + ")", params);
    c.execute("DELETE FROM " + b.pbTable + " WHERE " + b.id + " IN (" + rows + ")", params);
}

// Removes all periods of the computation, not a single one. The children go first because they are
// selected through the line rows.
void deletePeriods(Connection& c, const Book& b, int64_t id) {
    detail::atomically(c, [&] {
        std::string rows =
            "SELECT " + b.id + " FROM " + b.table + " WHERE ID_APURACAO_CONTABIL = :ID";
        deleteChildren(c, b, rows, {{"ID", id}});
        c.execute("DELETE FROM " + b.table + " WHERE ID_APURACAO_CONTABIL = :ID", {{"ID", id}});
    });
}

// The destination's Part B account for a source one: the same account when
// both periods belong to one computation; otherwise the destination's account
// of the same code and tax, copied there when missing.
class PartBAccounts {
  public:
    PartBAccounts(Connection& c, int64_t origem, int64_t destino, std::string tributo)
        : c_(c), same_(origem == destino), destino_(destino), tributo_(std::move(tributo)) {}

    Value map(const Value& conta) {
        // Within one computation the account already belongs to the destination, and an entry
        // without an account stays without one.
        if (same_ || conta.isNull()) return conta;
        auto it = done_.find(conta.asInt());
        // Entries that share a source account reuse the first answer, which saves the queries and
        // keeps them on one destination account.
        if (it != done_.end()) return it->second;
        Query src(c_,
                  "SELECT CODIGO_CONTA, COALESCE(TIPO_TRIBUTO, :TRIBUTO) FROM"
                  " APURACAO_LALUR_CONTAS_PARTEB WHERE ID_LALUR_CONTAS_PARTEB = :CONTA");
        src.bind("CONTA", conta).bind("TRIBUTO", tributo_).open();
        // When the source account no longer exists there is nothing to match or copy, so the entry
        // keeps the id it had.
        if (src.eof()) return done_[conta.asInt()] = conta;
        Value codigo = src.field(0), tributo = src.field(1);
        src.close();
        // MIN picks the lowest id when several accounts match and gives null when none does. A
        // destination account without a tax counts as having the tax looked for.
        Value found = c_.scalar(
            "SELECT MIN(ID_LALUR_CONTAS_PARTEB) FROM APURACAO_LALUR_CONTAS_PARTEB"
            " WHERE ID_APURACAO_CONTABIL = :DESTINO AND CODIGO_CONTA = :CODIGO"
            " AND COALESCE(TIPO_TRIBUTO, :TRIBUTO) = :TRIBUTO",
            {{"DESTINO", destino_}, {"CODIGO", codigo}, {"TRIBUTO", tributo}});
        if (found.isNull()) {
            // Part B accounts draw their ids from the sequence that also numbers the LALUR account
            // rows, whichever book is being copied.
            found = Value(c_.nextValue("SQ_APURACAO_LALUR_CONTAS"));
            // The copy carries the opening balance, the limit date and the tax exactly as stored;
            // only the id and the computation change.
            c_.execute(
                "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB,"
                " ID_APURACAO_CONTABIL, CODIGO_CONTA, DESCRICAO, DATA_CRIACAO,"
                " ID_APURACAO_LALUR_TABELA_RFB, DATA_LIMITE, SALDO_INICIAL, TIPO, CNPJ,"
                " TIPO_TRIBUTO)"
                " SELECT :NOVO, :DESTINO, CODIGO_CONTA, DESCRICAO, DATA_CRIACAO,"
                " ID_APURACAO_LALUR_TABELA_RFB, DATA_LIMITE, SALDO_INICIAL, TIPO, CNPJ,"
                " TIPO_TRIBUTO FROM APURACAO_LALUR_CONTAS_PARTEB"
                " WHERE ID_LALUR_CONTAS_PARTEB = :CONTA",
                {{"NOVO", found}, {"DESTINO", destino_}, {"CONTA", conta}});
        }
        return done_[conta.asInt()] = found;
    }

  private:
    Connection& c_;
    bool same_;
    int64_t destino_;
    std::string tributo_;
    // Source account id to destination account id. It lives as long as the object, which
    // copyPeriod creates for a single copy.
    std::map<int64_t, Value> done_;
};

// Copies one period in three steps: missing lines, values, then the breakdown. Lines are paired by
// type, and destination lines that the source lacks keep their value and breakdown. Callers supply
// the transaction.
void copyPeriod(Connection& c, const Book& b, int64_t origem, const std::string& periodoOrigem,
                int64_t destino, const std::string& periodoDestino) {
    auto src = periodByCode(c, origem, periodoOrigem);
    auto dst = periodByCode(c, destino, periodoDestino);
    // A period code that cannot be read, or a computation that is missing, ends the copy without a
    // change or an error.
    if (!src || !dst) return;
    // Copying a period onto itself would delete its breakdown in step 3 before reading it. The
    // dates are compared instead of the codes, since "A" and a quarter can cover the same days.
    if (origem == destino && src->inicio == dst->inicio && src->fim == dst->fim) return;

    const std::vector<std::pair<std::string, Value>> params = {
        {"O", origem},  {"OI", src->inicio}, {"OF", src->fim},
        {"D", destino}, {"DI", dst->inicio}, {"DF", dst->fim}};
    // The statements below use different subsets of the six parameters, so each receives only the
    // ones it names.
    auto bindAll = [&](Query& q) {
        for (const auto& [k, v] : params)
            if (q.hasParam(k)) q.bind(k, v);
    };
    // This condition needs the source table under the alias S, while the target one uses bare
    // column names and suits statements on the destination table alone.
    const std::string source =
        " S.ID_APURACAO_CONTABIL = :O AND S.DATA_INICIAL = :OI AND S.DATA_FINAL = :OF";
    const std::string target =
        " ID_APURACAO_CONTABIL = :D AND DATA_INICIAL = :DI AND DATA_FINAL = :DF";

    // 1. Lines of the source missing in the destination period.
    Query missing(c, "SELECT DISTINCT S." + b.lineId + " FROM " + b.table + " S WHERE" + source +
                         " AND NOT EXISTS (SELECT 1 FROM " + b.table + " X WHERE X." + b.lineId +
                         " = S." + b.lineId +
                         " AND X.ID_APURACAO_CONTABIL = :D AND X.DATA_INICIAL = :DI"
                         " AND X.DATA_FINAL = :DF)");
    bindAll(missing);
    // The rows must exist before step 2, which updates but never inserts.
    insertRows(c, b, destino, *dst, column(missing));

    // 2. Values (and histories) of the source lines.
    const std::string sameLine = " FROM " + b.table + " S WHERE" + source + " AND S." + b.lineId +
                                 " = " + b.table + "." + b.lineId;
    // MAX reduces the source to one value, as the subquery must not return several rows if a line
    // appears twice in the source period.
    std::string update = "UPDATE " + b.table + " SET VALOR = (SELECT MAX(S.VALOR)" + sameLine + ")";
    if (b.historico) update += ", HISTORICO = (SELECT MAX(S.HISTORICO)" + sameLine + ")";
    // Without EXISTS, a destination line unknown to the source would have its value overwritten
    // with null.
    update += " WHERE" + target + " AND EXISTS (SELECT 1" + sameLine + ")";
    Query upd(c, update);
    bindAll(upd);
    upd.execute();
    if (!b.children) return;

    // 3. The breakdown of the destination lines the source has is replaced by the source's.
    std::string rows = "SELECT " + b.id + " FROM " + b.table + " WHERE" + target +
                       " AND EXISTS (SELECT 1" + sameLine + ")";
    // The old breakdown goes before the new one is inserted, otherwise the delete would take the
    // copied rows as well.
    deleteChildren(c, b, rows, params);

    // oldId is the source account row, kept to find its links; target is the destination line that
    // will own the copy.
    struct Account {
        Value oldId, target, conta, valor, tipo;
    };
    // Read in full before inserting, because source and destination rows live in the same table.
    std::vector<Account> accounts;
    {
        Query q(
            c,
            "SELECT K." + b.accId + ", T." + b.id + ", K.CODIGO_CONTA_CONTABIL, K.VALOR, K.TIPO" +
                " FROM " + b.accTable + " K JOIN " + b.table + " S ON S." + b.id + " = K." + b.id +
                " JOIN " + b.table + " T ON T." + b.lineId + " = S." + b.lineId +
                " AND T.ID_APURACAO_CONTABIL = :D AND T.DATA_INICIAL = :DI AND T.DATA_FINAL = :DF"
                " WHERE" +
                source + " ORDER BY K." + b.accId);
        bindAll(q);
        for (q.open(); !q.eof(); q.next())
            accounts.push_back({q.field(0), q.field(1), q.field(2), q.field(3), q.field(4)});
    }
    Query insAcc(c, "INSERT INTO " + b.accTable + " (" + b.accId + ", " + b.id +
                        ", CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (:NOVO, :LINHA, :CONTA,"
                        " :VALOR, :TIPO)");
    Query links(c, "SELECT NUMERO_LANCAMENTO FROM " + b.linkTable + " WHERE " + b.accId +
                       " = :CONTA ORDER BY " + b.linkId);
    Query insLink(c, "INSERT INTO " + b.linkTable + " (" + b.linkId + ", " + b.accId +
                         ", NUMERO_LANCAMENTO) VALUES (:NOVO, :CONTA, :NUMERO)");
    for (const auto& a : accounts) {
        // The new id is kept in a variable because the links copied below must point to it.
        int64_t novo = c.nextValue(b.accSequence);
        insAcc.bind("NOVO", novo).bind("LINHA", a.target).bind("CONTA", a.conta);
        insAcc.bind("VALOR", a.valor).bind("TIPO", a.tipo).execute();
        // The query is bound again for each source row. Its numbers are gathered and the query
        // closed before inserting into the same table.
        links.bind("CONTA", a.oldId);
        std::vector<Value> numbers;
        for (links.open(); !links.eof(); links.next()) numbers.push_back(links.field(0));
        links.close();
        for (const auto& n : numbers) {
            insLink.bind("NOVO", c.nextValue(b.linkSequence)).bind("CONTA", novo);
            // The entry number is copied unchanged, so both periods refer to the same accounting
            // entries.
            insLink.bind("NUMERO", n).execute();
        }
    }

    struct Entry {
        Value target, conta, valor, tipo;
    };
    std::vector<Entry> entries;
    {
        Query q(c, "SELECT T." + b.id + ", P." + b.pbAccount + ", P.VALOR, P.TIPO FROM " +
                       b.pbTable + " P JOIN " + b.table + " S ON S." + b.id + " = P." + b.id +
                       " JOIN " + b.table + " T ON T." + b.lineId + " = S." + b.lineId +
                       " AND T.ID_APURACAO_CONTABIL = :D AND T.DATA_INICIAL = :DI"
                       " AND T.DATA_FINAL = :DF WHERE" +
                       source + " ORDER BY P." + b.pbId);
        bindAll(q);
        for (q.open(); !q.eof(); q.next())
            entries.push_back({q.field(0), q.field(1), q.field(2), q.field(3)});
    }
    // Created once for the whole loop, so that its memory of accounts already matched covers all
    // entries of this copy.
    PartBAccounts partB(c, origem, destino, b.tributo);
    Query insPb(c, "INSERT INTO " + b.pbTable + " (" + b.pbId + ", " + b.id + ", " + b.pbAccount +
                       ", VALOR, TIPO) VALUES (:NOVO, :LINHA, :CONTA, :VALOR, :TIPO)");
    for (const auto& e : entries) {
        // This call may insert a Part B account in the destination, so it comes before the entry
        // that refers to it.
        Value conta = partB.map(e.conta);
        insPb.bind("NOVO", c.nextValue(b.pbSequence)).bind("LINHA", e.target);
        insPb.bind("CONTA", conta).bind("VALOR", e.valor).bind("TIPO", e.tipo).execute();
    }
}

// The calendar row covering the date; for a special situation a row of its
// own (SITUACAO_ESPECIAL 1) wins over the regular one.
std::optional<std::string> layoutVersion(Connection& c, const char* escrituracao, const Date& data,
                                         bool especial) {
    // With especial false the list is (0, 0) and only regular rows qualify. With true both kinds
    // do, and the descending order puts the special row first, with the regular one as fallback.
    // Among equals the latest start date wins.
    Query q(c,
            "SELECT VERSAO FROM VERSAO_LEIAUTE_SPED WHERE ESCRITURACAO = :ESCRITURACAO"
            " AND DATA_INICIO <= :DATA AND (DATA_FIM IS NULL OR DATA_FIM >= :DATA)"
            " AND COALESCE(SITUACAO_ESPECIAL, 0) IN (0, :ESPECIAL)"
            " ORDER BY COALESCE(SITUACAO_ESPECIAL, 0) DESC, DATA_INICIO DESC");
    q.bind("ESCRITURACAO", escrituracao).bind("DATA", data).bind("ESPECIAL", especial ? 1 : 0);
    q.open();
    // A date outside the calendar and a row without a version both give no value.
    if (q.eof() || q.field(0).isNull()) return std::nullopt;
    return q.field(0).asString();
}

// Meant for queries whose single value is null when nothing matches, such as MIN over no rows.
bool exists(Connection& c, const std::string& sql,
            const std::vector<std::pair<std::string, Value>>& params) {
    return !c.scalar(sql, params).isNull();
}

}  // namespace

std::optional<std::string> BuscaVersaoECD(Connection& c, const Date& dataInicial) {
    return layoutVersion(c, "ECD", dataInicial, false);
}

std::optional<std::string> BuscaVersaoECF(Connection& c, const Date& dataInicial,
                                          std::optional<int64_t> situacaoEspecial) {
    // No value, zero or a negative number means no special situation; what kind of situation it is
    // makes no difference.
    return layoutVersion(c, "ECF", dataInicial, situacaoEspecial.value_or(0) > 0);
}

void InserePeriodosLalur(Connection& c, int64_t id, int tipo, const Date& data) {
    insertPeriods(c, lalur(), id, tipo, data);
}
void InserePeriodosLacs(Connection& c, int64_t id, int tipo, const Date& data) {
    insertPeriods(c, lacs(), id, tipo, data);
}
void INSERE_PERIODOS_L210(Connection& c, int64_t id, int tipo, const Date& data) {
    insertPeriods(c, l210(), id, tipo, data);
}

// The date is ignored: the rows of all periods of the computation go. The same holds for the two
// functions that follow.
void apagaperiodoslalur(Connection& c, int64_t id, const Date&) {
    deletePeriods(c, lalur(), id);
}
void apagaperiodoslacs(Connection& c, int64_t id, const Date&) {
    deletePeriods(c, lacs(), id);
}
void APAGA_PERIODOS_L210(Connection& c, int64_t id, const Date&) {
    deletePeriods(c, l210(), id);
}

void copiaperiodolalur(Connection& c, int64_t o, const std::string& po, int64_t d,
                       const std::string& pd) {
    detail::atomically(c, [&] { copyPeriod(c, lalur(), o, po, d, pd); });
}
void copiaperiodolacs(Connection& c, int64_t o, const std::string& po, int64_t d,
                      const std::string& pd) {
    detail::atomically(c, [&] { copyPeriod(c, lacs(), o, po, d, pd); });
}
void Copia_Periodos_L210(Connection& c, int64_t o, const std::string& po, int64_t d,
                         const std::string& pd) {
    detail::atomically(c, [&] { copyPeriod(c, l210(), o, po, d, pd); });
}

void geranovoregistro(Connection& c, int64_t anterior, int64_t nova, const Date& ini,
                      const Date& fim) {
    // The new computation must already be stored with a start date; otherwise nothing is copied.
    if (anterior == nova || !ownPeriod(c, nova)) return;
    // A list that already has a company is left as it is, and its account mappings are not
    // completed either.
    if (exists(c,
               "SELECT MIN(ID_ECD_EMPRESA_CONSOLIDADA) FROM ECD_EMPRESA_CONSOLIDADA"
               " WHERE ID_APURACAO_CONTABIL = :ID",
               {{"ID", nova}}))
        return;
    detail::atomically(c, [&] {
        struct Company {
            Value empresa, participacao, percentual;
        };
        // Source and new rows share a table, so the list is read and the query closed before the
        // first insert. The account mappings below are handled the same way.
        std::vector<Company> companies;
        Query q(c,
                "SELECT CODIGO_EMPRESA, PARTICIPACAO, PERCENTUAL_CONSOLIDACAO"
                " FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = :ID"
                " ORDER BY ID_ECD_EMPRESA_CONSOLIDADA");
        q.bind("ID", anterior);
        for (q.open(); !q.eof(); q.next())
            companies.push_back({q.field(0), q.field(1), q.field(2)});
        q.close();
        Query ins(c,
                  "INSERT INTO ECD_EMPRESA_CONSOLIDADA (ID_ECD_EMPRESA_CONSOLIDADA,"
                  " ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PARTICIPACAO,"
                  " PERCENTUAL_CONSOLIDACAO) VALUES (:NOVO, :ID, :EMPRESA, :INI, :FIM, :PART,"
                  " :PERC)");
        for (const auto& e : companies) {
            ins.bind("NOVO", c.nextValue("SQ_ECD_EMPRESA_CONSOLIDADA")).bind("ID", nova);
            // The shares come from the previous computation, but the dates are those of the new
            // period.
            ins.bind("EMPRESA", e.empresa).bind("INI", ini).bind("FIM", fim);
            ins.bind("PART", e.participacao).bind("PERC", e.percentual).execute();
        }

        struct Mapping {
            Value conta, empresa, consolidada;
        };
        std::vector<Mapping> mappings;
        // Skips a mapping when the new computation already joins the same account to the same
        // consolidated account; the company is not part of that test.
        Query m(c,
                "SELECT CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CONTA_CONSOLIDADA"
                " FROM ECD_CONTA_CONSOLIDADA M WHERE ID_APURACAO_CONTABIL = :ID"
                " AND NOT EXISTS (SELECT 1 FROM ECD_CONTA_CONSOLIDADA N"
                "  WHERE N.ID_APURACAO_CONTABIL = :NOVA"
                "  AND N.CODIGO_CONTA_CONTABIL = M.CODIGO_CONTA_CONTABIL"
                "  AND N.CONTA_CONSOLIDADA = M.CONTA_CONSOLIDADA)"
                " ORDER BY ID_ECD_CONTA_CONSOLIDADA");
        m.bind("ID", anterior).bind("NOVA", nova);
        for (m.open(); !m.eof(); m.next()) mappings.push_back({m.field(0), m.field(1), m.field(2)});
        m.close();
        Query insMap(c,
                     "INSERT INTO ECD_CONTA_CONSOLIDADA (ID_ECD_CONTA_CONSOLIDADA,"
                     " ID_APURACAO_CONTABIL, CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA,"
                     " CONTA_CONSOLIDADA) VALUES (:NOVO, :ID, :CONTA, :EMPRESA, :CONSOLIDADA)");
        for (const auto& e : mappings) {
            insMap.bind("NOVO", c.nextValue("SQ_ECD_CONTA_CONSOLIDADA")).bind("ID", nova);
            insMap.bind("CONTA", e.conta).bind("EMPRESA", e.empresa);
            insMap.bind("CONSOLIDADA", e.consolidada).execute();
        }
    });
}

// Builds the list in two stages: what the previous computation had, then active affiliates not yet
// in it. A repeated call adds only affiliates that are new.
void geraempresaconsolidada(Connection& c, int64_t id, int64_t empresa, const Date& ini,
                            const Date& fim) {
    if (!ownPeriod(c, id)) return;
    detail::atomically(c, [&] {
        // Takes the latest earlier computation of the company that has a list, passing over those
        // without one.
        Value anterior = c.scalar(
            "SELECT A.ID_APURACAO_CONTABIL FROM APURACAO_CONTABIL A"
            " WHERE A.CODIGO_EMPRESA = :EMPRESA AND A.ID_APURACAO_CONTABIL <> :ID"
            " AND A.DATA_INICIAL < :INI AND EXISTS (SELECT 1 FROM ECD_EMPRESA_CONSOLIDADA E"
            "  WHERE E.ID_APURACAO_CONTABIL = A.ID_APURACAO_CONTABIL)"
            " ORDER BY A.DATA_INICIAL DESC, A.ID_APURACAO_CONTABIL DESC",
            {{"EMPRESA", empresa}, {"ID", id}, {"INI", ini}});
        // This must come before the affiliates are added: geranovoregistro gives up as soon as the
        // list has a row, and the inherited shares would be lost. The query below then leaves out
        // the companies copied here.
        if (!anterior.isNull()) geranovoregistro(c, anterior.asInt(), id, ini, fim);

        // Affiliates that are head companies themselves (not a branch of another).
        Query q(c,
                "SELECT DISTINCT F.CODIGO_EMPRESA_FILIAL FROM FILIAL F"
                " WHERE F.CODIGO_EMPRESA = :EMPRESA AND F.COLIGADA = 1 AND F.ATIVO = 1"
                " AND F.CODIGO_EMPRESA_FILIAL <> :EMPRESA"
                " AND F.CODIGO_EMPRESA_FILIAL NOT IN (SELECT B.CODIGO_EMPRESA_FILIAL FROM FILIAL B"
                "  WHERE B.CODIGO_EMPRESA <> B.CODIGO_EMPRESA_FILIAL AND B.COLIGADA = 0)"
                " AND NOT EXISTS (SELECT 1 FROM ECD_EMPRESA_CONSOLIDADA E"
                "  WHERE E.ID_APURACAO_CONTABIL = :ID"
                "  AND E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL)"
                " ORDER BY F.CODIGO_EMPRESA_FILIAL");
        q.bind("EMPRESA", empresa).bind("ID", id);
        // Read in full first, as the query tests the table that the loop below fills.
        std::vector<int64_t> affiliates = column(q);
        // Affiliates added here start with share and percentage 0, since no earlier computation
        // supplies them.
        Query ins(c,
                  "INSERT INTO ECD_EMPRESA_CONSOLIDADA (ID_ECD_EMPRESA_CONSOLIDADA,"
                  " ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, PARTICIPACAO,"
                  " PERCENTUAL_CONSOLIDACAO) VALUES (:NOVO, :ID, :EMPRESA, :INI, :FIM, 0, 0)");
        for (int64_t e : affiliates) {
            ins.bind("NOVO", c.nextValue("SQ_ECD_EMPRESA_CONSOLIDADA")).bind("ID", id);
            ins.bind("EMPRESA", e).bind("INI", ini).bind("FIM", fim).execute();
        }
    });
}

}  // namespace hostdb::routines::PkgApuracaoContabil
