/*
 * Builds accounting demo databases with buildDemo and reads them back through SQL to check that
 * the books are consistent. The DemoIntegrity tests share one database per backend, which SetUp
 * builds on first need and keeps in a static map until the suite ends. The other tests build their
 * own temporary databases, because they vary the options or need two results to compare. Rows
 * summed in C++ are first turned into whole cents, so those totals can be compared exactly.
 * Whether two databases are the same is decided by digests: one over key-ordered rows for the seed
 * test, and one per table for the bulk load test.
 */
#include "hostdb/demo/DemoCompany.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"

using namespace hostdb;
using namespace hostdb::demo;

namespace {

// Rounds to the nearest cent instead of truncating, because a decimal amount is rarely exact as a
// double: 0.29 * 100 gives 28.999999999999996, which truncation would turn into 28 and llround
// turns into 29.
int64_t cents(const Value& v) {
    return std::llround(v.asDouble() * 100.0);
}

// One demo database per backend, shared by the integrity tests: they only read it.
class DemoIntegrity : public ::testing::TestWithParam<Backend> {
  protected:
    // Counts ordinary items only. The closing entries (ORIGEM 9) come on top of it, so a plain
    // COUNT(*) of the item table is not expected to match.
    static constexpr int64_t kItems = 4000;
    // The tests look at the closings of this year and of the next one.
    static constexpr int kFirstYear = 2022;

    // Members are destroyed in reverse order, so the connection goes first and the temporary
    // database or file it uses goes after it. Keep db last.
    struct Built {
        TempDbFile file;
        std::unique_ptr<TempPgDatabase> pg;
        std::unique_ptr<Connection> db;
    };
    // Static because the test framework makes a new fixture object for each test; an instance
    // member would rebuild the demo every time.
    static inline std::map<Backend, std::unique_ptr<Built>> built;

    void SetUp() override {
        if (GetParam() == Backend::Postgres) KALVO_SKIP_WITHOUT_PG();
        // A reference into the map: operator[] adds a null pointer on the first visit, and the
        // assignment below fills that same slot for the later tests.
        auto& b = built[GetParam()];
        if (!b) {
            b = std::make_unique<Built>();
            // The file path is set for both backends; the connection string stays empty unless the
            // backend is Postgres.
            DatabaseLocation where{b->file.path(), {}};
            if (GetParam() == Backend::Postgres) {
                b->pg = std::make_unique<TempPgDatabase>();
                where.pgConnInfo = b->pg->connInfo();
            }
            b->db = openDatabase(where, true);
            DemoOptions options;
            options.items = kItems;
            // A fixed seed keeps the data the same from run to run, so thresholds such as "more
            // than 500 entries" do not pass or fail by chance.
            options.seed = 7;
            options.firstYear = kFirstYear;
            buildDemo(*b->db, options);
        }
        // Borrowed from the map, which keeps ownership; valid until TearDownTestSuite clears it.
        db = b->db.get();
    }
    // Closes the connections and releases the temporary databases when the suite ends, rather than
    // leaving them to the destruction of statics at program exit.
    static void TearDownTestSuite() { built.clear(); }

