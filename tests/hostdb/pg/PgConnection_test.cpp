#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/pg/PgConnection.h"

using namespace hostdb;

TEST(PgConnInfo, PasswordsNeverReachATextThatIsShown) {
    struct Case {
        std::string text, secret;
    } cases[] = {
        {"host=db password=segredo1 user=ana", "segredo1"},
        {"host=db password = 'seg redo\\'2' user=ana", "redo"},
        {"connection to postgresql://ana:segredo3@db:5432/kalvo failed", "segredo3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(redactPassword(c.text).find(c.secret), std::string::npos) << c.text;
        EXPECT_EQ(redactConnInfo(c.text).find(c.secret), std::string::npos) << c.text;
    }
    EXPECT_EQ(redactConnInfo("host=db password=x user=ana"), "user=ana host=db");

    // A refused connection names the server but not the password.
    try {
        PgConnection c("host=127.0.0.1 port=1 connect_timeout=2 user=ana password=segredo4");
        FAIL() << "connected";
    } catch (const DatabaseError& e) {
        std::string text = e.what();
        EXPECT_EQ(text.find("segredo4"), std::string::npos) << text;
        EXPECT_NE(text.find("host=127.0.0.1"), std::string::npos) << text;
        EXPECT_EQ(e.code(), "08001");
    }
}

// A password inside another value (a connection string or URI given as
// dbname) is refused before connecting and never appears in a message.
TEST(PgConnInfo, NestedPasswordsAreRefusedAndNeverShown) {
    const std::string cases[] = {
        "dbname='host=127.0.0.1 port=1 password=segredo5'",
        "host=127.0.0.1 dbname=postgresql://ana:segredo5@127.0.0.1:1/kalvo",
        "postgresql://127.0.0.1:1/?dbname=host%3D127.0.0.1%20password%3Dsegredo5",
    };
    for (const auto& info : cases) {
        SCOPED_TRACE(info);
        EXPECT_TRUE(connInfoHasPassword(info));
        EXPECT_TRUE(connInfoHasNestedPassword(info));
        EXPECT_EQ(redactConnInfo(info).find("segredo5"), std::string::npos);
        try {
            PgConnection c(info);
            ADD_FAILURE() << "connected";
        } catch (const DatabaseError& e) {
            std::string text = e.what();
            EXPECT_EQ(text.find("segredo5"), std::string::npos) << text;
            EXPECT_NE(text.find("senha dentro de outro valor"), std::string::npos) << text;
        }
    }
    EXPECT_FALSE(connInfoHasNestedPassword("host=db password=x"));
    EXPECT_FALSE(connInfoHasPassword("host=db dbname=kalvo user=ana"));
}

// A server that takes the connection and never answers is given up within
// the connection timeout, with a message that says so.
TEST(PgConnInfo, ASilentServerEndsWithinTheTimeout) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    ASSERT_EQ(::listen(listener, 4), 0);  // the kernel completes the handshake; nobody answers
    const std::string info = "host=127.0.0.1 port=" + std::to_string(ntohs(addr.sin_port)) +
                             " connect_timeout=2 sslmode=disable user=ana dbname=kalvo";
    auto start = std::chrono::steady_clock::now();
    try {
        PgConnection c(info);
        ADD_FAILURE() << "connected";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("não respondeu"), std::string::npos) << e.what();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    ::close(listener);
}

class PgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        KALVO_SKIP_WITHOUT_PG();
        database = std::make_unique<TempPgDatabase>();
        db = std::make_unique<PgConnection>(database->connInfo());
    }
    std::unique_ptr<TempPgDatabase> database;
    std::unique_ptr<PgConnection> db;
};

TEST_F(PgTest, TablesWithoutSchemaResolveThroughTheHostSchemas) {
    db->createSchemas();
    db->executeScript(
        "CREATE TABLE kalvo_fis.EMPRESA (CODIGO_EMPRESA integer PRIMARY KEY);"
        "CREATE TABLE kalvo_mat.MATERIAL (ID integer);"
        "INSERT INTO EMPRESA VALUES (1);");
    // A second session finds them by bare name too.
    PgConnection other(database->connInfo());
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM EMPRESA").asInt(), 1);
    EXPECT_EQ(other.scalar("SELECT COUNT(*) FROM MATERIAL").asInt(), 0);
    other.createSequence("SEQ_EMPRESA");
    EXPECT_EQ(db->scalar("SELECT schemaname FROM pg_sequences WHERE sequencename = 'seq_empresa'")
                  .asString(),
              "kalvo");
}

