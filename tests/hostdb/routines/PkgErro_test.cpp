/*
 * Feeds database error texts to MENSAGEM_ERRO and checks the Portuguese sentence that comes back.
 * One test provokes real failures on a small parent and child table in SQLite and also asks for
 * the translation through SQL. The other passes fixed PostgreSQL and SQLite texts straight to the
 * function. Expected sentences are built from shared beginnings, followed where the error names an
 * object by that name in parentheses.
 */
#include <gtest/gtest.h>

#include "TestDb.h"
#include "hostdb/Errors.h"
#include "hostdb/routines/PkgErro.h"
#include "hostdb/routines/SqlFunctions.h"

using namespace hostdb;
using hostdb::routines::PkgErro::MENSAGEM_ERRO;

namespace {

// This and the next two are beginnings without a final stop: the cases append the object and the
// stop, as in kDuplicado + " (PAI.ID).".
const char* kDuplicado = "Já existe um registro com estes dados; verifique os valores informados";
const char* kObrigatorio = "Um campo obrigatório não foi informado";
const char* kInvalido = "Um valor informado não é permitido";
// Unlike the three above, this sentence and the next are complete and are compared whole, since no
// object is named in them.
const char* kOcupado =
    "Os dados estão sendo alterados por outro usuário. Aguarde alguns instantes e tente "
    "novamente.";
const char* kConexao =
    "A conexão com o banco de dados foi perdida. Verifique a rede e entre no sistema novamente.";

// The texts SQLite really raises, taken from failing statements.
TEST(MensagemErro, TranslatesTheErrorsSqliteRaises) {
    // Declared before the connection so that the connection is destroyed first, while the file
    // object still exists.
    TempDbFile file;
    SqliteConnection db{file.path()};
    // SQLite keeps user functions per connection; the SELECT MENSAGEM_ERRO below depends on this
    // registration.
    routines::registerSqlFunctions(db);
    // FILHO 1 points at PAI 1, so the same two rows serve for the duplicate key and for the delete
    // that is blocked. The CHECK is named because SQLite then reports CK_TIPO in its text.
    db.executeScript(
        "CREATE TABLE PAI (ID INTEGER PRIMARY KEY);"
        "CREATE TABLE FILHO (ID INTEGER PRIMARY KEY, ID_PAI INTEGER NOT NULL REFERENCES PAI(ID),"
        " TIPO TEXT CONSTRAINT CK_TIPO CHECK (TIPO IN ('D','C')));"
        "INSERT INTO PAI VALUES (1); INSERT INTO FILHO VALUES (1, 1, 'D');");
    // Returns the text of the error a statement raises. A statement that succeeds is recorded as a
    // failure, and the empty text returned then fails the comparison too.
    auto errorOf = [&](const char* sql) {
        try {
            db.executeScript(sql);
        } catch (const DatabaseError& e) {
            return std::string(e.what());
        }
        ADD_FAILURE() << "no error from " << sql;
        return std::string();
    };
    // Each statement fails and leaves the rows as they were, so the order is free. A duplicate
    // keeps table and column (PAI.ID), a missing value only the column (ID_PAI). Both foreign key
    // cases share one sentence because SQLite's message does not tell which side was broken.
    struct Case {
        const char* sql;
        std::string expected;
    } cases[] = {
        {"INSERT INTO PAI VALUES (1)", std::string(kDuplicado) + " (PAI.ID)."},
        {"INSERT INTO FILHO VALUES (2, NULL, 'D')", std::string(kObrigatorio) + " (ID_PAI)."},
        {"INSERT INTO FILHO VALUES (2, 1, 'X')", std::string(kInvalido) + " (CK_TIPO)."},
        {"INSERT INTO FILHO VALUES (2, 7, 'D')",
         "O registro está vinculado a outros dados: ele faz referência a um cadastro que não "
         "existe, ou existem outros registros que dependem dele."},
        {"DELETE FROM PAI",
         "O registro está vinculado a outros dados: ele faz referência a um cadastro que não "
         "existe, ou existem outros registros que dependem dele."},
    };
    for (const auto& c : cases) {
        std::string text = errorOf(c.sql);
        EXPECT_EQ(MENSAGEM_ERRO(text), c.expected) << text;
        // The SQL form used by the error window gives the same sentence.
        EXPECT_EQ(db.scalar("SELECT MENSAGEM_ERRO(:TEXTO) MENSAGEM", {{"TEXTO", text}}).asString(),
                  c.expected);
    }
}

// PostgreSQL reports names in lower case and the sentences show them in upper case: "pk_empresa"
// becomes (PK_EMPRESA), and the DETAIL line is dropped. For a foreign key the direction counts: an
// insert names the constraint, while a blocked delete names the table that still holds rows,
// FILIAL.
TEST(MensagemErro, TranslatesPostgresTextsAndLeavesOthersAlone) {
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {"ERROR:  duplicate key value violates unique constraint \"pk_empresa\"\nDETAIL:  Key "
         "(codigo_empresa)=(1) already exists.",
         std::string(kDuplicado) + " (PK_EMPRESA)."},
        {"ERROR:  insert or update on table \"filial\" violates foreign key constraint "
         "\"fk_filial_empresa\"",
         "O registro faz referência a um cadastro que não existe (FK_FILIAL_EMPRESA)."},
        {"ERROR:  update or delete on table \"empresa\" violates foreign key constraint "
         "\"fk_filial_empresa\" on table \"filial\"",
         "O registro não pode ser excluído ou alterado porque existem outros registros que "
         "dependem dele (FILIAL)."},
        {"ERROR:  null value in column \"data_inicial\" of relation \"apuracao_contabil\" "
         "violates not-null constraint",
         std::string(kObrigatorio) + " (DATA_INICIAL)."},
        {"ERROR:  new row for relation \"apuracao_l210\" violates check constraint \"ck_tipo\"",
         std::string(kInvalido) + " (CK_TIPO)."},
        {"ERROR:  could not obtain lock on row in relation \"apuracao_contabil\"", kOcupado},
        {"ERROR:  deadlock detected", kOcupado},
        {"ERROR:  canceling statement due to lock timeout", kOcupado},
        {"database is locked", kOcupado},
        {"database table is locked", kOcupado},
        {"server closed the connection unexpectedly\n\tThis probably means the server terminated "
         "abnormally",
         kConexao},
        {"FATAL:  terminating connection due to administrator command", kConexao},
        {"no connection to the server", kConexao},
        // Texts of our own and anything unknown reach the user as they are.
        {"Operação não permitida! Existem períodos de apuração anterior ao atual em aberto.",
         "Operação não permitida! Existem períodos de apuração anterior ao atual em aberto."},
        {"near \"SELEC\": syntax error", "near \"SELEC\": syntax error"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(MENSAGEM_ERRO(c.text), c.expected) << c.text;
}

}  // namespace
