#include <gtest/gtest.h>

#include <stdexcept>

#include "TestDb.h"

using namespace hostdb;

class TransactionScopeTest : public BackendTest {
  protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped()) return;
        db->executeScript(ddl("CREATE TABLE T (ID INTEGER PRIMARY KEY)"));
    }
    // Rows another session sees: only what was committed.
    int64_t committed() {
        auto other = testDb->connect();
        return other->scalar("SELECT COUNT(*) FROM T").asInt();
    }
};
KALVO_BACKEND_SUITE(TransactionScopeTest);

// Who ends the transaction: a scope that opened it, and only that one.
TEST_P(TransactionScopeTest, EndsOnlyWhatItOwns) {
    enum class Caller { None, Commits, RollsBack };
    struct Case {
        const char* name;
        bool callerOpens;  // a transaction open before the scope
        bool nested;       // a second scope inside the first
        bool fails;        // the work throws before commit()
        Caller caller;     // what the caller does afterwards, when it opened one
        bool ownsOuter;
        bool openAfter;  // still in a transaction when the scopes are left
        int64_t rows;    // committed rows in the end
    } cases[] = {
        {"owns and commits", false, false, false, Caller::None, true, false, 1},
        {"owns, exception rolls back", false, false, true, Caller::None, true, false, 0},
        {"joins: commit() leaves it open", true, false, false, Caller::Commits, false, true, 1},
        {"joins: the caller may still undo", true, false, false, Caller::RollsBack, false, true, 0},
        {"joins: exception leaves the caller's open", true, false, true, Caller::Commits, false,
         true, 1},
        {"nested inside an owned one", false, true, false, Caller::None, true, false, 1},
        {"nested, outer fails after inner commit", false, true, true, Caller::None, true, false, 0},
    };
    int64_t id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->execute("DELETE FROM T");
        if (c.callerOpens) db->startTransaction();
        bool owned = false;
        try {
            TransactionScope outer(*db);
            owned = outer.owns();
            EXPECT_TRUE(db->inTransaction());
            db->execute("INSERT INTO T (ID) VALUES (:ID)", {{"ID", ++id}});
            if (c.nested) {
                TransactionScope inner(*db);
                EXPECT_FALSE(inner.owns());
                db->execute("INSERT INTO T (ID) VALUES (:ID)", {{"ID", ++id}});
                inner.commit();
                EXPECT_TRUE(db->inTransaction());  // the inner scope ended nothing
                EXPECT_EQ(committed(), 0);
            }
            if (c.fails) throw std::runtime_error("falha");
            outer.commit();
            outer.commit();  // a second commit is harmless
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(owned, c.ownsOuter);
        EXPECT_EQ(db->inTransaction(), c.openAfter);
        if (c.caller == Caller::Commits) db->commit();
        if (c.caller == Caller::RollsBack) db->rollback();
        EXPECT_FALSE(db->inTransaction());
        // A failure inside a joined scope keeps the row it wrote: the caller decides.
        EXPECT_EQ(committed(), c.rows * (c.nested ? 2 : 1));
    }
}
