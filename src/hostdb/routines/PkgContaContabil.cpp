/*
 * Answers questions about ledger accounts (level, sub-accounts, balances, referential account,
 * item counts) and prepares result-account values for each closing of a period. Values are debits
 * minus credits, so a credit balance is negative. The two balance functions differ only in the
 * exclusive upper date they hand to a shared query. SALDO_CONTA_DRE is the one routine that
 * writes: it replaces rows of CLAUSULA_IN, told apart by a scratch key and the closing date, and
 * opens no transaction of its own.
 */
#include "hostdb/routines/PkgContaContabil.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"
#include "hostdb/routines/RoutineSupport.h"

namespace hostdb::routines::PkgContaContabil {
namespace {

// Condition on a branch column for a branch key; fixed texts, the key itself
// is bound as :FILIAL.
std::string branchFilter(const std::string& column, std::optional<int64_t> chave) {
    // The key is one above the branch number: no key adds no condition, 1 selects rows whose
    // branch is null or 0, and 5 selects branch 4. Keys below 1 have no meaning here and must be
    // handled by the caller.
    if (!chave) return {};
    if (*chave == 1) return " AND COALESCE(" + column + ", 0) = 0";
    return " AND " + column + " = :FILIAL";
}

// Sums one account strictly before `limite`, without its sub-accounts. A cost object is filtered
// on the entry items, so that case adds up items; otherwise the dated totals of SALDO_CONTA are
// enough. No matching rows gives 0.
double balanceBefore(Connection& c, int64_t conta, const Date& limite, std::optional<int64_t> chave,
                     std::optional<int64_t> objetoCusto) {
    if (chave && *chave < 1) return 0;
    std::string sql;
    if (objetoCusto) {
        sql =
            "SELECT COALESCE(SUM(CASE WHEN I.TIPO = 'C' THEN -I.VALOR ELSE I.VALOR END), 0)"
            " FROM ITEM_LANCAMENTO_CONTABIL I"
            " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
            " WHERE I.CODIGO_CONTA_CONTABIL = :CONTA AND I.CODIGO_OBJETO_CUSTO = :OBJETO"
            " AND L.DATA < :LIMITE" +
            branchFilter("I.ID_FILIAL", chave);
    } else {
        sql =
            "SELECT COALESCE(SUM(COALESCE(TOTAL_DEBITO, 0) - COALESCE(TOTAL_CREDITO, 0)), 0)"
            " FROM SALDO_CONTA WHERE CODIGO_CONTA_CONTABIL = :CONTA AND DATA < :LIMITE" +
            branchFilter("ID_FILIAL", chave);
    }
    Query q(c, sql);
    q.bind("CONTA", conta).bind("LIMITE", limite);
    // OBJETO and FILIAL are bound under the same conditions that put their placeholders into the
    // text, so both places must change together.
    if (objetoCusto) q.bind("OBJETO", *objetoCusto);
    if (chave && *chave > 1) q.bind("FILIAL", *chave - 1);
    q.open();
    return detail::cents(q.eof() ? 0 : q.field(0).asDouble());
}

// Signed value per result account of the company just before the closing of
// `dia` (the account alone): dated totals before the day plus the day's items
// of entries other than closing entries. The sub-accounts are added up in
// memory by classification prefix (a prefix join in SQL pairs every result
// account with every other).
const char* kDreMovement =
    "SELECT X.CODIGO_CONTA_CONTABIL, SUM(X.VALOR) FROM ("
    " SELECT S.CODIGO_CONTA_CONTABIL,"
    "  COALESCE(S.TOTAL_DEBITO, 0) - COALESCE(S.TOTAL_CREDITO, 0) VALOR"
    " FROM SALDO_CONTA S"
    " JOIN CONTA_CONTABIL A ON A.CODIGO_CONTA_CONTABIL = S.CODIGO_CONTA_CONTABIL"
    " WHERE A.CODIGO_EMPRESA = :EMPRESA AND A.GRUPO_CONTAS = 4 AND S.DATA < :DIA"
    " UNION ALL"
    " SELECT I.CODIGO_CONTA_CONTABIL, CASE WHEN I.TIPO = 'C' THEN -I.VALOR ELSE I.VALOR END"
    " FROM ITEM_LANCAMENTO_CONTABIL I"
    " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
    " JOIN CONTA_CONTABIL A ON A.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
    " WHERE L.CODIGO_EMPRESA = :EMPRESA AND L.DATA >= :DIA AND L.DATA < :DIA_SEGUINTE"
    "  AND A.CODIGO_EMPRESA = :EMPRESA AND A.GRUPO_CONTAS = 4 AND COALESCE(L.ORIGEM, 0) <> 9"
    ") X GROUP BY X.CODIGO_CONTA_CONTABIL";

// The company's result accounts, by classification as stored (byte order:
// the sub-accounts of an account follow it).
const char* kDreAccounts =
    "SELECT CODIGO_CONTA_CONTABIL, CLASSIFICACAO FROM CONTA_CONTABIL"
    " WHERE CODIGO_EMPRESA = :EMPRESA AND GRUPO_CONTAS = 4";

// Rows of CLAUSULA_IN written a batch per statement: one round trip per
// batch on a server.
class ScratchRows {
  public:
    // Each row takes four parameters, so a full statement binds 400; a larger batch has to stay
    // within the database's parameter limit.
    static constexpr size_t kBatch = 100;
    explicit ScratchRows(Connection& c) : c_(c), full_(c, sql(kBatch)) {}
    // Writes only once kBatch rows are waiting, and no destructor writes the rest: whoever adds
    // rows must call flush() at the end.
    void add(int chave, double numero, const Date& data, const Value& caracter) {
        rows_.push_back({chave, numero, data, caracter});
        if (rows_.size() == kBatch) flush();
    }
    void flush() {
        // Reached with nothing waiting when the row count is an exact multiple of kBatch; a VALUES
        // list without rows would not be valid SQL.
        if (rows_.empty()) return;
        Query partial(c_);
        Query& q = rows_.size() == kBatch ? full_ : partial;
        // The number of placeholders must equal the number of rows, so a short last batch gets its
        // own text while full batches reuse full_.
        if (&q == &partial) partial.setSql(sql(rows_.size()));
        for (size_t i = 0; i < rows_.size(); ++i) {
            const std::string n = std::to_string(i);
            q.bind("K" + n, rows_[i].chave)
                .bind("N" + n, rows_[i].numero)
                .bind("D" + n, rows_[i].data)
                .bind("C" + n, rows_[i].caracter);
        }
        q.execute();
        rows_.clear();
    }

