/*
 * Runs a dataset that caches its changes against a three-row table, once for each backend. Edits,
 * inserts and deletes collect in the dataset, applyUpdates sends them through the statements given
 * to setUpdateObject, and commitUpdates then ends the pending state. The tests compare both sides:
 * the values and states the dataset shows, and the stored rows, which are read back by a separate
 * query on the same connection.
 */
#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Dataset.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"

using namespace hostdb;

class DatasetTest : public BackendTest {
  protected:
    // Built on *db. As a member of the derived class it is destroyed before the base's db, so the
    // connection outlives it.
    std::unique_ptr<Dataset> ds;

    void SetUp() override {
        BackendTest::SetUp();
        // A skip in the base only returns from the base's SetUp; without this check the code would
        // go on with db still null.
        if (IsSkipped()) return;
        // The CHECK gives the tests a value that the cache accepts and the database refuses.
        db->executeScript(ddl(
            "CREATE TABLE PESSOA (CODIGO INTEGER PRIMARY KEY, NOME TEXT NOT NULL "
            "CHECK (NOME <> 'proibido'), FOTO BLOB);"
            "INSERT INTO PESSOA VALUES (1, 'Ana', NULL), (2, 'Bia', NULL), (3, 'Caio', NULL);"));
        ds =
            std::make_unique<Dataset>(*db, "SELECT CODIGO, NOME, FOTO FROM PESSOA ORDER BY CODIGO");
        // Order is update, insert, delete. An OLD_ parameter carries the value the row was read
        // with and a plain one the edited value, so changing key 1 to 10 sets CODIGO = 10 where
        // CODIGO = 1.
        ds->setUpdateObject(
            {"UPDATE PESSOA SET CODIGO = :CODIGO, NOME = :NOME, FOTO = :FOTO "
             "WHERE CODIGO = :OLD_CODIGO",
             "INSERT INTO PESSOA (CODIGO, NOME, FOTO) VALUES (:CODIGO, :NOME, :FOTO)",
             "DELETE FROM PESSOA WHERE CODIGO = :OLD_CODIGO"});
        ds->open();
    }
    // Reads the table and not the dataset, so changes still in the cache do not show. The ORDER BY
    // makes the text comparable: the starting rows give "1=Ana;2=Bia;3=Caio;".
    std::string names() {
        std::string s;
        Query q(*db, "SELECT CODIGO, NOME FROM PESSOA ORDER BY CODIGO");
        for (q.open(); !q.eof(); q.next())
            s += q.field(0).asString() + "=" + q.field(1).asString() + ";";
        return s;
    }
};
KALVO_BACKEND_SUITE(DatasetTest);

TEST_P(DatasetTest, EditsStayInTheCacheUntilApplied) {
    ds->locate("codigo", 2);
    ds->edit();
    ds->setValue("NOME", "Beatriz");
    EXPECT_TRUE(ds->isModified("NOME"));
    EXPECT_EQ(ds->oldValue("NOME").asString(), "Bia");
    ds->post();
    ds->append();
    ds->setValue("CODIGO", 4);
    ds->setValue("NOME", "Davi");
    ds->post();
    ds->first();
    ds->remove();
    EXPECT_TRUE(ds->updatesPending());
    // By now row 2 is renamed, row 4 added and row 1 removed, all in the cache only.
    EXPECT_EQ(names(), "1=Ana;2=Bia;3=Caio;");
    ds->applyUpdates();
    EXPECT_TRUE(ds->updatesPending());  // kept until committed
    ds->commitUpdates();
    EXPECT_FALSE(ds->updatesPending());
    EXPECT_EQ(names(), "2=Beatriz;3=Caio;4=Davi;");
}

TEST_P(DatasetTest, KeyChangeUpdatesExactlyTheOldRow) {
    ds->locate("CODIGO", 1);
    ds->edit();
    ds->setValue("CODIGO", 10);
    ds->post();
    ds->applyUpdates();
    ds->commitUpdates();
    EXPECT_EQ(names(), "2=Bia;3=Caio;10=Ana;");
}

// Row 1 gets a valid name and row 3 one the CHECK refuses, so the apply fails with one good
// statement beside the bad one.
TEST_P(DatasetTest, FailedApplyRollsBackEverythingAndKeepsTheCacheForRetry) {
    ds->locate("CODIGO", 1);
    ds->edit();
    ds->setValue("NOME", "Alice");
    ds->post();
    ds->locate("CODIGO", 3);
    ds->edit();
    ds->setValue("NOME", "proibido");
    ds->post();
    try {
        ds->applyUpdates();
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(isCheckViolation(e)) << e.code() << " " << e.what();
    }
    // No transaction was open before applyUpdates, so the one it ran in was its own and must be
    // closed again after the failure.
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(names(), "1=Ana;2=Bia;3=Caio;");  // the first, successful statement was undone
    ASSERT_TRUE(ds->updatesPending());
    // The cursor is on row 3, so the bad name is replaced without a new locate. The retry then
    // also writes Alice, which stayed in the cache.
    ds->edit();
    ds->setValue("NOME", "Cauã");
    ds->post();
    ds->applyUpdates();
    ds->commitUpdates();
    EXPECT_EQ(names(), "1=Alice;2=Bia;3=Cauã;");
}

