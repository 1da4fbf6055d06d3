/*
 * Collects posting inconsistencies in a temporary table and moves them to the permanent one on
 * request. Every public routine creates the temporary table first if needed, so they can be called
 * in any order. Rows stay pending until they are written or cleared, so leftovers of an earlier
 * posting go out with the next write.
 */
#include "hostdb/routines/PkgInconsistenciaContabil.h"

#include "hostdb/routines/RoutineSupport.h"

namespace hostdb::routines::PkgInconsistenciaContabil {
namespace {

// A temporary table: private to the session and gone with it, on both backends.
void ensurePending(Connection& c) {
    // IF NOT EXISTS keeps the rows already pending. The table has no key, so an inconsistency
    // registered twice gives two rows.
    c.executeScript(
        "CREATE TEMP TABLE IF NOT EXISTS INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA BIGINT,"
        " DATA DATE, CHAVE VARCHAR(60), ESPECIE VARCHAR(30), DOCUMENTO VARCHAR(60),"
        " DESCRICAO_ERRO TEXT)");
}

Value optional(const std::optional<int64_t>& v) {
    return v ? Value(*v) : Value();
}
Value optional(const std::optional<Date>& v) {
    return v ? Value(*v) : Value();
}

}  // namespace

void registra_inconsistencia(Connection& c, const Inconsistencia& i) {
    ensurePending(c);
    c.execute(
        "INSERT INTO INCONSISTENCIA_PENDENTE (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,"
        " DESCRICAO_ERRO) VALUES (:EMPRESA, :DATA, :CHAVE, :ESPECIE, :DOCUMENTO, :DESCRICAO)",
        {{"EMPRESA", optional(i.empresa)},
         {"DATA", optional(i.data)},
         {"CHAVE", i.chave},
         {"ESPECIE", i.especie},
         {"DOCUMENTO", i.documento},
         {"DESCRICAO", i.descricao}});
}

void grava_inconsistencia(Connection& c) {
    ensurePending(c);
    // Copy and delete succeed or fail together: a copy without the delete would be written again
    // by the next call.
    detail::atomically(c, [&] {
        c.execute(
            "INSERT INTO INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE,"
            " DOCUMENTO, DESCRICAO_ERRO) SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO,"
            " DESCRICAO_ERRO FROM INCONSISTENCIA_PENDENTE");
        c.execute("DELETE FROM INCONSISTENCIA_PENDENTE");
    });
}

void zera_inconsistencia(Connection& c) {
    ensurePending(c);
    c.execute("DELETE FROM INCONSISTENCIA_PENDENTE");
}

}  // namespace hostdb::routines::PkgInconsistenciaContabil
