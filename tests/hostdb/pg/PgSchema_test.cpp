#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Query.h"
#include "hostdb/pg/PgConnection.h"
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

// A database made before a server function existed gets it when opened.
TEST(PgSchema, OpeningRecreatesMissingServerFunctions) {
    KALVO_SKIP_WITHOUT_PG();
    TempPgDatabase database;
    DatabaseLocation where;
    where.pgConnInfo = database.connInfo();
    {
        auto db = openDatabase(where, true);
        db->executeScript(
            "DROP FUNCTION kalvo_fis.contra_partida(numeric, numeric);"
            "DROP TRIGGER apuracao_contabil_ordem ON kalvo_fis.apuracao_contabil");
    }
    auto db = openDatabase(where, false);
    EXPECT_EQ(db->scalar("SELECT CONTRA_PARTIDA(1, 1)").asString(), "");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM pg_trigger WHERE tgname = 'apuracao_contabil_ordem'")
                  .asInt(),
              1);
}

// The flag chooses the server with an empty string (libpq's PG* variables);
// the command line refuses a string that carries a password, in either form.
TEST(PgSchema, EmptyConnectionStringUsesTheEnvironment) {
    DatabaseLocation where;
    where.pg = true;
    EXPECT_TRUE(where.usesPg());
    EXPECT_FALSE(DatabaseLocation{}.usesPg());
    EXPECT_TRUE(connInfoHasPassword("host=h password='a b'"));
    EXPECT_TRUE(connInfoHasPassword("postgresql://u:segredo@h/db"));
    EXPECT_FALSE(connInfoHasPassword("host=h dbname=d"));
    EXPECT_FALSE(connInfoHasPassword(""));
}
