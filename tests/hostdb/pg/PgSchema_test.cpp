#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/schema/Database.h"
#include "hostdb/schema/Schema.h"

using namespace hostdb;

// The whole host schema, its reference data and the SQL functions build on a
// server database, each table in its own schema, and open again as current.
TEST(PgSchema, CreatesLoadsAndReopensOnTheServer) {
    KALVO_SKIP_WITHOUT_PG();
    TempPgDatabase database;
    auto db = openDatabase({"", database.connInfo()}, true);
    ASSERT_EQ(db->backend(), Backend::Postgres);
    for (const auto& t : schema::tables()) {
        Value where = db->scalar(
            "SELECT table_schema FROM information_schema.tables WHERE table_name = LOWER(:N)",
            {{"N", t.name}});
        EXPECT_EQ(toUpper(where.asString()), toUpper(t.schema)) << t.name;
    }
    EXPECT_EQ(schema::storedVersion(*db), schema::kSchemaVersion);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM VERSAO_LEIAUTE_SPED").asInt(), 0);
    // Every view runs on the server.
    for (const auto& v : schema::views())
        EXPECT_NO_THROW(db->scalar("SELECT COUNT(*) FROM " + v.name)) << v.name;

    auto again = openDatabase({"", database.connInfo()}, false);
    EXPECT_EQ(again->scalar("SELECT NIVEL('1.1.01')").asInt(), 3);
    again->execute("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 1)");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM CLAUSULA_IN").asInt(), 0);
}
