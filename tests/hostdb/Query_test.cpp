/*
 * Runs the connection and query layer against one table with a column for each tested type, on
 * both backends. Values go in through named parameters and are read back row by row, by field name
 * or index. The later tests cover what the statements share, namely transactions, sequences,
 * registered functions and several queries open on one session. Where the backends differ by
 * nature, isPg() selects the expected result.
 */
#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"

using namespace hostdb;

class QueryTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        // The base leaves db null when it skips, and its skip does not end this method.
        if (IsSkipped()) return;
        db->executeScript(
            ddl("CREATE TABLE T (ID INTEGER PRIMARY KEY, I INTEGER, F REAL, N NUMERIC(15,2), "
                "S TEXT, D DATE, DT TIMESTAMP, B BLOB)"));
    }
};
KALVO_BACKEND_SUITE(QueryTest);

TEST_P(QueryTest, EveryTypeRoundTripsThroughBindAndRead) {
    // The zero byte would cut the data short if it were handled as a C string, and 0xFF and 0x80
    // are not valid UTF-8 text.
    Blob blob{{0x01, 0xFF, 0x7F, 0x80, 0x00, 'a'}};
    struct Case {
        const char* column;
        Value value;
    } cases[] = {
        {"I", Value()},
        {"I", Value(int64_t{-9007199254740993})},
        {"F", Value(1234567.125)},
        {"F", Value(0.1)},
        {"N", Value(-1234.56)},
        {"S", Value("O'Brien \"x\" ação ç Ü; --")},
        {"S", Value("")},
        {"D", Value(Date(2024, 2, 29))},
        {"DT", Value(DateTime(Date(1999, 12, 31), 23, 59, 58))},
        {"B", Value(blob)},
        {"B", Value(Blob{})},
    };
    // Every case gets its own row. The large integer in the list is one beyond 2^53 in size, so
    // passing it through a double would change it.
    int id = 0;
    for (auto& c : cases) {
        ++id;
        std::string col = c.column;
        Query ins(*db, "INSERT INTO T (ID, " + col + ") VALUES (:ID, :V)");
        // Binds in lower case what the statement names in upper case; parameter names ignore case.
        ins.bind("id", id).bind("v", c.value);
        EXPECT_EQ(ins.execute(), 1);
        Query sel(*db, "SELECT " + col + " FROM T WHERE ID = :ID");
        sel.bind("ID", id);
        sel.open();
        ASSERT_FALSE(sel.eof());
        EXPECT_EQ(sel.field(col), c.value) << col << " case " << id;
        EXPECT_EQ(sel.field(0), c.value);
    }
}

TEST_P(QueryTest, ReusedStatementRebindsAndReportsRowsChanged) {
    Query ins(*db, "INSERT INTO T (ID, S) VALUES (:ID, :S)");
    // The same statement runs five times with new values. Rows 1, 3 and 5 become "odd", which is
    // why the update below reports 3.
    for (int i = 1; i <= 5; ++i) ins.bind("ID", i).bind("S", i % 2 ? "odd" : "even").execute();
    Query upd(*db, "UPDATE T SET I = :I WHERE S = :S");
    EXPECT_EQ(upd.bind("I", 7).bind("S", "odd").execute(), 3);
    // The columns are written in lower case here and looked up in upper case below. Indexes start
    // at 0, so S is 1.
    Query sel(*db, "SELECT id, s FROM T WHERE I = :I ORDER BY ID");
    sel.bind("I", 7).open();
    std::vector<int64_t> ids;
    for (; !sel.eof(); sel.next()) ids.push_back(sel.field("ID").asInt());
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(sel.fieldIndex("S"), 1);
}