  private:
    // For n = 2 the list is "(:K0, :N0, :D0, :C0), (:K1, :N1, :D1, :C1)"; flush() binds by these
    // same numbered names.
    static std::string sql(size_t n) {
        std::string s = "INSERT INTO CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) VALUES ";
        for (size_t i = 0; i < n; ++i) {
            const std::string k = std::to_string(i);
            s += (i ? ", (:K" : "(:K") + k + ", :N" + k + ", :D" + k + ", :C" + k + ")";
        }
        return s;
    }
    struct Row {
        int chave;
        double numero;
        Date data;
        Value caracter;
    };
    Connection& c_;
    Query full_;
    std::vector<Row> rows_;
};

// Stands in for the opening values when a closing has no predecessor: one row of 0 for each result
// account of the company.
const char* kDreZero =
    "INSERT INTO CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER)"
    " SELECT :CHAVE, 0, :MARCA, C.CLASSIFICACAO FROM CONTA_CONTABIL C"
    " WHERE C.CODIGO_EMPRESA = :EMPRESA AND C.GRUPO_CONTAS = 4";

// Closing dates of the company (not cancelled) in [desde, ate).
const char* kClosings =
    "SELECT DISTINCT E.DATA_BASE FROM ENCERRAMENTO_EXERCICIO E"
    " JOIN CONFIGURACAO_EXERCICIO C ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
    " WHERE C.CODIGO_EMPRESA = :EMPRESA AND E.DATA_CANCELAMENTO IS NULL"
    " AND E.DATA_BASE >= :DESDE AND E.DATA_BASE < :ATE ORDER BY E.DATA_BASE";

// MAX without a match still returns one row, holding null, so the caller has to test the value and
// not just the end of the rows.
const char* kPreviousClosing =
    "SELECT MAX(E.DATA_BASE) FROM ENCERRAMENTO_EXERCICIO E"
    " JOIN CONFIGURACAO_EXERCICIO C ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
    " WHERE C.CODIGO_EMPRESA = :EMPRESA AND E.DATA_CANCELAMENTO IS NULL AND E.DATA_BASE < :DIA";

}  // namespace

// Counts the dot-separated parts that hold something other than blanks: "1.1.02" gives 3, "1..2"
// gives 2, and a text of only dots and blanks gives nullopt.
std::optional<int> NIVEL(std::string_view classificacao) {
    int parts = 0;
    bool inPart = false;
    for (char c : classificacao) {
        if (c == '.') {
            inPart = false;
        } else if (c != ' ' && c != '\t' && !inPart) {
            inPart = true;
            ++parts;
        }
    }
    if (parts == 0) return std::nullopt;
    return parts;
}

// A child is another account of the same company that either names this one as parent or extends
// its classification after a dot. The added dot keeps "1.10" from counting as a child of "1.1". An
// unknown account gives 0.
int POSSUI_FILHOS(Connection& c, int64_t conta) {
    Value v = c.scalar(
        "SELECT COUNT(*) FROM CONTA_CONTABIL P JOIN CONTA_CONTABIL F"
        " ON F.CODIGO_EMPRESA = P.CODIGO_EMPRESA"
        " AND F.CODIGO_CONTA_CONTABIL <> P.CODIGO_CONTA_CONTABIL"
        " AND (F.SEQUENCIAL_PAI = P.CODIGO_CONTA_CONTABIL"
        "  OR SUBSTR(F.CLASSIFICACAO, 1, LENGTH(P.CLASSIFICACAO) + 1) = P.CLASSIFICACAO || '.')"
        " WHERE P.CODIGO_CONTA_CONTABIL = :CONTA",
        {{"CONTA", conta}});
    return v.asInt() > 0 ? 1 : 0;
}

// Excludes the movement of `data` itself, because the shared limit is exclusive.
double SALDO_ANTERIOR(Connection& c, int64_t conta, const Date& data,
                      std::optional<int64_t> chaveFilial, std::optional<int64_t> objetoCusto) {
    return balanceBefore(c, conta, data, chaveFilial, objetoCusto);
}

// Includes the whole of `data` by asking for the balance before the next day: for 31 December the
// limit is 1 January.
double SALDO_ATUAL(Connection& c, int64_t conta, const Date& data,
                   std::optional<int64_t> chaveFilial, std::optional<int64_t> objetoCusto) {
    return balanceBefore(c, conta, data.addDays(1), chaveFilial, objetoCusto);
}

std::optional<int64_t> PLANO_CONTABIL_REFERENCIAL(Connection& c, int64_t conta, const Date& data) {
    // A mapping holds from its ANO_INICIO to its ANO_FIM (open ends allowed).
    // Among those in force, one whose referential account is valid at the
    // date wins, then the one that ends first. An account without any mapping
    // row falls back on the referential account kept on the account itself.
    Query q(c,
            "SELECT M.ID_PLANO_CONTAS_REFERENCIAL FROM CONTA_CONTABIL_REFERENCIAL M"
            " LEFT JOIN PLANO_CONTAS_REFERENCIAL P"
            "  ON P.ID_PLANO_CONTAS_REFERENCIAL = M.ID_PLANO_CONTAS_REFERENCIAL"
            " WHERE M.CODIGO_CONTA_CONTABIL = :CONTA"
            " AND (M.ANO_INICIO IS NULL OR M.ANO_INICIO <= :ANO)"
            " AND (M.ANO_FIM IS NULL OR M.ANO_FIM >= :ANO)"
            " ORDER BY CASE WHEN P.DATA_INICIO_VALIDADE <= :DATA AND (P.DATA_FIM_VALIDADE IS NULL"
            "  OR P.DATA_FIM_VALIDADE >= :DATA) THEN 0 ELSE 1 END,"
            " CASE WHEN M.ANO_FIM IS NULL THEN 1 ELSE 0 END, M.ANO_FIM,"
            " M.ID_PLANO_CONTAS_REFERENCIAL");
    q.bind("CONTA", conta).bind("ANO", data.year()).bind("DATA", data);
    q.open();
    // The ordering puts the preferred mapping first, so one row is enough. With two equally valid
    // mappings, one ending in 2023 and one open-ended, the 2023 one is taken.
    if (!q.eof() && !q.field(0).isNull()) return q.field(0).asInt();
    q.close();
    // NOT EXISTS looks at mappings of any year: an account whose mappings are all out of force
    // gets nullopt, not its own referential account.
    Value own = c.scalar(
        "SELECT A.ID_PLANO_CONTAS_REFERENCIAL FROM CONTA_CONTABIL A"
        " WHERE A.CODIGO_CONTA_CONTABIL = :CONTA AND NOT EXISTS (SELECT 1"
        "  FROM CONTA_CONTABIL_REFERENCIAL M WHERE M.CODIGO_CONTA_CONTABIL = :CONTA)",
        {{"CONTA", conta}});
    if (own.isNull()) return std::nullopt;
    return own.asInt();
}

// For each closing in the range, both ends included, writes two sets of rows marked with that
// closing's date: values just before it and values just before the preceding closing.
void SALDO_CONTA_DRE(Connection& c, const Date& inicio, const Date& fim, int64_t empresa) {
    std::vector<Date> closings;
    {
        Query q(c, kClosings);
        q.bind("EMPRESA", empresa).bind("DESDE", inicio).bind("ATE", fim.addDays(1));
        for (q.open(); !q.eof(); q.next())
            if (!q.field(0).isNull()) closings.push_back(q.field(0).asDate());
    }
    // Leaves before the delete, so rows already in CLAUSULA_IN stay when the range has no closing.
    if (closings.empty()) return;
    struct ResultAccount {
        int64_t id;
        std::optional<std::string> cls;  // as stored
    };
    std::vector<ResultAccount> accounts;
    {
        Query q(c, kDreAccounts);
        q.bind("EMPRESA", empresa);
        for (q.open(); !q.eof(); q.next())
            accounts.push_back({q.field(0).asInt(), q.field(1).isNull()
                                                        ? std::nullopt
                                                        : std::optional(q.field(1).asString())});
    }
    // Sorts indexes in memory by bytes, independent of any database collation; the prefix search
    // below needs exactly this order. Accounts without a classification sort first.
    std::vector<size_t> order(accounts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return accounts[a].cls.value_or("") < accounts[b].cls.value_or("");
    });

