// LALUR and LACS Part A: a line valued from its breakdown, an account's
// movement and entries, and the automatic lines of a period.
#include <cmath>

#include "RoutinesFixture.h"
#include "hostdb/routines/LalurLacs.h"
#include "hostdb/routines/PkgApuracaoContabil.h"

namespace {

using hostdb::Date;
using hostdb::Value;
namespace ll = hostdb::routines::LalurLacs;
namespace apu = hostdb::routines::PkgApuracaoContabil;
using Livro = ll::Livro;

class LalurLacs : public RoutinesDb {
  protected:
    void SetUp() override {
        RoutinesDb::SetUp();
        if (IsSkipped()) return;
        // Result accounts beside the fixture's: the CSLL expense, a rural
        // revenue, and one mapped to a referential account withdrawn in 2022.
        account(430, 1, 14, "4.3", 400, 4);
        account(440, 1, 15, "4.4", 400, 4);
        account(450, 1, 16, "4.5", 400, 4);
        referencial(1, "3.01.01.01.01.01", Value(), Value());
        referencial(2, "3.01.01.09.01.01", Value(), Value());
        referencial(3, "3.02.01.01.01.01", Value(), Value());
        referencial(4, "3.11.01.01.01.01", Value(), Value());
        referencial(5, "3.01.99", Date(2014, 1, 1), Date(2022, 12, 31));
        mapeia(411, 1);
        mapeia(420, 2);
        mapeia(430, 3);
        mapeia(440, 4);
        mapeia(450, 5);
        entry(Date(2024, 5, 2), 1, {{430, 'D', 30}, {111, 'C', 30}});
        entry(Date(2024, 8, 20), 1, {{111, 'D', 100}, {440, 'C', 100}});
        entry(Date(2024, 9, 1), 1, {{450, 'D', 1000}, {111, 'C', 1000}});
        // The daily totals again, with these entries.
        exec("DELETE FROM SALDO_CONTA");
        exec(
            "INSERT INTO SALDO_CONTA (CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO,"
            " TOTAL_CREDITO) SELECT I.CODIGO_CONTA_CONTABIL, L.DATA, I.ID_FILIAL,"
            " SUM(CASE WHEN I.TIPO = 'D' THEN I.VALOR ELSE 0 END),"
            " SUM(CASE WHEN I.TIPO = 'C' THEN I.VALOR ELSE 0 END)"
            " FROM ITEM_LANCAMENTO_CONTABIL I JOIN LANCAMENTO_CONTABIL L"
            " ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL"
            " GROUP BY I.CODIGO_CONTA_CONTABIL, L.DATA, I.ID_FILIAL");
    }

    void referencial(int id, const char* codigo, Value inicio, Value fim) {
        exec(
            "INSERT INTO PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL, CODIGO,"
            " DATA_INICIO_VALIDADE, DATA_FIM_VALIDADE) VALUES (:ID, :C, :I, :F)",
            {{"ID", id}, {"C", codigo}, {"I", inicio}, {"F", fim}});
    }
    void mapeia(int conta, int referencial) {
        exec(
            "INSERT INTO CONTA_CONTABIL_REFERENCIAL (ID_CONTA_CONTABIL_REFERENCIAL,"
            " CODIGO_CONTA_CONTABIL, ID_PLANO_CONTAS_REFERENCIAL) VALUES (:ID, :C, :R)",
            {{"ID", conta}, {"C", conta}, {"R", referencial}});
    }

    static std::string tabela(Livro l) { return ll::tabelas(l).linha; }