// A parameter whose type nothing in the statement tells (":X IS NULL"), and a
// value of another type on a later run, inside a transaction that must survive.
TEST_P(QueryTest, ParametersWithoutTypeContextWorkInsideATransaction) {
    db->startTransaction();
    db->execute("INSERT INTO T (ID, I) VALUES (1, 10)");
    Query q(*db, "SELECT COUNT(*) FROM T WHERE :X IS NULL OR I = :Y");
    q.bind("X", Value()).bind("Y", 0).open();
    EXPECT_EQ(q.field(0).asInt(), 1);
    // X now carries an integer where it was null before. Neither condition holds any more, so the
    // count is 0.
    q.bind("X", 5).bind("Y", 0).open();
    EXPECT_EQ(q.field(0).asInt(), 0);
    EXPECT_EQ(db->scalar("SELECT :A || '-' || :B", {{"A", "x"}, {"B", 2}}).asString(), "x-2");
    // On PostgreSQL an error in any statement above would have aborted the transaction and made
    // this insert fail.
    db->execute("INSERT INTO T (ID) VALUES (2)");
    db->commit();
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM T").asInt(), 2);
}

TEST_P(QueryTest, DatabaseErrorsCarryTheDatabaseTextAndCode) {
    db->execute("INSERT INTO T (ID) VALUES (1)");
    try {
        db->execute("INSERT INTO T (ID) VALUES (1)");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(isUniqueViolation(e)) << e.code();
        // Both databases name the unique constraint in their message but in different letter case,
        // hence toUpper.
        EXPECT_NE(toUpper(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    try {
        Query(*db, "SELECT * FROM NAO_EXISTE").open();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // PostgreSQL folds unquoted names to lower case, so the message is compared in upper case.
        EXPECT_NE(toUpper(e.what()).find("NAO_EXISTE"), std::string::npos) << e.what();
        if (isPg()) {
            EXPECT_EQ(e.code(), "42P01");
        }
    }
    // The statement has no parameter X. That is a mistake of the calling code, so it is a
    // UsageError and not a DatabaseError.
    EXPECT_THROW(Query(*db, "SELECT 1").bind("X", 1), UsageError);
}

TEST_P(QueryTest, SequencesAndTransactions) {
    // The second argument is the first number handed out. Creating the sequence again with 50 must
    // not move it.
    db->createSequence("SEQ_T", 10);
    db->createSequence("SEQ_T", 50);  // already there: untouched
    EXPECT_EQ(db->nextValue("SEQ_T"), 10);
    EXPECT_EQ(db->nextValue("seq_t"), 11);
    // The second name contains a statement. It must be taken whole as an unknown name, and table T
    // is still used further down.
    for (const char* unknown : {"SEQ_NADA", "SEQ_T; DROP TABLE T"}) {
        try {
            db->nextValue(unknown);
            FAIL() << unknown;
        } catch (const DatabaseError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Sequence ") + unknown + " não existe!");
        }
    }
    EXPECT_FALSE(db->inTransaction());
    db->startTransaction();
    EXPECT_TRUE(db->inTransaction());
    EXPECT_THROW(db->startTransaction(), UsageError);
    // Takes 12, which decides the last check: after the rollback the file gives 12 again and the
    // server goes on to 13.
    db->nextValue("SEQ_T");
    // On PostgreSQL a failed statement would abort the transaction, so the missing sequence must
    // be reported without causing that; the insert that follows depends on it.
    EXPECT_THROW(db->nextValue("SEQ_NADA"), DatabaseError);  // the transaction goes on
    db->execute("INSERT INTO T (ID) VALUES (1)");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM T").asInt(), 1);
    db->rollback();
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM T").asInt(), 0);
    // The sequence table of the file rolls back with the transaction; a server
    // sequence never hands a number out twice, so its gap stays.
    EXPECT_EQ(db->nextValue("SEQ_T"), isPg() ? 13 : 12);
}

TEST_P(QueryTest, FailedStatementInsideTransactionLeavesNothingCommitted) {
    db->startTransaction();
    db->execute("INSERT INTO T (ID) VALUES (1)");
    EXPECT_THROW(db->execute("INSERT INTO T (ID) VALUES (1)"), DatabaseError);
    // The server refuses to confirm a transaction that lost a statement; the
    // file keeps the statements that worked. Either way nothing half-done is
    // committed without the caller hearing of it.
    if (isPg()) {
        // The refused commit still ends the transaction, as the check after the branch expects on
        // both backends.
        EXPECT_THROW(db->commit(), DatabaseError);
    } else {
        db->commit();
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM T").asInt(), isPg() ? 0 : 1);
}

TEST_P(QueryTest, RegisteredFunctionsAreCallableFromSql) {
    if (isPg()) {
        // The server runs its own implementation, created with the schema.
        db->executeScript(
            "CREATE FUNCTION DOBRO(x bigint) RETURNS bigint LANGUAGE sql IMMUTABLE "
            "AS 'SELECT x * 2';"
            "CREATE FUNCTION FALHA() RETURNS bigint LANGUAGE plpgsql "
            "AS $$BEGIN RAISE EXCEPTION 'falhou aqui'; END$$;");
        // On the server registering only checks that a function with this name and number of
        // arguments exists. DOBRO takes one argument, so asking for three fails like an unknown
        // name.
        EXPECT_THROW(db->registerFunction("NAO_EXISTE", 1, {}), UsageError);
        EXPECT_THROW(db->registerFunction("DOBRO", 3, {}), UsageError);
    }
    // This body answers on SQLite; on PostgreSQL the function created above does. It tests for
    // null itself so that both return null for null.
    db->registerFunction("DOBRO", 1, [](const std::vector<Value>& a) {
        return a[0].isNull() ? Value() : Value(a[0].asInt() * 2);
    });
    EXPECT_EQ(db->scalar("SELECT DOBRO(:X)", {{"X", 21}}).asInt(), 42);
    EXPECT_TRUE(db->scalar("SELECT DOBRO(NULL)").isNull());
    db->registerFunction("FALHA", 0, [](const std::vector<Value>&) -> Value {
        throw std::runtime_error("falhou aqui");
    });
    try {
        db->scalar("SELECT FALHA()");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // The message must arrive exactly as thrown, with no prefix or context added by the
        // database.
        EXPECT_STREQ(e.what(), "falhou aqui");
    }
}

// Rows are read one by one while other statements run on the same session
// (lookups per row, writes, a transaction begun midway).
TEST_P(QueryTest, OpenQueryAndOtherStatementsInterleave) {
    db->executeScript(ddl("CREATE TABLE LOG (N INTEGER)"));
    Query ins(*db, "INSERT INTO T (ID, I) VALUES (:ID, :I)");
    for (int i = 1; i <= 300; ++i) ins.bind("ID", i).bind("I", i * 10).execute();
    Query rows(*db, "SELECT ID, I FROM T ORDER BY ID");
    Query lookup(*db, "SELECT I FROM T WHERE ID = :ID");
    Query log(*db, "INSERT INTO LOG (N) VALUES (:N)");
    int64_t seen = 0, sum = 0;
    for (rows.open(); !rows.eof(); rows.next()) {
        int64_t id = rows.field("ID").asInt();
        // Also proves that no row is skipped or repeated while other statements run between the
        // reads.
        ASSERT_EQ(id, ++seen);
        if (id == 100) {
            // Begun while rows is still open, so the remaining 200 rows are read inside the
            // transaction.
            db->startTransaction();
            EXPECT_TRUE(db->inTransaction());
        }
        if (id % 3 == 0) {
            // Looks up the mirrored row: id 3 reads row 298 and adds 2980. The 100 ids divisible
            // by 3 sum to 15150, so the total is 10 * (30100 - 15150) = 149500.
            lookup.bind("ID", 301 - id).open();
            sum += lookup.field(0).asInt();
            log.bind("N", id).execute();
        }
    }
    EXPECT_EQ(seen, 300);
    EXPECT_EQ(sum, 149500);  // 10 * (301 - id) for every third id
    EXPECT_TRUE(db->inTransaction());
    db->commit();
    // Log rows for ids 3 to 99 were written before the transaction began and the others inside it;
    // together they are 100.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM LOG").asInt(), 100);
    // A query left open does not block the next statement.
    Query left(*db, "SELECT ID FROM T");
    // Stays on its first row without being read to the end. The delete must work meanwhile, and
    // the field must still be readable afterwards.
    left.open();
    EXPECT_EQ(db->execute("DELETE FROM LOG"), 100);
    EXPECT_EQ(left.field(0).isNull(), false);
}