    Connection* db = nullptr;
};

TEST_P(DemoIntegrity, EveryEntryBalancesAndTheJournalHoldsTheItemsAsked) {
    // The join repeats the entry's header columns on each of its items, and drops entries that
    // have no item at all; those are counted by a separate query below.
    Query q(*db,
            "SELECT L.ID_LANCAMENTO_CONTABIL, L.VALOR, L.ORIGEM, I.TIPO, I.VALOR AS ITEM "
            "FROM LANCAMENTO_CONTABIL L JOIN ITEM_LANCAMENTO_CONTABIL I "
            "ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL");
    struct Sums {
        int64_t header = 0, debit = 0, credit = 0, items = 0;
    };
    // Keyed by entry id, so the rows may arrive in any order. A new key starts with all sums at
    // zero.
    std::map<int64_t, Sums> entries;
    int64_t ordinaryItems = 0;
    for (q.open(); !q.eof(); q.next()) {
        Sums& s = entries[q.field(0).asInt()];
        // Assigned, not added: every item row of an entry carries the same header value, and
        // adding it would multiply it by the number of items.
        s.header = cents(q.field(1));
        (q.field(3).asString() == "D" ? s.debit : s.credit) += cents(q.field(4));
        ++s.items;
        // ORIGEM 9 marks the closing entries, which are not part of the number of items asked for.
        if (q.field(2).asInt() != 9) ++ordinaryItems;
    }
    // Without this an empty journal would pass, since the loop below would have nothing to check.
    ASSERT_GT(entries.size(), 500u);
    for (const auto& [id, s] : entries) {
        // In cents: an entry of 150.00 with debits of 100.00 and 50.00 and one credit of 150.00
        // gives 15000 for debit, credit and header alike.
        EXPECT_EQ(s.debit, s.credit) << "entry " << id;
        EXPECT_EQ(s.header, s.debit) << "entry " << id;
        EXPECT_GE(s.items, 2) << "entry " << id;
    }
    EXPECT_EQ(ordinaryItems, kItems);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL L WHERE NOT EXISTS (SELECT 1 "
                         "FROM ITEM_LANCAMENTO_CONTABIL I WHERE I.ID_LANCAMENTO_CONTABIL = "
                         "L.ID_LANCAMENTO_CONTABIL)")
                  .asInt(),
              0);
    // Spread over the head office and both branches, and over both head companies.
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT COALESCE(ID_FILIAL, 0)) FROM "
                         "ITEM_LANCAMENTO_CONTABIL")
                  .asInt(),
              3);
    EXPECT_EQ(db->scalar("SELECT COUNT(DISTINCT CODIGO_EMPRESA) FROM LANCAMENTO_CONTABIL").asInt(),
              2);
    // Texts that a file writer must clean: quotes, accents and line breaks.
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL WHERE COMPLEMENTO LIKE :Q",
                         {{"Q", "%\"%"}})
                  .asInt(),
              0);
    // The escape is resolved by C++, so the bound pattern holds a real line feed character and not
    // a backslash followed by n.
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL WHERE COMPLEMENTO LIKE :Q",
                         {{"Q", "%\n%"}})
                  .asInt(),
              0);
}

TEST_P(DemoIntegrity, SaldoContaEqualsItsItemsForEveryAccountBranchAndDay) {
    using Key = std::tuple<int64_t, int64_t, std::string>;
    // Each key is account, branch and ISO date, and each value is debit and credit in cents. The
    // same shape on both sides lets one comparison find missing, extra and differing balances.
    std::map<Key, std::pair<int64_t, int64_t>> fromItems, stored;
    Query items(*db,
                "SELECT I.CODIGO_CONTA_CONTABIL, COALESCE(I.ID_FILIAL, 0), L.DATA, I.TIPO, I.VALOR "
                "FROM ITEM_LANCAMENTO_CONTABIL I JOIN LANCAMENTO_CONTABIL L "
                "ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL");
    for (items.open(); !items.eof(); items.next()) {
        // Closing entries are included here, so the stored balances must count them too. A key
        // seen for the first time starts from a pair of zeros.
        auto& t = fromItems[{items.field(0).asInt(), items.field(1).asInt(),
                             items.field(2).asDate().toIso()}];
        (items.field(3).asString() == "D" ? t.first : t.second) += cents(items.field(4));
    }
    Query saldo(*db,
                "SELECT CODIGO_CONTA_CONTABIL, ID_FILIAL, DATA, TOTAL_DEBITO, TOTAL_CREDITO "
                "FROM SALDO_CONTA");
    for (saldo.open(); !saldo.eof(); saldo.next()) {
        // The head office is a null branch, never 0.
        EXPECT_FALSE(!saldo.field(1).isNull() && saldo.field(1).asInt() == 0);
        // A null branch has to read as 0 here to meet the COALESCE(ID_FILIAL, 0) of the items
        // query.
        Key k{saldo.field(0).asInt(), saldo.field(1).asInt(), saldo.field(2).asDate().toIso()};
        // emplace refuses a key that is already there, which exposes a duplicate balance row;
        // assigning with operator[] would silently overwrite the first one.
        EXPECT_TRUE(
            stored.emplace(k, std::pair{cents(saldo.field(3)), cents(saldo.field(4))}).second)
            << "two SALDO_CONTA rows for account " << std::get<0>(k) << " on " << std::get<2>(k);
    }
    EXPECT_EQ(stored, fromItems);
}