    // The row of a line in the period starting at `ini` of computation `id`.
    int64_t linha(Livro l, const char* codigo, const Date& ini, int id = 1) {
        const auto& t = ll::tabelas(l);
        return count("SELECT A.ID_" + t.linha + " FROM " + t.linha + " A JOIN " + t.tipo +
                         " T ON T.ID_" + t.tipo + " = A.ID_" + t.tipo +
                         " WHERE A.ID_APURACAO_CONTABIL = :ID AND A.DATA_INICIAL = :I"
                         " AND T.CODIGO_LANCAMENTO = :C",
                     {{"ID", id}, {"I", ini}, {"C", codigo}});
    }
    void poe(Livro l, const char* codigo, const Date& ini, double v, int id = 1) {
        exec("UPDATE " + tabela(l) + " SET VALOR = :V WHERE ID_" + tabela(l) + " = :ID",
             {{"V", v}, {"ID", linha(l, codigo, ini, id)}});
    }
    double le(Livro l, const char* codigo, const Date& ini, int id = 1) {
        return c
            .scalar("SELECT VALOR FROM " + tabela(l) + " WHERE ID_" + tabela(l) + " = :ID",
                    {{"ID", linha(l, codigo, ini, id)}})
            .asDouble();
    }
    void totais(Livro l, const Date& ini, const Date& fim, int id = 1) {
        if (l == Livro::Lalur)
            ll::AtualizaTotalizadoresLaLur(c, 1, ini, fim, id);
        else
            ll::AtualizaTotalizadoresLacs(c, 1, ini, fim, id);
    }
    // An annual computation with the rows of both books.
    void anual(int ano) {
        computation(1, 1, Date(ano, 1, 1), Date(ano, 12, 31));
        apu::InserePeriodosLalur(c, 1, 0, Date(ano, 1, 1));
        apu::InserePeriodosLacs(c, 1, 0, Date(ano, 1, 1));
    }
    // An extra line in both line tables (and so in the periods made afterwards).
    void linhaExtra(const char* codigo, const char* tipo, const char* lancamento) {
        for (Livro l : {Livro::Lalur, Livro::Lacs}) {
            const std::string t = ll::tabelas(l).tipo;
            int64_t id = count("SELECT MAX(ID_" + t + ") FROM " + t) + 1;
            exec("INSERT INTO " + t + " (ID_" + t +
                     ", CODIGO_LANCAMENTO, DESCRICAO_LANCAMENTO, TIPO, TIPO_LANCAMENTO)"
                     " VALUES (:ID, :C, :C, :T, :L)",
                 {{"ID", id}, {"C", codigo}, {"T", tipo}, {"L", lancamento}});
        }
    }
};

// Line 170 offsets a loss of the rural activity (343, of the run before)
// against the general profit (169), never beyond either; 171 follows.
TEST_P(LalurLacs, OwnPeriodLossCompensationOfLine170) {
    // 2025 has nothing in the books: 169 comes from an addition or an exclusion.
    anual(2025);
    const Date ini(2025, 1, 1), fim(2025, 12, 31);
    struct Caso {
        double l169, l343, l170;
    } casos[] = {{100, -30, 30}, {20, -50, 20}, {-10, -30, 0}, {100, 40, 0}};
    for (Livro l : {Livro::Lalur, Livro::Lacs})
        for (const auto& k : casos) {
            poe(l, "6", ini, k.l169 > 0 ? k.l169 : 0);
            poe(l, "95", ini, k.l169 < 0 ? -k.l169 : 0);
            poe(l, "343", ini, k.l343);
            poe(l, "344", ini, 0);
            totais(l, ini, fim);
            EXPECT_DOUBLE_EQ(le(l, "169", ini), k.l169);
            EXPECT_DOUBLE_EQ(le(l, "170", ini), k.l170) << k.l169 << " " << k.l343;
            EXPECT_DOUBLE_EQ(le(l, "171", ini), k.l169 - k.l170);
            // 343 is then worked out afresh: no rural lines, so 0.
            EXPECT_DOUBLE_EQ(le(l, "343", ini), 0);
        }
}

// The two books differ: 266.5 is a LACS rural addition only, and 174 adds to
// the real profit but is taken from the CSLL base.
TEST_P(LalurLacs, RuralAdditionsAndLine174DifferBetweenTheBooks) {
    linhaExtra("266.5", "E", "A");
    anual(2025);
    const Date ini(2025, 1, 1), fim(2025, 12, 31);
    struct Caso {
        Livro livro;
        double l267, l175;
    } casos[] = {{Livro::Lalur, 10, 100 - 20 + 5}, {Livro::Lacs, 50, 100 - 20 - 5}};
    for (const auto& k : casos) {
        poe(k.livro, k.livro == Livro::Lalur ? "182" : "181.01", ini, 10);
        poe(k.livro, "266.5", ini, 40);
        poe(k.livro, "6", ini, 100);
        poe(k.livro, "173", ini, 20);
        poe(k.livro, "174", ini, 5);
        totais(k.livro, ini, fim);
        EXPECT_DOUBLE_EQ(le(k.livro, "267", ini), k.l267);
        EXPECT_DOUBLE_EQ(le(k.livro, "175", ini), k.l175);
        EXPECT_DOUBLE_EQ(le(k.livro, "343", ini), k.l267);
        EXPECT_DOUBLE_EQ(le(k.livro, "345", ini), k.l267);
        EXPECT_DOUBLE_EQ(le(k.livro, "93", ini), 100);
    }
}

// The book lines: result accounts mapped to the referential codes, closing
// entries left out of the movement but required in the period; a withdrawn
// referential account does not count.
TEST_P(LalurLacs, BookLinesNeedClosingEntriesInThePeriod) {
    // 2024 revenue 800 (411), expense 50 (420), CSLL 30 (430), rural revenue
    // 100 (440), 1000 on the withdrawn code (450); closed on 31/12.
    anual(2024);
    const Date ini(2024, 1, 1), fim(2024, 12, 31);
    totais(Livro::Lalur, ini, fim);
    totais(Livro::Lacs, ini, fim);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "2", ini), 800 - 50 - 30);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "9", ini), 30);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "178", ini), 100);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "184", ini), 0);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "93", ini), 30);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "169", ini), 750);
    EXPECT_DOUBLE_EQ(le(Livro::Lacs, "2", ini), 800 - 50);
    EXPECT_DOUBLE_EQ(le(Livro::Lacs, "178", ini), 100);
    EXPECT_DOUBLE_EQ(le(Livro::Lacs, "175", ini), 750);

    // Quarterly: no closing entry before December, so the first three
    // quarters get 0 from the books; "Atualiza Totais" of the third quarter
    // writes its rows only.
    computation(2, 1, Date(2024, 1, 1), Date(2024, 12, 31), "T");
    apu::InserePeriodosLalur(c, 2, 1, Date(2024, 1, 1));
    const Date q3(2024, 7, 1), q4(2024, 10, 1);
    for (const Date& d : {Date(2024, 1, 1), q3, q4}) poe(Livro::Lalur, "2", d, 999, 2);
    poe(Livro::Lalur, "7", q3, 15, 2);
    poe(Livro::Lalur, "7", q4, 15, 2);
    ll::AtualizaTotalizadoresLaLur(c, 1, q3, Date(2024, 9, 30), 2);
    for (const char* linhaLivro : {"2", "9", "178", "184"})
        EXPECT_DOUBLE_EQ(le(Livro::Lalur, linhaLivro, q3, 2), 0) << linhaLivro;
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "93", q3, 2), 15);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "2", Date(2024, 1, 1), 2), 999);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "2", q4, 2), 999);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "93", q4, 2), 0);
    // The last quarter holds the closing: its own movement only (CSLL none).
    ll::AtualizaTotalizadoresLaLur(c, 1, q4, Date(2024, 12, 31), 2);
    EXPECT_DOUBLE_EQ(le(Livro::Lalur, "2", q4, 2), 50 * -1 + 0);
}

