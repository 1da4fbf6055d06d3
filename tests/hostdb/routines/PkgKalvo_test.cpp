/*
 * Checks what belongs to a single database session: the current company, the user's rights and
 * permitted companies, and the posting inconsistencies held back until they are written. State is
 * set through C++ calls and read back through C++ and SQL, with a second session opened where
 * privacy matters. The rows come from the shared fixture plus a few users added here.
 */
#include "hostdb/routines/PkgKalvo.h"
#include "RoutinesFixture.h"
#include "hostdb/routines/PkgInconsistenciaContabil.h"

using namespace hostdb;
using namespace hostdb::routines;

namespace {

using Session = RoutinesDb;

TEST_P(Session, CurrentCompanyReachesSql) {
    EXPECT_FALSE(PkgKalvo::GET_EMPRESA(c));
    // Company 3 is the fixture's "Coligada", so the SELECT below finds that name only if
    // GET_EMPRESA() in SQL sees the value set here.
    PkgKalvo::SET_EMPRESA(c, 3);
    EXPECT_EQ(PkgKalvo::GET_EMPRESA(c), 3);
    SET_NLS_PARAMETERS(c);
    EXPECT_EQ(c.scalar("SELECT RAZAO_SOCIAL FROM EMPRESA WHERE CODIGO_EMPRESA = GET_EMPRESA()")
                  .asString(),
              "Coligada");
}

TEST_P(Session, RightsAndCompaniesOfTheSessionUser) {
    // The NO_ columns are prohibitions: 1 forbids. BETO has zeros throughout and a row for company
    // 1, so his refusals can come only from ATIVO = 0.
    exec(
        "INSERT INTO USUARIO (USUARIO, ATIVO, NO_INSERT, NO_UPDATE, NO_DELETE) VALUES"
        " ('ANA', 1, 1, 0, 0), ('BETO', 0, 0, 0, 0)");
    exec(
        "INSERT INTO USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES ('ANA', 1), ('ANA', 3),"
        " ('BETO', 1)");
    struct Case {
        const char* user;
        // An empty optional stands for null, which is the answer for a user without a row and
        // differs from 0, "not forbidden".
        std::optional<int> noInsert, noUpdate, noDelete;
        int empresa1, empresa2;
    } cases[] = {
        {"ana", 1, 0, 0, 1, 0},    // user names compare without case
        {"BETO", 1, 1, 1, 0, 0},   // inactive: nothing allowed, no company
        {"ZE", {}, {}, {}, 0, 0},  // unknown to the table: no rights row, no company
    };
    for (const auto& k : cases) {
        setUser(k.user);
        EXPECT_EQ(PkgKalvo::GET_NO_INSERT(c), k.noInsert) << k.user;
        EXPECT_EQ(PkgKalvo::GET_NO_UPDATE(c), k.noUpdate) << k.user;
        EXPECT_EQ(PkgKalvo::GET_NO_DELETE(c), k.noDelete) << k.user;
        EXPECT_EQ(PERMISSAO_EMPRESA(c, 1), k.empresa1) << k.user;
        // Nobody is given company 2, so this stays 0 even for an active user.
        EXPECT_EQ(PERMISSAO_EMPRESA(c, 2), k.empresa2) << k.user;
        // The rights query of the list windows, with null read as 0.
        Query q(c,
                "SELECT COALESCE(GET_NO_INSERT(), 0), COALESCE(GET_NO_UPDATE(), 0),"
                " COALESCE(GET_NO_DELETE(), 0)");
        q.open();
        EXPECT_EQ(q.field(0).asInt(), k.noInsert.value_or(0));
        EXPECT_EQ(q.field(2).asInt(), k.noDelete.value_or(0));
        // The function filters row by row: ANA has companies 1 and 3, hence 2. The other users get
        // none.
        EXPECT_EQ(
            c.scalar("SELECT COUNT(*) FROM EMPRESA WHERE PERMISSAO_EMPRESA(CODIGO_EMPRESA) = 1")
                .asInt(),
            k.empresa1 ? 2 : 0);
    }
}

TEST_P(Session, PostingInconsistenciesArePrivateUntilWritten) {
    using PkgInconsistenciaContabil::Inconsistencia;
    PkgInconsistenciaContabil::registra_inconsistencia(
        c, Inconsistencia{1, Date(2024, 5, 2), "NF-10", "NF", "10", "Conta não encontrada"});
    PkgInconsistenciaContabil::registra_inconsistencia(
        c, Inconsistencia{1, std::nullopt, "NF-11", "NF", "11", "Histórico inválido"});
    // Another session has none of them pending.
    auto other = connectAgain();
    // The other session writes its own empty list. A count of 0 shows both that the lists are
    // separate and that registering alone inserts nothing.
    PkgInconsistenciaContabil::grava_inconsistencia(*other);
    EXPECT_EQ(count("SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO"), 0);

    PkgInconsistenciaContabil::grava_inconsistencia(c);
    PkgInconsistenciaContabil::grava_inconsistencia(c);  // already written: nothing more
    EXPECT_EQ(count("SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO"), 2);
    // Only one of the two rows has a date, and null equals no date, so the lookup is unambiguous.
    EXPECT_EQ(c.scalar("SELECT DESCRICAO_ERRO FROM INCONSISTENCIA_CONTABILIZACAO WHERE DATA = :D",
                       {{"D", Date(2024, 5, 2)}})
                  .asString(),
              "Conta não encontrada");

    // Clearing drops the pending entry before the write, so the count stays at 2.
    PkgInconsistenciaContabil::registra_inconsistencia(c, Inconsistencia{1, {}, "X", "", "", "x"});
    PkgInconsistenciaContabil::zera_inconsistencia(c);
    PkgInconsistenciaContabil::grava_inconsistencia(c);
    EXPECT_EQ(count("SELECT COUNT(*) FROM INCONSISTENCIA_CONTABILIZACAO"), 2);
}

KALVO_BACKEND_SUITE(Session);

}  // namespace