TEST_P(DemoIntegrity, EveryAccountHangsFromAnExistingParentOfItsCompany) {
    struct Account {
        int64_t company;
        std::string cls;
        Value parent;
        int64_t group;
        bool active;
        std::string origin;
    };
    // All accounts are loaded before any is checked, because the query has no order and a child
    // may be read before its parent.
    std::map<int64_t, Account> accounts;
    Query q(*db,
            "SELECT CODIGO_CONTA_CONTABIL, CODIGO_EMPRESA, CLASSIFICACAO, SEQUENCIAL_PAI, "
            "GRUPO_CONTAS, ATIVA, ORIGEM_ANALITICA FROM CONTA_CONTABIL");
    for (q.open(); !q.eof(); q.next())
        accounts[q.field(0).asInt()] = {
            q.field(1).asInt(), q.field(2).asString(),   q.field(3),
            q.field(4).asInt(), q.field(5).asInt() == 1, q.field(6).asString()};
    std::set<int> levels;
    std::set<std::string> origins;
    std::set<std::string> topBalanceGroups;
    bool inactive = false;
    for (const auto& [id, a] : accounts) {
        // The depth is the number of dots plus one: "2" is level 1 and "2.3.01" is level 3.
        int level = 1 + static_cast<int>(std::count(a.cls.begin(), a.cls.end(), '.'));
        levels.insert(level);
        // Equity hangs under liabilities (2.3), so the balance sheet has the
        // two top groups the books' statements require.
        const bool equity = a.cls == "2.3" || a.cls.rfind("2.3.", 0) == 0;
        // The group is the first digit of the classification, except for equity: "1.1" expects 1
        // and "2.1" expects 2, but "2.3" and "2.3.01" expect 3. A classification such as "2.30" is
        // not taken for equity, since the prefix tested ends in a dot.
        EXPECT_EQ(a.group, equity ? 3 : a.cls[0] - '0') << a.cls;
        // Gathers the top accounts of the balance sheet groups; an equity account standing at the
        // top as "3" would show up here and fail the comparison after the loop.
        if (level == 1 && a.group <= 3) topBalanceGroups.insert(a.cls);
        if (!a.origin.empty()) origins.insert(a.origin);
        inactive = inactive || !a.active;
        // A top account must have no parent, and the parent checks below do not apply to it.
        if (level == 1) {
            EXPECT_TRUE(a.parent.isNull()) << a.cls;
            continue;
        }
        // ASSERT rather than EXPECT here and on the lookup: the lines that follow use the parent,
        // and going on without one would dereference the end iterator.
        ASSERT_FALSE(a.parent.isNull()) << a.cls;
        auto p = accounts.find(a.parent.asInt());
        ASSERT_NE(p, accounts.end()) << a.cls;
        EXPECT_EQ(p->second.company, a.company) << a.cls;
        // The dot is part of the prefix, so "1.1" is accepted as the parent of "1.1.02" but not of
        // "1.10".
        EXPECT_EQ(a.cls.rfind(p->second.cls + ".", 0), 0u) << a.cls << " under " << p->second.cls;
    }
    // Over all companies together, the chart uses each depth from 1 to 5 and none deeper.
    EXPECT_EQ(levels, (std::set<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(topBalanceGroups, (std::set<std::string>{"1", "2"}));
    EXPECT_EQ(origins, (std::set<std::string>{"B", "C", "F"}));
    EXPECT_TRUE(inactive);
}

TEST_P(DemoIntegrity, ClosingEntriesZeroTheResultAccountsOfEveryBranchAtYearEnd) {
    for (int year : {kFirstYear, kFirstYear + 1}) {
        std::map<std::tuple<int64_t, int64_t>, int64_t> before, after;
        // There is no lower date limit, so the sums run from the start of the books to the year
        // end. For the second year they also hold the first year's movement and its closing.
        Query q(*db,
                "SELECT I.CODIGO_CONTA_CONTABIL, COALESCE(I.ID_FILIAL, 0), L.ORIGEM, I.TIPO, "
                "I.VALOR FROM ITEM_LANCAMENTO_CONTABIL I "
                "JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL "
                "JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL "
                "WHERE C.GRUPO_CONTAS = 4 AND L.DATA <= :FIM");
        q.bind("FIM", Date(year, 12, 31));
        for (q.open(); !q.eof(); q.next()) {
            std::tuple<int64_t, int64_t> k{q.field(0).asInt(), q.field(1).asInt()};
            // Debits count as positive and credits as negative, so a settled account sums to zero.
            int64_t v = cents(q.field(4)) * (q.field(3).asString() == "D" ? 1 : -1);
            after[k] += v;
            // The same sums without closing entries. An account with 500.00 of debits closed by a
            // credit of 500.00 ends with 50000 in before and 0 in after.
            if (q.field(2).asInt() != 9) before[k] += v;
        }
        int64_t open = 0;
        // Adds one for each account and branch whose balance is not zero before closing. Without
        // this count, books with no result movement would pass the zero check trivially.
        for (const auto& [k, v] : before) open += v != 0;
        EXPECT_GT(open, 10) << year;  // the closing had something to do
        for (const auto& [k, v] : after)
            EXPECT_EQ(v, 0) << "account " << std::get<0>(k) << " branch " << std::get<1>(k)
                            << " in " << year;
        // The closing of each company's year, in force, with the accountant named.
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM ENCERRAMENTO_EXERCICIO E "
                             "JOIN CONFIGURACAO_EXERCICIO C "
                             "ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO "
                             "WHERE E.DATA_BASE = :D AND E.DATA_CANCELAMENTO IS NULL "
                             "AND C.CONTADOR_NOME IS NOT NULL",
                             {{"D", Date(year, 12, 31)}})
                      .asInt(),
                  2);
        // The closing entries carry the last day of the year itself, which the inclusive date
        // limit of the query above lets in.
        EXPECT_GT(db->scalar("SELECT COUNT(*) FROM LANCAMENTO_CONTABIL WHERE ORIGEM = 9 AND "
                             "DATA = :D",
                             {{"D", Date(year, 12, 31)}})
                      .asInt(),
                  0);
    }
}