// A line from its accounts and Part B entries, with the line's sign; a line
// that lost its whole breakdown gives 0 and keeps its stored value.
TEST_P(LalurLacs, LineValueFromItsBreakdown) {
    anual(2024);
    const Date ini(2024, 1, 1);
    exec(
        "INSERT INTO APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB, ID_APURACAO_CONTABIL,"
        " CODIGO_CONTA, DESCRICAO, TIPO_TRIBUTO) VALUES (1, 1, 'PB', 'PB', 'I')");
    struct Conta {
        int conta;
        double valor;
        const char* tipo;
    };
    struct Caso {
        Livro livro;
        const char* linha;
        std::vector<Conta> contas;
        std::vector<std::pair<double, const char*>> parteB;
        double esperado;
    } casos[] = {
        {Livro::Lalur, "95", {{411, 500, "C"}}, {}, 500},                // exclusion
        {Livro::Lalur, "6", {{411, 500, "C"}}, {}, -500},                // addition
        {Livro::Lacs, "95", {{411, 500, "C"}}, {}, 500},                 // LACS the same
        {Livro::Lalur, "6", {{111, 500, "D"}}, {}, -500},                // not a result account
        {Livro::Lalur, "7", {{420, 80, "D"}}, {{20, "C"}}, 60},          // both
        {Livro::Lalur, "173", {}, {{300, "C"}}, 300},                    // Part B only, 'P'
        {Livro::Lalur, "2", {{411, 100, "C"}, {420, 40, "D"}}, {}, -60}  // profit line 'L'
    };
    int id = 1;
    for (const auto& k : casos) {
        const auto& t = ll::tabelas(k.livro);
        int64_t l = linha(k.livro, k.linha, ini);
        exec("UPDATE " + t.linha + " SET VALOR = 7 WHERE ID_" + t.linha + " = :ID", {{"ID", l}});
        for (const auto& ct : k.contas)
            exec("INSERT INTO " + t.contas + " (ID_" + t.contas + ", ID_" + t.linha +
                     ", CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (:ID, :L, :C, :V, :T)",
                 {{"ID", id++}, {"L", l}, {"C", ct.conta}, {"V", ct.valor}, {"T", ct.tipo}});
        for (const auto& [v, tipo] : k.parteB)
            exec("INSERT INTO " + t.parteB + " (ID_" + t.parteB + ", ID_" + t.linha + ", " +
                     t.parteBConta + ", VALOR, TIPO) VALUES (:ID, :L, 1, :V, :T)",
                 {{"ID", id++}, {"L", l}, {"V", v}, {"T", tipo}});
        double v =
            k.livro == Livro::Lalur ? ll::AtualizaValorM300(c, l) : ll::AtualizaValorM350(c, l);
        EXPECT_DOUBLE_EQ(v, k.esperado) << k.linha;
        EXPECT_DOUBLE_EQ(le(k.livro, k.linha, ini), k.esperado) << k.linha;
        // The whole breakdown removed: 0 for the caller to store, the row untouched.
        exec("DELETE FROM " + t.contas + " WHERE ID_" + t.linha + " = :L", {{"L", l}});
        exec("DELETE FROM " + t.parteB + " WHERE ID_" + t.linha + " = :L", {{"L", l}});
        v = k.livro == Livro::Lalur ? ll::AtualizaValorM300(c, l) : ll::AtualizaValorM350(c, l);
        EXPECT_DOUBLE_EQ(v, 0);
        EXPECT_DOUBLE_EQ(le(k.livro, k.linha, ini), k.esperado);
    }
}