    // The two keys are bound once for all closings; the loop changes only MARCA.
    Query clear(c, "DELETE FROM CLAUSULA_IN WHERE CHAVE IN (:FINAL, :INICIAL) AND DATA = :MARCA");
    clear.bind("FINAL", scratch::kDreFinal).bind("INICIAL", scratch::kDreInitial);
    Query movement(c, kDreMovement);
    ScratchRows insert(c);
    Query zeros(c, kDreZero);
    Query previous(c, kPreviousClosing);
    // `dia` is the closing at which values are measured, `marca` the date stored with the rows.
    // They differ for the initial set: with closings at the end of 2022 and 2023, the initial rows
    // of 2023 are measured at 2022 and marked 2023.
    auto write = [&](int chave, const Date& dia, const Date& marca) {
        std::unordered_map<int64_t, long double> own;
        movement.bind("EMPRESA", empresa).bind("DIA", dia).bind("DIA_SEGUINTE", dia.addDays(1));
        for (movement.open(); !movement.eof(); movement.next())
            own[movement.field(0).asInt()] += movement.field(1).asDouble();
        movement.close();
        for (size_t k = 0; k < order.size(); ++k) {
            const ResultAccount& a = accounts[order[k]];
            long double sum = 0;
            if (a.cls) {
                // The account and every account whose classification begins
                // with its own: one run in byte order, from the first equal one.
                auto first = std::lower_bound(order.begin(), order.end(), *a.cls,
                                              [&](size_t i, const std::string& v) {
                                                  return accounts[i].cls.value_or("") < v;
                                              });
                // With 0 on "3", 100 on "3.1" and -40 on "3.2", the row for "3" gets 60, while
                // "3.1" and "3.2" keep their own values. Accounts without movement are absent from
                // `own` and add nothing.
                for (auto j = first; j != order.end(); ++j) {
                    const auto& f = accounts[*j].cls;
                    if (!f) continue;
                    if (f->compare(0, a.cls->size(), *a.cls) != 0) break;
                    auto it = own.find(accounts[*j].id);
                    if (it != own.end()) sum += it->second;
                }
            }
            // Every result account gets a row, even at 0; one without a classification gets 0 and
            // a null CARACTER. Rounding waits until the sum is complete.
            insert.add(chave, detail::cents(static_cast<double>(sum)), marca,
                       a.cls ? Value(*a.cls) : Value());
        }
        // Sends the remainder: 250 accounts make two full batches and one of 50.
        insert.flush();
    };
    for (const Date& d : closings) {
        // Clearing this closing's rows first lets the routine run again without doubling them.
        clear.bind("MARCA", d).execute();
        write(scratch::kDreFinal, d, d);
        // Searches all closings not cancelled, so the preceding one may lie before `inicio`.
        previous.bind("EMPRESA", empresa).bind("DIA", d).open();
        Value before = previous.eof() ? Value() : previous.field(0);
        previous.close();
        if (before.isNull()) {
            zeros.bind("CHAVE", scratch::kDreInitial)
                .bind("MARCA", d)
                .bind("EMPRESA", empresa)
                .execute();
        } else {
            write(scratch::kDreInitial, before.asDate(), d);
        }
    }
}

// Counts entry items, not amounts, of the account and those whose classification begins with its
// own, from `inicio` through the whole of `fim`. Entries of origin 9 are left out; a null origin
// counts as 0 and stays in.
double QUANTIDADE_METRICA_DRE(Connection& c, const Date& inicio, const Date& fim, int64_t conta) {
    Value v = c.scalar(
        "SELECT COUNT(*) FROM CONTA_CONTABIL C"
        " JOIN CONTA_CONTABIL F ON F.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
        "  AND SUBSTR(F.CLASSIFICACAO, 1, LENGTH(C.CLASSIFICACAO)) = C.CLASSIFICACAO"
        " JOIN ITEM_LANCAMENTO_CONTABIL I ON I.CODIGO_CONTA_CONTABIL = F.CODIGO_CONTA_CONTABIL"
        " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
        " WHERE C.CODIGO_CONTA_CONTABIL = :CONTA AND L.DATA >= :INICIO AND L.DATA < :FIM"
        " AND COALESCE(L.ORIGEM, 0) <> 9",
        {{"CONTA", conta}, {"INICIO", inicio}, {"FIM", fim.addDays(1)}});
    return v.asDouble();
}

}  // namespace hostdb::routines::PkgContaContabil