TEST_P(DemoIntegrity, HostRowsComputationsAndReferentialMapping) {
    Query q(*db,
            "SELECT DATA_INICIAL, DATA_FECHAMENTO, USUARIO_FECHAMENTO, ECF_CONTADOR_NOME, "
            "ESCRITURACAO_CONSOLIDADA, ID_APURACAO_CONTABIL FROM APURACAO_CONTABIL "
            "WHERE CODIGO_EMPRESA = :E ORDER BY DATA_INICIAL");
    // The periods come in order of their start date: the first row is the closed first year and
    // the next one the open year.
    q.bind("E", kEmpresaMatriz).open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.field(0).asDate(), Date(kFirstYear, 1, 1));
    EXPECT_FALSE(q.field(1).isNull());  // closed
    EXPECT_FALSE(q.field(2).isNull());
    EXPECT_FALSE(q.field(3).isNull());
    q.next();
    ASSERT_FALSE(q.eof());
    EXPECT_TRUE(q.field(1).isNull());  // open
    EXPECT_EQ(q.field(4).asInt(), 1);
    // The id of the open period is kept for the next query, which looks up the company
    // consolidated into that period.
    Value open = q.field(5);
    EXPECT_EQ(db->scalar("SELECT CODIGO_EMPRESA FROM ECD_EMPRESA_CONSOLIDADA WHERE "
                         "ID_APURACAO_CONTABIL = :A",
                         {{"A", open}})
                  .asInt(),
              kEmpresaConsolidada);

    // New rows the module or the host numbers from a sequence never collide with the demo's.
    for (auto [sequence, table, key] :
         {std::tuple{"SQ_LANCAMENTO_CONTABIL", "LANCAMENTO_CONTABIL", "ID_LANCAMENTO_CONTABIL"},
          std::tuple{"SQ_ITEM_LANCAMENTO_CONTABIL", "ITEM_LANCAMENTO_CONTABIL",
                     "ID_ITEM_LANCAMENTO"},
          std::tuple{"SQ_CONTA_CONTABIL", "CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL"},
          std::tuple{"SQ_APURACAO_CONTABIL", "APURACAO_CONTABIL", "ID_APURACAO_CONTABIL"}})
        EXPECT_GT(db->nextValue(sequence),
                  db->scalar(std::string("SELECT MAX(") + key + ") FROM " + table).asInt())
            << sequence;

    // The user the host signs in with sees the head companies.
    db->session().userName = kUsuarioDemo;
    // Runs after the session's user name is set, because the rows expected are those this user may
    // see.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA IN (:A, "
                         ":B)",
                         {{"A", kEmpresaMatriz}, {"B", kEmpresaConsolidada}})
                  .asInt(),
              2);

    // Every active analytic account maps, for both years, to a referential code
    // valid in them.
    for (int year : {kFirstYear, kFirstYear + 1}) {
        // Counts the accounts that fail, so 0 is the good result. Analytic means that no account
        // names it as parent. The mapping must include the year, with a null end year meaning no
        // end, and the referential code must be valid for the whole year: one starting on 1 March
        // 2022 does not serve 2022.
        EXPECT_EQ(
            db->scalar("SELECT COUNT(*) FROM CONTA_CONTABIL C WHERE C.ATIVA = 1 "
                       "AND NOT EXISTS (SELECT 1 FROM CONTA_CONTABIL F WHERE F.SEQUENCIAL_PAI = "
                       "C.CODIGO_CONTA_CONTABIL) "
                       "AND NOT EXISTS (SELECT 1 FROM CONTA_CONTABIL_REFERENCIAL R "
                       "JOIN PLANO_CONTAS_REFERENCIAL P "
                       "ON P.ID_PLANO_CONTAS_REFERENCIAL = R.ID_PLANO_CONTAS_REFERENCIAL "
                       "WHERE R.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL "
                       "AND R.ANO_INICIO <= :Y AND (R.ANO_FIM IS NULL OR R.ANO_FIM >= :Y) "
                       "AND P.DATA_INICIO_VALIDADE <= :I "
                       "AND (P.DATA_FIM_VALIDADE IS NULL OR P.DATA_FIM_VALIDADE >= :F))",
                       {{"Y", year}, {"I", Date(year, 1, 1)}, {"F", Date(year, 12, 31)}})
                .asInt(),
            0)
            << year;
    }
}