// An account's movement and entries: the company's branch selection, no
// closing entries, the period's dates; linking twice adds nothing, and an
// account row follows the entries still linked to it.
TEST_P(LalurLacs, AccountMovementAndItsEntries) {
    // 2023 on 111: D 500 (head office), C 200 (branch 10); an affiliate's
    // branch (11) is not the company's own.
    entry(Date(2023, 8, 1), 1, {{111, 'D', 1000, 11}, {420, 'C', 1000}});
    struct Caso {
        int conta;
        Date ini, fim;
        double valor;
        const char* sigla;
        int64_t lancamentos;
    } casos[] = {
        {111, Date(2023, 1, 1), Date(2023, 12, 31), 300, "D", 2},
        {411, Date(2023, 1, 1), Date(2023, 12, 31), 500, "C", 1},  // closing left out
        {111, Date(2023, 6, 11), Date(2023, 6, 30), 0, "D", 0},
        {112, Date(2023, 1, 1), Date(2023, 12, 31), 0, "D", 0},
    };
    anual(2024);
    int64_t l = linha(Livro::Lacs, "95", Date(2024, 1, 1));
    int id = 1;
    for (const auto& k : casos) {
        auto m = ll::ValorMovimentadoPorContaContabilPeriodo(c, 1, k.conta, k.ini, k.fim);
        EXPECT_DOUBLE_EQ(m.valor, k.valor) << k.conta;
        EXPECT_EQ(m.sigla, k.sigla) << k.conta;
        exec(
            "INSERT INTO APURACAO_LACS_CONTAS (ID_APURACAO_LACS_CONTAS, ID_APURACAO_LACS,"
            " CODIGO_CONTA_CONTABIL, VALOR, TIPO) VALUES (:ID, :L, :C, :V, :T)",
            {{"ID", id}, {"L", l}, {"C", k.conta}, {"V", m.valor}, {"T", m.sigla}});
        EXPECT_EQ(ll::InsereLancamentosM362(c, 1, k.conta, k.ini, k.fim, id), k.lancamentos);
        EXPECT_EQ(ll::InsereLancamentosM362(c, 1, k.conta, k.ini, k.fim, id), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM APURACAO_LACS_LANCAMENTOS"
                        " WHERE ID_APURACAO_LACS_CONTAS = :ID",
                        {{"ID", id}}),
                  k.lancamentos);
        ++id;
    }
    // The head-office entry unlinked from 111: the branch's credit remains.
    exec(
        "DELETE FROM APURACAO_LACS_LANCAMENTOS WHERE ID_APURACAO_LACS_CONTAS = 1"
        " AND NUMERO_LANCAMENTO = 1");
    auto m = ll::AtualizaValorConta(c, Livro::Lacs, 1, 1);
    EXPECT_DOUBLE_EQ(m.valor, 200);
    EXPECT_EQ(m.sigla, "C");
    EXPECT_EQ(c.scalar("SELECT TIPO FROM APURACAO_LACS_CONTAS WHERE ID_APURACAO_LACS_CONTAS = 1")
                  .asString(),
              "C");
}

KALVO_BACKEND_SUITE(LalurLacs);

}  // namespace
