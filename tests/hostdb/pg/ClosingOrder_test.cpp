#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/pg/PgConnection.h"
#include "hostdb/schema/Database.h"

using namespace hostdb;

// Two sessions change the closing state of two periods of one company at
// once. Each window checks the order ("no earlier period open", "no later
// period closed") before saving, so both may pass their checks; on the server
// the check is made again with the write, one company's change at a time,
// and the later of two crossing changes is refused.
class ClosingOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        KALVO_SKIP_WITHOUT_PG();
        pg_ = std::make_unique<TempPgDatabase>();
        where_.pgConnInfo = pg_->connInfo();
        first = openDatabase(where_, true);
        first->executeScript(
            "INSERT INTO EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'A'), (2, 'B');"
            "INSERT INTO APURACAO_CONTABIL (ID_APURACAO_CONTABIL, CODIGO_EMPRESA, DATA_INICIAL,"
            " DATA_FINAL) VALUES (1, 1, '2023-01-01', '2023-12-31'),"
            " (2, 1, '2024-01-01', '2024-12-31'), (3, 2, '2023-01-01', '2023-12-31'),"
            " (4, 2, '2024-01-01', '2024-12-31')");
        second = openDatabase(where_);
    }

    static void close(Connection& c, int64_t id) {
        c.execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = :D, USUARIO_FECHAMENTO = 'ANA'"
            " WHERE ID_APURACAO_CONTABIL = :ID",
            {{"D", Date(2025, 3, 1)}, {"ID", id}});
    }
    static void reopen(Connection& c, int64_t id) {
        c.execute(
            "UPDATE APURACAO_CONTABIL SET DATA_FECHAMENTO = NULL, USUARIO_FECHAMENTO = NULL"
            " WHERE ID_APURACAO_CONTABIL = :ID",
            {{"ID", id}});
    }
    bool closed(int64_t id) {
        return !first
                    ->scalar(
                        "SELECT DATA_FECHAMENTO FROM APURACAO_CONTABIL"
                        " WHERE ID_APURACAO_CONTABIL = :ID",
                        {{"ID", id}})
                    .isNull();
    }

    std::unique_ptr<TempPgDatabase> pg_;
    DatabaseLocation where_;
    std::unique_ptr<Connection> first, second;
};

TEST_F(ClosingOrder, CrossingChangesOfOneCompanyAreSerialisedAndChecked) {
    const std::string earlierOpen =
        "Operação não permitida! Existem períodos de apuração anterior ao atual em aberto.";
    const std::string laterClosed =
        "Operação não permitida! Existem períodos de apuração posterior ao atual já fechados.";
    enum Action { Close, Reopen };
    struct Case {
        const char* name;
        bool closedBefore[2];  // 2023, 2024
        Action firstDoes;
        int64_t firstOn;
        bool firstCommits;
        Action secondDoes;
        int64_t secondOn;
        std::string refusal;  // of the second session; "" when it goes through
        bool closedAfter[2];
    } cases[] = {
        {"closing both years in order", {false, false}, Close, 1, true, Close, 2, "", {true, true}},
        {"the earlier closing undone",
         {false, false},
         Close,
         1,
         false,
         Close,
         2,
         earlierOpen,
         {false, false}},
        {"reopening the earlier year while the later closes",
         {true, false},
         Reopen,
         1,
         true,
         Close,
         2,
         earlierOpen,
         {false, false}},
        {"closing the later year while the earlier reopens",
         {true, false},
         Close,
         2,
         true,
         Reopen,
         1,
         laterClosed,
         {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reopen(*first, 2);
        reopen(*first, 1);
        for (int64_t id : {1, 2})
            if (c.closedBefore[id - 1]) close(*first, id);

        first->startTransaction();
        (c.firstDoes == Close ? close : reopen)(*first, c.firstOn);

        std::atomic<bool> done{false};
        std::string refusal;
        std::thread other([&] {
            try {
                (c.secondDoes == Close ? close : reopen)(*second, c.secondOn);
            } catch (const DatabaseError& e) {
                refusal = e.what();
            }
            done = true;
        });
        // The second waits for the first transaction instead of deciding on
        // what the first has not committed yet.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done.load());
        // Another company is not held up meanwhile.
        auto third = openDatabase(where_);
        close(*third, 3);
        reopen(*third, 3);

        if (c.firstCommits)
            first->commit();
        else
            first->rollback();
        other.join();
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(closed(1), c.closedAfter[0]);
        EXPECT_EQ(closed(2), c.closedAfter[1]);
    }
}

// Changes that keep the order, and any other change of a row, go through as
// before; one that breaks it alone is refused with the window's text.
TEST_F(ClosingOrder, SingleSessionChanges) {
    EXPECT_THROW(close(*first, 2), DatabaseError);
    close(*first, 1);
    close(*first, 2);
    first->execute("UPDATE APURACAO_CONTABIL SET ECD_NOME_ARQUIVO_RTF = 'x.rtf'");
    // Another program, whose search_path does not list the host schemas.
    PgConnection console(where_.pgConnInfo);
    console.executeScript("SET search_path TO public");
    try {
        console.executeScript(
            "UPDATE kalvo_fis.apuracao_contabil SET data_fechamento = NULL"
            " WHERE id_apuracao_contabil = 1");
        ADD_FAILURE() << "reopened from another program";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(),
                     "Operação não permitida! Existem períodos de apuração posterior ao atual "
                     "já fechados.");
    }
    try {
        reopen(*first, 1);
        ADD_FAILURE() << "reopened before the later year";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(),
                     "Operação não permitida! Existem períodos de apuração posterior ao atual "
                     "já fechados.");
    }
    reopen(*first, 2);
    reopen(*first, 1);
    EXPECT_FALSE(closed(1));
}