KALVO_BACKEND_SUITE(DemoIntegrity);

// A digest of the journal, the balances and the chart, row by row in key order.
uint64_t fingerprint(Connection& c) {
    // Each byte is mixed in by xor and then a multiplication, so the order of the bytes matters.
    // The "|" after each value keeps "ab", "c" apart from "a", "bc", and the unsigned cast keeps
    // bytes above 127 from being sign-extended over the upper bits. The result is only compared
    // with other results of this function.
    uint64_t h = 1469598103934665603ull;
    for (const char* sql :
         {"SELECT * FROM LANCAMENTO_CONTABIL ORDER BY ID_LANCAMENTO_CONTABIL",
          "SELECT * FROM ITEM_LANCAMENTO_CONTABIL ORDER BY ID_ITEM_LANCAMENTO",
          "SELECT * FROM SALDO_CONTA ORDER BY CODIGO_CONTA_CONTABIL, ID_FILIAL, DATA",
          "SELECT * FROM CONTA_CONTABIL ORDER BY CODIGO_CONTA_CONTABIL",
          "SELECT * FROM APURACAO_CONTABIL ORDER BY ID_APURACAO_CONTABIL"}) {
        Query q(c, sql);
        for (q.open(); !q.eof(); q.next())
            for (const auto& v : q.row())
                for (char ch : v.asString() + "|")
                    h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    }
    return h;
}

