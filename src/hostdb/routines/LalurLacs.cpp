/*
 * Computes the values of two parallel books whose tables differ in name only, so each rule is
 * written once and takes the names from tabelas(). Values build up in levels: linked entries value
 * an account row, account rows and Part B entries value a line, and the lines of a period together
 * with the book movements give its automatic lines. Each level reads what the one below has stored
 * and none triggers the next. After a change, callers therefore run them in that order: links,
 * AtualizaValorConta, the line's own value, then the totals.
 */
#include "hostdb/routines/LalurLacs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "hostdb/Query.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/RoutineSupport.h"

namespace hostdb::routines::LalurLacs {

namespace {

// Amounts are kept in whole cents while computing, so no binary noise
// reaches a stored value.
int64_t centavos(const Value& v) {
    // Null counts as zero. Rounding is needed because 1.15 * 100 is 114.99999999999999 as a double
    // and must still become 115.
    return v.isNull() ? 0 : std::llround(v.asDouble() * 100.0);
}
Value valor(int64_t cents) {
    return Value(static_cast<double>(cents) / 100.0);
}

// The texts fill Tabelas by position, so their order must follow its fields. The Part B account
// column is spelled out because the two books do not name it by the same pattern.
const Tabelas kLalur{"APURACAO_LALUR",
                     "TIPO_LANCAMENTO_LALUR",
                     "APURACAO_LALUR_CONTAS",
                     "APURACAO_LALUR_LANCAMENTOS",
                     "APURACAO_LALUR_LANC_PARTEB",
                     "ID_APURACAO_LALUR_C_PARTEB"};
const Tabelas kLacs{"APURACAO_LACS",
                    "TIPO_LANCAMENTO_LACS",
                    "APURACAO_LACS_CONTAS",
                    "APURACAO_LACS_LANCAMENTOS",
                    "APURACAO_LACS_LANC_PARTEB",
                    "ID_APURACAO_LACS_CONTAS_PARTEB"};

// The company's branch selection: the head office (no branch) and the
// standard active branches of the company, or of the affiliate it is.
const char* const kSelecaoFiliais =
    " AND (COALESCE(I.ID_FILIAL, 0) = 0 OR I.ID_FILIAL IN (SELECT F.ID_FILIAL FROM FILIAL F"
    " WHERE F.PADRAO = 1 AND F.ATIVO = 1 AND ((F.CODIGO_EMPRESA = :EMPRESA AND F.COLIGADA = 0)"
    " OR (F.CODIGO_EMPRESA_FILIAL = :EMPRESA AND F.COLIGADA = 1))))";

// Items of one active account of the company, closing entries left out.
std::string itensDaConta() {
    // The text starts at FROM and ends inside the WHERE clause, so callers put their own SELECT
    // list before it and add further " AND ..." conditions or a GROUP BY after it. They must bind
    // CONTA and EMPRESA; the branch selection uses EMPRESA again.
    return std::string(
               " FROM ITEM_LANCAMENTO_CONTABIL I"
               " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
               " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
               " WHERE I.CODIGO_CONTA_CONTABIL = :CONTA AND C.CODIGO_EMPRESA = :EMPRESA"
               " AND C.ATIVA = 1 AND L.ORIGEM <> 9") +
           kSelecaoFiliais;
}

// Debit minus credit of a query giving (TIPO, SUM(VALOR)) rows.
int64_t saldoPorTipo(Query& q) {
    // Only "C" subtracts; another letter counts as debit. Rows D 150.00 and C 200.00 give -5000
    // cents, and a query without rows gives 0.
    int64_t total = 0;
    for (q.open(); !q.eof(); q.next()) {
        int64_t v = centavos(q.field(1));
        total += q.field(0).asString() == "C" ? -v : v;
    }
    return total;
}

// Splits a signed amount into size and letter: -5000 becomes 50.00 "C". Zero comes out as "D".
Movimento movimento(int64_t cents) {
    Movimento m;
    m.valor = static_cast<double>(std::llabs(cents)) / 100.0;
    m.sigla = cents < 0 ? "C" : "D";
    return m;
}

// Shared body of the M312 and M362 routines. It only adds links; the account row keeps its VALOR
// and TIPO until AtualizaValorConta is called.
int64_t insereLancamentos(Connection& c, Livro livro, int64_t empresa, int64_t conta,
                          const Date& ini, const Date& fim, int64_t idConta) {
    const Tabelas& t = tabelas(livro);
    // The ids are collected before the first insert, because the query tests the very table that
    // the inserts fill.
    std::vector<int64_t> lancamentos;
    {
        // DISTINCT is needed since an entry may hold several items on the same account, and it
        // must be linked once. NOT EXISTS makes a second run over the same period add nothing.
        Query q(c, "SELECT DISTINCT L.ID_LANCAMENTO_CONTABIL" + itensDaConta() +
                       " AND L.DATA >= :INI AND L.DATA <= :FIM AND NOT EXISTS (SELECT 1 FROM " +
                       t.lancamentos + " X WHERE X.ID_" + t.contas +
                       " = :ID AND X.NUMERO_LANCAMENTO = L.ID_LANCAMENTO_CONTABIL)"
                       " ORDER BY L.ID_LANCAMENTO_CONTABIL");
        q.bind("CONTA", conta).bind("EMPRESA", empresa).bind("INI", ini).bind("FIM", fim);
        q.bind("ID", idConta);
        for (q.open(); !q.eof(); q.next()) lancamentos.push_back(q.field(0).asInt());
    }
    if (lancamentos.empty()) return 0;
    // The links are added together or not at all, so the count returned below matches what was
    // stored.
    detail::atomically(c, [&] {
        Query ins(c, "INSERT INTO " + t.lancamentos + " (ID_" + t.lancamentos + ", ID_" + t.contas +
                         ", NUMERO_LANCAMENTO) VALUES (:ID, :CONTA, :LANC)");
        for (int64_t l : lancamentos) {
            // The sequence name is built from the table name, so a table used here needs a
            // sequence called "SQ_" plus its own name.
            ins.bind("ID", c.nextValue("SQ_" + t.lancamentos))
                .bind("CONTA", idConta)
                .bind("LANC", l);
            ins.execute();
        }
    });
    return static_cast<int64_t>(lancamentos.size());
}

// Adds up the account rows and the Part B rows of one line in signed cents and stores the total.
// The account rows must already hold their current VALOR and TIPO, as they are not valued again
// here.
double atualizaValorLinha(Connection& c, Livro livro, int64_t idLinha) {
    const Tabelas& t = tabelas(livro);
    Query linha(c, "SELECT T.TIPO_LANCAMENTO FROM " + t.linha + " A JOIN " + t.tipo +
                       " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo + " WHERE A.ID_" + t.linha +
                       " = :ID");
    linha.bind("ID", idLinha).open();
    if (linha.eof()) return 0;
    // A LACS line without a kind counts as an exclusion.
    const std::string tipo = linha.field(0).asString();
    // The line's sign is applied to each detail row, so both loops below add into one total that
    // needs no later correction.
    const int sinal = tipo == "A" || tipo == "L" ? 1 : -1;
    linha.close();

    bool temDetalhe = false;
    int64_t total = 0;
    // The LEFT JOIN keeps a row whose account is no longer in CONTA_CONTABIL; an inner join would
    // silently drop its value from the line.
    Query contas(c, "SELECT K.VALOR, K.TIPO, C.GRUPO_CONTAS FROM " + t.contas +
                        " K LEFT JOIN CONTA_CONTABIL C"
                        " ON C.CODIGO_CONTA_CONTABIL = K.CODIGO_CONTA_CONTABIL"
                        " WHERE K.ID_" +
                        t.linha + " = :ID");
    contas.bind("ID", idLinha);
    for (contas.open(); !contas.eof(); contas.next()) {
        temDetalhe = true;
        int64_t v = centavos(contas.field(0));
        if (contas.field(1).asString() == "C") v = -v;
        // Result accounts count as booked; any other account the other way round.
        if (contas.field(2).asInt() != 4) v = -v;
        // On an 'A' line, a credit of 100.00 adds -100.00 for a group 4 account and +100.00 for an
        // account of another group. On an exclusion line both signs turn round.
        total += v * sinal;
    }
    Query parteB(c,
                 "SELECT P.VALOR, P.TIPO FROM " + t.parteB + " P WHERE P.ID_" + t.linha + " = :ID");
    parteB.bind("ID", idLinha);
    for (parteB.open(); !parteB.eof(); parteB.next()) {
        temDetalhe = true;
        // Part B entries have no account group to look at, so only their own letter and the line's
        // sign decide.
        int64_t v = centavos(parteB.field(0));
        if (parteB.field(1).asString() == "C") v = -v;
        total += v * sinal;
    }
    // The flag decides, not the total: details that cancel out are stored as 0, while a line
    // without details returns before the UPDATE and keeps its value.
    if (!temDetalhe) return 0;
    c.execute("UPDATE " + t.linha + " SET VALOR = :V WHERE ID_" + t.linha + " = :ID",
              {{"V", valor(total)}, {"ID", idLinha}});
    return static_cast<double>(total) / 100.0;
}

// ---------------------------------------------------------------- automatic lines

// The lines of one period by their number; the value of a number is the
// sum of its rows (one row per line in a period, as the periods are made).
struct Linhas {
    // Both maps share the same keys, filled together by leLinhas. Keys are doubles because line
    // numbers can have decimals, such as 181.01.
    std::map<double, std::vector<int64_t>> ids;
    std::map<double, int64_t> valores;

