#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"

using namespace hostdb;

class QueryTest : public ::testing::Test {
protected:
    TempDbFile file;
    SqliteConnection db{file.path()};
    void SetUp() override {
        db.executeScript(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, I INTEGER, F REAL, S TEXT, D DATE, "
            "DT TIMESTAMP, B BLOB)");
    }
};

TEST_F(QueryTest, EveryTypeRoundTripsThroughBindAndRead) {
    Blob blob{{0x01, 0xFF, 0x7F, 0x80, 'a'}};
    struct Case {
        const char* column;
        Value value;
    } cases[] = {
        {"I", Value()},
        {"I", Value(int64_t{-9007199254740993})},
        {"F", Value(1234567.125)},
        {"S", Value("O'Brien \"x\" ação ç Ü")},
        {"S", Value("")},
        {"D", Value(Date(2024, 2, 29))},
        {"DT", Value(DateTime(Date(1999, 12, 31), 23, 59, 58))},
        {"B", Value(blob)},
    };
    int id = 0;
    for (auto& c : cases) {
        ++id;
        std::string col = c.column;
        Query ins(db, "INSERT INTO T (ID, " + col + ") VALUES (:ID, :V)");
        ins.bind("id", id).bind("v", c.value);
        EXPECT_EQ(ins.execute(), 1);
        Query sel(db, "SELECT " + col + " FROM T WHERE ID = :ID");
        sel.bind("ID", id);
        sel.open();
        ASSERT_FALSE(sel.eof());
        EXPECT_EQ(sel.field(col), c.value) << col << " case " << id;
        EXPECT_EQ(sel.field(0), c.value);
    }
}

TEST_F(QueryTest, ReusedStatementRebindsAndReportsRowsChanged) {
    Query ins(db, "INSERT INTO T (ID, S) VALUES (:ID, :S)");
    for (int i = 1; i <= 5; ++i) ins.bind("ID", i).bind("S", i % 2 ? "odd" : "even").execute();
    Query upd(db, "UPDATE T SET I = :I WHERE S = :S");
    EXPECT_EQ(upd.bind("I", 7).bind("S", "odd").execute(), 3);
    Query sel(db, "SELECT id, s FROM T WHERE I = :I ORDER BY ID");
    sel.bind("I", 7).open();
    std::vector<int64_t> ids;
    for (; !sel.eof(); sel.next()) ids.push_back(sel.field("ID").asInt());
    EXPECT_EQ(ids, (std::vector<int64_t>{1, 3, 5}));
    EXPECT_EQ(sel.fieldIndex("S"), 1);
}

TEST_F(QueryTest, DatabaseErrorsCarryTheDatabaseTextAndCode) {
    db.execute("INSERT INTO T (ID) VALUES (1)");
    try {
        db.execute("INSERT INTO T (ID) VALUES (1)");
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed"), std::string::npos);
        EXPECT_EQ(e.nativeCode(), 1555);  // SQLITE_CONSTRAINT_PRIMARYKEY
    }
    EXPECT_THROW(Query(db, "SELECT * FROM NAO_EXISTE").open(), DatabaseError);
    EXPECT_THROW(Query(db, "SELECT 1").bind("X", 1), UsageError);
}

TEST_F(QueryTest, SequencesAndTransactions) {
    db.createSequence("SEQ_T", 10);
    EXPECT_EQ(db.nextValue("SEQ_T"), 10);
    EXPECT_EQ(db.nextValue("seq_t"), 11);
    try {
        db.nextValue("SEQ_NADA");
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "Sequence SEQ_NADA não existe!");
    }
    EXPECT_FALSE(db.inTransaction());
    db.startTransaction();
    EXPECT_TRUE(db.inTransaction());
    db.nextValue("SEQ_T");
    db.execute("INSERT INTO T (ID) VALUES (1)");
    db.rollback();
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM T").asInt(), 0);
    EXPECT_EQ(db.nextValue("SEQ_T"), 12);  // the rolled-back increment is gone too
}

TEST_F(QueryTest, RegisteredFunctionsAreCallableFromSql) {
    db.registerFunction("DOBRO", 1, [](const std::vector<Value>& a) {
        return a[0].isNull() ? Value() : Value(a[0].asInt() * 2);
    });
    EXPECT_EQ(db.scalar("SELECT DOBRO(:X)", {{"X", 21}}).asInt(), 42);
    EXPECT_TRUE(db.scalar("SELECT DOBRO(NULL)").isNull());
    db.registerFunction("FALHA", 0, [](const std::vector<Value>&) -> Value {
        throw std::runtime_error("falhou aqui");
    });
    EXPECT_THROW(db.scalar("SELECT FALHA()"), DatabaseError);
}