uint64_t demoFingerprint(uint64_t seed) {
    // Declared before the connection so that it outlives it. Each call gets a fresh file, so two
    // calls share nothing but the seed.
    TempDbFile file;
    auto c = openDatabase(DatabaseLocation{file.path(), {}}, true);
    DemoOptions options;
    options.items = 700;
    options.seed = seed;
    buildDemo(*c, options);
    return fingerprint(*c);
}

// Equal digests also mean that the hashed tables hold nothing that changes between runs, such as
// the current time. The other seed shows that the seed really affects the data.
TEST(DemoCompany, SameSeedGivesTheSameDatabaseAndAnotherSeedAnother) {
    uint64_t first = demoFingerprint(3);
    EXPECT_EQ(demoFingerprint(3), first);
    EXPECT_NE(demoFingerprint(4), first);
}

// The sizes a benchmark asks for: a larger chart whose added accounts share
// the items, more branches, and every item in the closed year.
TEST(DemoCompany, LargerBooksKeepTheirShapeAndShareTheItems) {
    TempDbFile file;
    auto c = openDatabase(DatabaseLocation{file.path(), {}}, true);
    DemoOptions options;
    options.items = 3000;
    options.accounts = 500;
    options.branches = 6;
    options.closedYearOnly = true;
    buildDemo(*c, options);
    auto count = [&](const std::string& sql) { return c->scalar(sql).asInt(); };
    // The number of accounts asked for is the size of each head company's whole chart, not the
    // number added to it nor a total for both.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = 1"), 500);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTA_CONTABIL WHERE CODIGO_EMPRESA = 4"), 500);
    // A classification begins with another only when it hangs below it, so
    // balances aggregated by prefix stay exact; every parent exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTA_CONTABIL A JOIN CONTA_CONTABIL B"
                    " ON B.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
                    " AND B.CODIGO_CONTA_CONTABIL <> A.CODIGO_CONTA_CONTABIL"
                    " AND SUBSTR(B.CLASSIFICACAO, 1, LENGTH(A.CLASSIFICACAO)) = A.CLASSIFICACAO"
                    " AND SUBSTR(B.CLASSIFICACAO, 1, LENGTH(A.CLASSIFICACAO) + 1)"
                    "  <> A.CLASSIFICACAO || '.'"),
              0);
    // Counts accounts below the top level whose parent is missing, belongs to another company or
    // does not prefix their classification. The left join keeps an account without a parent as a
    // row with nulls, which an inner join would hide.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CONTA_CONTABIL C LEFT JOIN CONTA_CONTABIL P"
                    " ON P.CODIGO_CONTA_CONTABIL = C.SEQUENCIAL_PAI"
                    " WHERE C.CLASSIFICACAO LIKE '%.%' AND (P.CODIGO_EMPRESA IS NULL"
                    "  OR P.CODIGO_EMPRESA <> C.CODIGO_EMPRESA"
                    "  OR C.CLASSIFICACAO NOT LIKE P.CLASSIFICACAO || '.%')"),
              0);
    // Every ordinary item in the head company's closed year, spread over the
    // head office, the six branches and many of the added accounts.
    const std::string ordinary =
        " FROM ITEM_LANCAMENTO_CONTABIL I JOIN LANCAMENTO_CONTABIL L"
        " ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL WHERE L.ORIGEM <> 9";
    EXPECT_EQ(count("SELECT COUNT(*)" + ordinary), 3000);
    // ISO dates sort as text in date order, so a plain comparison works. The options set no first
    // year, so this relies on the default being 2022.
    EXPECT_EQ(count("SELECT COUNT(*)" + ordinary +
                    " AND (L.CODIGO_EMPRESA <> 1 OR L.DATA > '2022-12-31')"),
              0);
    // Seven is the six branches plus the head office, whose null branch is counted as 0;
    // COUNT(DISTINCT) would otherwise skip nulls.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT COALESCE(I.ID_FILIAL, 0))" + ordinary), 7);
    // The inner join also requires each branch to have its own row in EMPRESA.
    EXPECT_EQ(count("SELECT COUNT(*) FROM FILIAL F JOIN EMPRESA E"
                    " ON E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL"
                    " WHERE F.CODIGO_EMPRESA = 1 AND F.ATIVO = 1 AND F.COLIGADA = 0"),
              6);
    EXPECT_GT(count("SELECT COUNT(DISTINCT I.CODIGO_CONTA_CONTABIL)" + ordinary +
                    " AND I.CODIGO_CONTA_CONTABIL IN (SELECT CODIGO_CONTA_CONTABIL"
                    "  FROM CONTA_CONTABIL WHERE DESCRICAO LIKE '% - 5%')"),
              100);
    // Entries balance, the daily totals match the items, and the closing
    // zeroes every result account of every branch.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT I.ID_LANCAMENTO_CONTABIL"
                    " FROM ITEM_LANCAMENTO_CONTABIL I GROUP BY I.ID_LANCAMENTO_CONTABIL"
                    " HAVING ROUND(SUM(CASE WHEN I.TIPO = 'D' THEN I.VALOR ELSE -I.VALOR END),"
                    " 2) <> 0)"),
              0);
    // Compares the grand total of debits in whole cents, with closing items on both sides since
    // neither query filters on ORIGEM.
    EXPECT_EQ(count("SELECT ROUND(SUM(TOTAL_DEBITO) * 100) FROM SALDO_CONTA"),
              count("SELECT ROUND(SUM(VALOR) * 100) FROM ITEM_LANCAMENTO_CONTABIL"
                    " WHERE TIPO = 'D'"));
    // Counts the account and branch pairs left with a balance. Rounding to two places drops the
    // residue of floating point sums, such as the tiny amount left by 0.1 + 0.2 - 0.3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT 1 FROM ITEM_LANCAMENTO_CONTABIL I"
                    " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL"
                    " WHERE C.GRUPO_CONTAS = 4"
                    " GROUP BY I.CODIGO_CONTA_CONTABIL, COALESCE(I.ID_FILIAL, 0)"
                    " HAVING ROUND(SUM(CASE WHEN I.TIPO = 'D' THEN I.VALOR ELSE -I.VALOR END),"
                    " 2) <> 0)"),
              0);
}