    // A number absent from the period reads as 0, so the formulas need no test for missing lines.
    int64_t operator()(double numero) const {
        auto it = valores.find(numero);
        return it == valores.end() ? 0 : it->second;
    }
    // Both ends are included. An upper end such as 92.99 takes in decimal lines after 92 and still
    // leaves out 93, which is the total being computed.
    int64_t soma(double de, double ate) const {
        int64_t s = 0;
        for (auto it = valores.lower_bound(de); it != valores.end() && it->first <= ate; ++it)
            s += it->second;
        return s;
    }
};

// Reads the stored lines of exactly this period; both dates must match. The result is a working
// copy that atualizaTotalizadores keeps up to date as it writes.
Linhas leLinhas(Connection& c, const Tabelas& t, int64_t idApuracao, const Date& ini,
                const Date& fim) {
    Linhas l;
    Query q(c, "SELECT A.ID_" + t.linha + ", T.CODIGO_LANCAMENTO, A.VALOR FROM " + t.linha +
                   " A JOIN " + t.tipo + " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo +
                   " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :INI"
                   " AND A.DATA_FINAL = :FIM");
    q.bind("ID", idApuracao).bind("INI", ini).bind("FIM", fim);
    for (q.open(); !q.eof(); q.next()) {
        // With one decimal sign, "181.01" and "181,01" fall under the same key.
        std::string codigo = q.field(1).asString();
        for (char& ch : codigo)
            if (ch == '.') ch = ',';
        auto numero = SAFE_TO_NUMBER(codigo);
        // A code that is not a number gets no key, so it enters no sum and is not written by the
        // automatic lines.
        if (!numero) continue;
        l.ids[*numero].push_back(q.field(0).asInt());
        l.valores[*numero] += centavos(q.field(2));
    }
    return l;
}

// Book movements M(c) of the referential codes a book asks for, with three
// queries for the whole period: the result accounts' (group 4) daily totals,
// which hold every item, less the period's closing entries (ORIGEM 9) on
// them; and the accounts' referential codes valid in the period. A code
// moves only when an active account sharing its first character with a
// closed result account is mapped to it.
std::map<std::string, int64_t> movimentosReferenciais(Connection& c, int64_t empresa,
                                                      const Date& ini, const Date& fim,
                                                      const std::vector<std::string>& codigos) {
    // Debit minus credit in cents by account, so a net credit is negative. The first query fills
    // it and the second takes the closing entries out.
    std::map<int64_t, int64_t> porConta;
    {
        Query q(c,
                "SELECT S.CODIGO_CONTA_CONTABIL, SUM(S.TOTAL_DEBITO), SUM(S.TOTAL_CREDITO)"
                " FROM CONTA_CONTABIL C JOIN SALDO_CONTA S"
                "  ON S.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
                "  AND S.DATA >= :INI AND S.DATA <= :FIM"
                " WHERE C.CODIGO_EMPRESA = :EMPRESA AND C.GRUPO_CONTAS = 4"
                " GROUP BY S.CODIGO_CONTA_CONTABIL");
        q.bind("EMPRESA", empresa).bind("INI", ini).bind("FIM", fim);
        for (q.open(); !q.eof(); q.next())
            porConta[q.field(0).asInt()] += centavos(q.field(1)) - centavos(q.field(2));
    }
    std::set<std::string> iniciaisEncerradas;
    {
        Query q(
            c,
            "SELECT I.CODIGO_CONTA_CONTABIL, C.ATIVA, SUBSTR(C.CLASSIFICACAO, 1, 1), I.TIPO,"
            " SUM(I.VALOR) FROM LANCAMENTO_CONTABIL L"
            " JOIN ITEM_LANCAMENTO_CONTABIL I"
            "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
            " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
            " WHERE L.CODIGO_EMPRESA = :EMPRESA AND L.DATA >= :INI AND L.DATA <= :FIM"
            " AND L.ORIGEM = 9 AND C.GRUPO_CONTAS = 4"
            " GROUP BY I.CODIGO_CONTA_CONTABIL, C.ATIVA, SUBSTR(C.CLASSIFICACAO, 1, 1), I.TIPO");
        q.bind("EMPRESA", empresa).bind("INI", ini).bind("FIM", fim);
        for (q.open(); !q.eof(); q.next()) {
            const int64_t v = centavos(q.field(4));
            // Closing entries bring a result account back to zero and would hide its movement.
            // With debits of 1000.00 and a closing credit of 1000.00 the daily totals net to 0;
            // taking away -1000.00 restores 1000.00.
            porConta[q.field(0).asInt()] -= q.field(3).asString() == "C" ? -v : v;
            // Closings of inactive accounts are still taken out above, but only active accounts
            // supply a first character for the test on the mappings.
            if (q.field(1).asInt() == 1) iniciaisEncerradas.insert(q.field(2).asString());
        }
    }
    std::map<std::string, int64_t> m;
    // Each code asked for gets an entry, so callers find a zero rather than a missing key. Without
    // a closing on an active result account, all of them stay zero.
    for (const auto& codigo : codigos) m[codigo] = 0;
    if (iniciaisEncerradas.empty()) return m;

    // A mapping counts in the years it holds and with a referential account
    // valid over the whole period.
    std::map<std::string, std::set<int64_t>> contasDoCodigo;
    // Holds the codes allowed to move. Codes left out keep their zero even when their accounts
    // have movement.
    std::set<std::string> codigosComEncerramento;
    Query q(
        c,
        "SELECT C.CODIGO_CONTA_CONTABIL, C.GRUPO_CONTAS, C.ATIVA,"
        " SUBSTR(C.CLASSIFICACAO, 1, 1), P.CODIGO"
        " FROM CONTA_CONTABIL C"
        " JOIN CONTA_CONTABIL_REFERENCIAL R ON R.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL"
        " JOIN PLANO_CONTAS_REFERENCIAL P"
        "  ON P.ID_PLANO_CONTAS_REFERENCIAL = R.ID_PLANO_CONTAS_REFERENCIAL"
        " WHERE C.CODIGO_EMPRESA = :EMPRESA"
        " AND (R.ANO_INICIO IS NULL OR R.ANO_INICIO <= :ANO)"
        " AND (R.ANO_FIM IS NULL OR R.ANO_FIM >= :ANO)"
        " AND (P.DATA_INICIO_VALIDADE IS NULL OR P.DATA_INICIO_VALIDADE <= :INI)"
        " AND (P.DATA_FIM_VALIDADE IS NULL OR P.DATA_FIM_VALIDADE >= :FIM)");
    // The mapping years are compared with the start year of the period only.
    q.bind("EMPRESA", empresa).bind("ANO", ini.year()).bind("INI", ini).bind("FIM", fim);
    for (q.open(); !q.eof(); q.next()) {
        const std::string ref = q.field(4).asString();
        for (const auto& codigo : codigos) {
            if (ref.compare(0, codigo.size(), codigo) != 0) continue;
            // The two tests are independent. Group 4 accounts supply the amounts, while an active
            // account of whatever group can release the code.
            if (q.field(1).asInt() == 4) contasDoCodigo[codigo].insert(q.field(0).asInt());
            if (q.field(2).asInt() == 1 && iniciaisEncerradas.count(q.field(3).asString()))
                codigosComEncerramento.insert(codigo);
        }
    }
    // The accounts are held in a set, so one mapped several times under the same code is added
    // once. An account without movement has no entry in porConta and is passed over.
    for (const auto& codigo : codigosComEncerramento)
        for (int64_t conta : contasDoCodigo[codigo]) {
            auto it = porConta.find(conta);
            if (it != porConta.end()) m[codigo] += it->second;
        }
    return m;
}

// Computes the automatic lines of a period in dependency order. The rules read L, not the
// database, so a line must be placed after the ones it uses unless the earlier value is intended.
void atualizaTotalizadores(Connection& c, Livro livro, int64_t empresa, const Date& ini,
                           const Date& fim, int64_t idApuracao) {
    const Tabelas& t = tabelas(livro);
    const bool lalur = livro == Livro::Lalur;
    // Each M[...] key used by the rules below must be listed here; a key left out would silently
    // read as zero.
    const std::vector<std::string> codigos =
        lalur ? std::vector<std::string>{"3.01", "3.02.01.01.01.01", "3.11", "3.12.01.01.01.01"}
              : std::vector<std::string>{"3.01", "3.11"};
    detail::atomically(c, [&] {
        std::map<std::string, int64_t> M = movimentosReferenciais(c, empresa, ini, fim, codigos);
        Linhas L = leLinhas(c, t, idApuracao, ini, fim);
        Query grava(c, "UPDATE " + t.linha + " SET VALOR = :V WHERE ID_" + t.linha + " = :ID");
        // Each line is written as soon as it is known, so the lines after it
        // see its new value; 170 and 171 see the 343 and 344 of the run before.
        auto linha = [&](double numero, const std::function<int64_t()>& regra) {
            // A missing line is not created and its rule is not run, so later formulas read it as
            // 0.
            auto it = L.ids.find(numero);
            if (it == L.ids.end()) return;
            const int64_t v = regra();
            for (int64_t id : it->second) grava.bind("V", valor(v)).bind("ID", id).execute();
            // Keeps the meaning that leLinhas gives to a value, the sum of the rows: two rows
            // written with 500 each make the number worth 1000.
            L.valores[numero] = v * static_cast<int64_t>(it->second.size());
        };
        if (lalur) {
            // Movements are debit minus credit, so the minus sign makes a net credit positive:
            // -80,000.00 and +20,000.00 give 60,000.00.
            linha(2, [&] { return -(M["3.01"] + M["3.02.01.01.01.01"]); });
            // Only a net debit is shown here; a net credit gives 0.
            linha(9, [&] { return std::max<int64_t>(M["3.02.01.01.01.01"], 0); });
            linha(178, [&] { return std::llabs(M["3.11"] + M["3.12.01.01.01.01"]); });
            linha(184, [&] { return std::max<int64_t>(M["3.12.01.01.01.01"], 0); });
        } else {
            linha(2, [&] { return -M["3.01"]; });
            linha(178, [&] { return -M["3.11"]; });
        }
        linha(93, [&] { return L.soma(6, 92.99); });
        linha(168, [&] { return L.soma(95, 167.99); });
        linha(169, [&] { return L(2) + L(93) - L(168); });
        // Takes the smaller of a positive 169 and a negative 343 without its sign. With 169 at 100
        // and 343 at -30 the result is 30; with 343 at -150 it is 100. Otherwise it is 0.
        linha(170, [&] {
            if (L(169) > 0 && L(343) < 0) return L(169) + L(343) > 0 ? -L(343) : L(169);
            return int64_t{0};
        });
        linha(171, [&] { return L(169) - L(170) + L(344); });
        linha(175, [&] { return L(171) - L(173) + (lalur ? L(174) : -L(174)); });
        // The LACS range starts just after 181 and so includes 181.01, while the LALUR starts at
        // 182.
        linha(267, [&] { return lalur ? L.soma(182, 266.01) : L.soma(181.01, 266.99); });
        linha(342, [&] { return L.soma(269, 341.99); });
        linha(343, [&] { return L(178) + L(267) - L(342); });
        linha(344, [&] {
            if (L(169) < 0 && L(343) > 0) return L(169) + L(343) > 0 ? -L(169) : L(343);
            return int64_t{0};
        });
        linha(345, [&] { return L(343) - L(344) + L(170); });
        linha(349, [&] { return L(345) - L(347) - L(348); });
    });
}

}  // namespace

// The reference points to a constant of this file, so callers may keep it.
const Tabelas& tabelas(Livro livro) {
    return livro == Livro::Lalur ? kLalur : kLacs;
}

Movimento ValorMovimentadoPorContaContabilPeriodo(Connection& c, int64_t codEmpresa, int64_t conta,
                                                  const Date& dataInicial, const Date& dataFinal) {
    Query q(c, "SELECT I.TIPO, SUM(I.VALOR)" + itensDaConta() +
                   " AND L.DATA >= :INI AND L.DATA <= :FIM GROUP BY I.TIPO");
    q.bind("CONTA", conta).bind("EMPRESA", codEmpresa);
    q.bind("INI", dataInicial).bind("FIM", dataFinal);
    return movimento(saldoPorTipo(q));
}

int64_t InsereLancamentosM312(Connection& c, int64_t codEmpresa, int64_t conta,
                              const Date& dataInicial, const Date& dataFinal, int64_t idConta) {
    return insereLancamentos(c, Livro::Lalur, codEmpresa, conta, dataInicial, dataFinal, idConta);
}

int64_t InsereLancamentosM362(Connection& c, int64_t codEmpresa, int64_t conta,
                              const Date& dataInicial, const Date& dataFinal, int64_t idConta) {
    return insereLancamentos(c, Livro::Lacs, codEmpresa, conta, dataInicial, dataFinal, idConta);
}

double AtualizaValorM300(Connection& c, int64_t idApuracaoLalur) {
    return atualizaValorLinha(c, Livro::Lalur, idApuracaoLalur);
}

double AtualizaValorM350(Connection& c, int64_t idApuracaoLacs) {
    return atualizaValorLinha(c, Livro::Lacs, idApuracaoLacs);
}

Movimento AtualizaValorConta(Connection& c, Livro livro, int64_t codEmpresa, int64_t idConta) {
    const Tabelas& t = tabelas(livro);
    // The account comes from the stored row, so callers cannot value the row with another
    // account's items.
    Value conta = c.scalar(
        "SELECT CODIGO_CONTA_CONTABIL FROM " + t.contas + " WHERE ID_" + t.contas + " = :ID",
        {{"ID", idConta}});
    // No date condition applies here: the links alone choose the entries, and one that was
    // unlinked stops counting at the next call.
    Query q(c, "SELECT I.TIPO, SUM(I.VALOR)" + itensDaConta() +
                   " AND L.ID_LANCAMENTO_CONTABIL IN (SELECT X.NUMERO_LANCAMENTO FROM " +
                   t.lancamentos + " X WHERE X.ID_" + t.contas + " = :ID) GROUP BY I.TIPO");
    q.bind("CONTA", conta).bind("EMPRESA", codEmpresa).bind("ID", idConta);
    Movimento m = movimento(saldoPorTipo(q));
    // With no entries left the row is set to 0 and "D" instead of keeping its old amount.
    c.execute("UPDATE " + t.contas + " SET VALOR = :V, TIPO = :T WHERE ID_" + t.contas + " = :ID",
              {{"V", m.valor}, {"T", m.sigla}, {"ID", idConta}});
    return m;
}

void AtualizaTotalizadoresLaLur(Connection& c, int64_t codEmpresa, const Date& dataInicial,
                                const Date& dataFinal, int64_t idApuracaoContabil) {
    atualizaTotalizadores(c, Livro::Lalur, codEmpresa, dataInicial, dataFinal, idApuracaoContabil);
}

void AtualizaTotalizadoresLacs(Connection& c, int64_t codEmpresa, const Date& dataInicial,
                               const Date& dataFinal, int64_t idApuracaoContabil) {
    atualizaTotalizadores(c, Livro::Lacs, codEmpresa, dataInicial, dataFinal, idApuracaoContabil);
}

}  // namespace hostdb::routines::LalurLacs