TEST_F(PgTest, ServerTypesReadAsTheirValueTypes) {
    struct Case {
        const char* expr;
        Value expected;
    } cases[] = {
        {"CAST(12.50 AS numeric(15,2))", Value(12.5)},
        {"CAST(12 AS numeric(10,0))", Value(int64_t{12})},
        {"SUM(x) FROM (VALUES (1), (2)) v(x)", Value(int64_t{3})},
        {"CAST(1.5 AS real)", Value(1.5)},
        {"CAST(7 AS smallint)", Value(int64_t{7})},
        {"true", Value(int64_t{1})},
        {"CAST('2024-02-29 10:20:30.75' AS timestamp)",
         Value(DateTime(Date(2024, 2, 29), 10, 20, 30))},
        {"CAST('infinity' AS date)", Value("infinity")},
        {"CAST('ab ' AS char(3))", Value("ab ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db->scalar(std::string("SELECT ") + c.expr), c.expected) << c.expr;
}

TEST_F(PgTest, ColumnNamesComeOutAsTheHostWritesThem) {
    Query q(*db, "SELECT 1 AS codigo, 2 AS \"Misto\", 3 AS NOME_EMPRESA");
    q.open();
    EXPECT_EQ(q.fieldName(0), "CODIGO");
    EXPECT_EQ(q.fieldName(1), "Misto");
    EXPECT_EQ(q.fieldName(2), "NOME_EMPRESA");
}

// Server-side code reads the session the host set, also after a rollback
// undid the setting made inside the transaction.
TEST_F(PgTest, SessionStateReachesTheServer) {
    auto setting = [&](const char* name) {
        return db->scalar("SELECT current_setting(:N, true)", {{"N", name}}).asString();
    };
    db->session().company = 12;
    db->session().userName = "ANA";
    EXPECT_EQ(setting("kalvo.empresa"), "12");
    EXPECT_EQ(setting("kalvo.usuario"), "ANA");
    db->startTransaction();
    db->session().company = 13;
    EXPECT_EQ(setting("kalvo.empresa"), "13");
    db->rollback();
    EXPECT_EQ(setting("kalvo.empresa"), "13");
    db->session().company.reset();
    db->session().language = 3;
    EXPECT_EQ(setting("kalvo.empresa"), "");
    EXPECT_EQ(setting("kalvo.idioma"), "3");
}

// Many short-lived statements: the server-side prepared statements are freed.
TEST_F(PgTest, DroppedStatementsAreDeallocated) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(db->scalar("SELECT :I", {{"I", i}}).asInt(), i);
    EXPECT_LT(db->scalar("SELECT COUNT(*) FROM pg_prepared_statements").asInt(), 20);
}

// Every session pins standard_conforming_strings (a role or database may set
// it off) and gives up on a held row lock after a while, with a clear message.
TEST_F(PgTest, SessionSettingsThatKeepTextTextAndWaitsBounded) {
    db->executeScript(
        "CREATE TABLE T (ID integer PRIMARY KEY, V text); INSERT INTO T VALUES (1, 'a');");
    const std::string name = db->scalar("SELECT current_database()").asString();
    db->executeScript("ALTER DATABASE \"" + name + "\" SET standard_conforming_strings = off");
    PgConnection fresh(database->connInfo());
    EXPECT_EQ(fresh.scalar("SHOW standard_conforming_strings").asString(), "on");
    EXPECT_EQ(fresh.scalar("SELECT 'a\\b'").asString(), "a\\b");
    EXPECT_EQ(fresh.scalar("SHOW lock_timeout").asString(),
              std::to_string(kDefaultLockTimeoutSeconds) + "s");

    // The connection's own setting wins; a held lock then ends within it.
    PgConnection waiting(database->connInfo() + " options='-c lock_timeout=1500'");
    EXPECT_EQ(waiting.scalar("SHOW lock_timeout").asString(), "1500ms");
    db->startTransaction();
    db->execute("UPDATE T SET V = 'b' WHERE ID = 1");
    auto start = std::chrono::steady_clock::now();
    try {
        waiting.execute("UPDATE T SET V = 'c' WHERE ID = 1");
        ADD_FAILURE() << "no lock held";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.code(), "55P03");
        EXPECT_NE(std::string(e.what()).find("Tempo de espera esgotado"), std::string::npos);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    db->rollback();
}