// The refused calls come first, on the same database: the small demo can only be built afterwards
// if they left no company behind.
TEST(DemoCompany, RefusesAnItemCountOfOneAndADatabaseWithCompanies) {
    TempDbFile file;
    auto c = openDatabase(DatabaseLocation{file.path(), {}}, true);
    DemoOptions one;
    one.items = 1;
    EXPECT_THROW(buildDemo(*c, one), UsageError);
    DemoOptions fewBranches;
    fewBranches.branches = 1;
    EXPECT_THROW(buildDemo(*c, fewBranches), UsageError);
    DemoOptions tiny;
    // Two is the least that can form a balanced entry, one debit and one credit, and it has to be
    // accepted.
    tiny.items = 2;
    DemoSummary s = buildDemo(*c, tiny);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM ITEM_LANCAMENTO_CONTABIL I JOIN LANCAMENTO_CONTABIL "
                        "L ON L.ID_LANCAMENTO_CONTABIL = I.ID_LANCAMENTO_CONTABIL "
                        "WHERE L.ORIGEM <> 9")
                  .asInt(),
              2);
    // A second run into the same database is refused and leaves it as it was.
    EXPECT_THROW(buildDemo(*c, tiny), UsageError);
    // The summary counts every item written, closing entries included, unlike the query above that
    // leaves out ORIGEM 9.
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM ITEM_LANCAMENTO_CONTABIL").asInt(), s.items);
}

}  // namespace