TEST_P(DatasetTest, ApplyInsideCallersTransactionLeavesCommitToTheCaller) {
    ds->first();
    ds->remove();
    db->startTransaction();
    ds->applyUpdates();
    EXPECT_TRUE(db->inTransaction());
    db->rollback();
    EXPECT_EQ(names(), "1=Ana;2=Bia;3=Caio;");
    // The rollback restored the table only. The cached delete has to be dropped as well before row
    // 1 returns to the dataset.
    ds->cancelUpdates();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->value("NOME").asString(), "Ana");
}

TEST_P(DatasetTest, RowChangedByAnotherSessionIsReportedNotLost) {
    ds->locate("CODIGO", 2);
    ds->edit();
    ds->setValue("NOME", "X");
    ds->post();
    // Deletes the row behind the dataset's back, on the same connection. The cached UPDATE for key
    // 2 then matches no row, which must be an error and not a silent success.
    db->execute("DELETE FROM PESSOA WHERE CODIGO = 2");
    EXPECT_THROW(ds->applyUpdates(), DatabaseError);
}

TEST_P(DatasetTest, AbortInBeforePostKeepsTheEditWithTheUsersValues) {
    int afterPost = 0;
    // Throwing from this handler stops the post: the exception reaches the caller, afterPost does
    // not run, and the record stays in Edit with the empty name still in it.
    ds->beforePost = [](Dataset& d) {
        if (d.value("NOME").asString().empty()) throw Abort{};
    };
    ds->afterPost = [&](Dataset&) { ++afterPost; };
    ds->edit();
    ds->setValue("NOME", "");
    EXPECT_THROW(ds->post(), Abort);
    EXPECT_EQ(ds->state(), DatasetState::Edit);
    EXPECT_EQ(ds->value("NOME").asString(), "");
    EXPECT_EQ(afterPost, 0);
    ds->setValue("NOME", "Ana Maria");
    ds->post();
    EXPECT_EQ(afterPost, 1);
    EXPECT_EQ(ds->state(), DatasetState::Browse);
}

TEST_P(DatasetTest, ValidatorRefusesAValueBeforeItReachesTheRecord) {
    ds->setValidator("NOME", [](Dataset&, const Value& v) {
        if (v.asString().size() > 5) throw std::runtime_error("Nome longo demais");
    });
    ds->edit();
    // The validator was set for "NOME" and runs for "nome", so field names ignore case. The name
    // has nine letters, over the limit of 5, and the old value stays unmodified.
    EXPECT_THROW(ds->setValue("nome", "Anastácia"), std::runtime_error);
    EXPECT_EQ(ds->value("NOME").asString(), "Ana");
    EXPECT_FALSE(ds->isModified("NOME"));
}

TEST_P(DatasetTest, BlobFieldsAreCachedAndWritten) {
    Blob rtf{{'{', '\\', 'r', 't', 'f', '1', '}', 0xE7}};
    ds->edit();
    ds->setValue("FOTO", rtf);
    ds->post();
    ds->applyUpdates();
    ds->commitUpdates();
    // Reads the rows again from the database, so the blob compared below is the stored one and not
    // the cached copy.
    ds->refresh();
    EXPECT_EQ(ds->value("CODIGO").asInt(), 1);
    EXPECT_EQ(ds->value("FOTO").asBlob(), rtf);
}

TEST_P(DatasetTest, CommentOnlyUpdateObjectCachesRowsAndWritesNothing) {
    // The false condition yields the columns without rows, so the single record counted later is
    // the appended one, which stays in the dataset after commitUpdates.
    Dataset crit(*db, "SELECT '' CONECTOR, '' CAMPO FROM PESSOA WHERE 1 = 0");
    crit.setUpdateObject({"/* inserido para permitir alterar */",
                          "/* inserido para permitir inserir */",
                          "/* inserido para permitir excluir */"});
    crit.open();
    EXPECT_TRUE(crit.isEmpty());
    crit.append();
    crit.setValue("CAMPO", "NOME");
    crit.post();
    crit.applyUpdates();
    crit.commitUpdates();
    EXPECT_EQ(crit.recordCount(), 1);
    EXPECT_EQ(crit.value("CAMPO").asString(), "NOME");
    EXPECT_EQ(names(), "1=Ana;2=Bia;3=Caio;");
}

TEST_P(DatasetTest, CursorEventsAndStates) {
    std::vector<std::string> seen;
    // Set after open(), so the list starts with the first move and not with the opening position
    // on Ana.
    ds->afterScroll = [&](Dataset& d) { seen.push_back(d.value("NOME").asString()); };
    EXPECT_THROW(ds->setValue("NOME", "x"), UsageError);  // browse state
    ds->next();
    ds->next();
    ds->next();  // past the end: stays on the last row
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(seen, (std::vector<std::string>{"Bia", "Caio", "Caio"}));
    ds->edit();
    ds->setValue("NOME", "Carlos");
    ds->first();  // moving posts the pending edit
    EXPECT_EQ(ds->state(), DatasetState::Browse);
    EXPECT_TRUE(ds->updatesPending());
    ds->setParam("X", 1);
    ds->close();
    EXPECT_FALSE(ds->hasCurrent());
    Dataset empty(*db, "SELECT CODIGO, NOME, FOTO FROM PESSOA WHERE CODIGO = :X");
    empty.setParam("X", 99);
    empty.open();
    EXPECT_TRUE(empty.isEmpty());
    empty.edit();  // editing an empty set inserts
    EXPECT_EQ(empty.state(), DatasetState::Insert);
    // Cancelling the insert takes the new record away again, leaving the set empty.
    empty.cancel();
    EXPECT_TRUE(empty.isEmpty());
}