// The demo loaded with COPY is the demo inserted row by row: every table's
// rows and every sequence's position.
TEST(DemoBulkLoad, CopyGivesTheSameDatabaseAsRowByRow) {
    KALVO_SKIP_WITHOUT_PG();
    // Builds the demo in a database of its own and returns one text per table and per sequence,
    // keyed by name. Only bulkLoad differs between the two calls, so any difference comes from the
    // way of loading.
    auto contents = [](bool bulk) {
        TempPgDatabase pg;
        auto db = openDatabase(DatabaseLocation{"", pg.connInfo()}, true);
        DemoOptions options;
        options.items = 3000;
        options.seed = 5;
        options.bulkLoad = bulk;
        buildDemo(*db, options);
        std::map<std::string, std::string> out;
        // The tables are taken from the catalog rather than from a list, so a new table in these
        // schemas is compared without touching the test. Views are left out.
        Query tables(*db,
                     "SELECT table_schema || '.' || table_name FROM information_schema.tables"
                     " WHERE table_type = 'BASE TABLE' AND table_schema LIKE 'kalvo%'"
                     " ORDER BY 1");
        // The names are read to the end before the tables themselves are queried, so the two kinds
        // of query do not overlap on the connection.
        std::vector<std::string> names;
        for (tables.open(); !tables.eof(); tables.next())
            names.push_back(tables.field(0).asString());
        // The value is the row count, a space and an md5 of all rows as text. Sorting by that text
        // makes the digest independent of the physical row order, which may differ between the two
        // ways of loading. COALESCE covers an empty table, where string_agg gives null and would
        // make the whole value null.
        for (const auto& t : names)
            out[t] = db->scalar(
                           "SELECT COUNT(*) || ' ' || md5(COALESCE(string_agg(x::text, E'\\n'"
                           " ORDER BY x::text), '')) FROM " +
                           t + " x")
                         .asString();
        // last_value is null for a sequence that was never used; it is read as 0.
        Query seqs(*db,
                   "SELECT schemaname || '.' || sequencename, COALESCE(last_value, 0)"
                   " FROM pg_sequences WHERE schemaname LIKE 'kalvo%'");
        for (seqs.open(); !seqs.eof(); seqs.next())
            out["sequence " + seqs.field(0).asString()] = seqs.field(1).asString();
        return out;
    };
    const auto byCopy = contents(true), byRow = contents(false);
    // Guards against a schema pattern that matches nothing, which would leave two empty maps that
    // compare as equal.
    EXPECT_GT(byCopy.size(), 20u);
    for (const auto& [name, rows] : byCopy)
        if (name.find(".item_lancamento_contabil") != std::string::npos) {
            // The text starts with the row count, so a first character of "3" fits 3000 items plus
            // some closing items, while an empty table starts with "0".
            EXPECT_EQ(rows.rfind("3", 0), 0u) << rows;  // the 3000-odd items are there
        }
    for (const auto& [name, rows] : byCopy) {
        // The schema's version row carries the moment it was written.
        if (name == "kalvo.versao_esquema") continue;
        auto other = byRow.find(name);
        EXPECT_TRUE(other != byRow.end() && other->second == rows) << name;
    }
    // The loop above only walks the names of the COPY database; equal sizes rule out a table or
    // sequence that exists only in the other one.
    EXPECT_EQ(byCopy.size(), byRow.size());
}
