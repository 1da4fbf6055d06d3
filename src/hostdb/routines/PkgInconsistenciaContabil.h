#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// KALVO_FIS.PKG_INCONSISTENCIA_CONTABIL: the inconsistencies that the online
// accounting posting found in this session. They are pending (private to the
// session) until grava_inconsistencia writes them to
// INCONSISTENCIA_CONTABILIZACAO for the report.
namespace hostdb::routines::PkgInconsistenciaContabil {

struct Inconsistencia {
    std::optional<int64_t> empresa;
    std::optional<Date> data;
    std::string chave, especie, documento, descricao;
};

// Records one inconsistency of the posting under way.
void registra_inconsistencia(Connection& c, const Inconsistencia& inconsistencia);

// Writes the pending inconsistencies to INCONSISTENCIA_CONTABILIZACAO; once
// written they are no longer pending, so a second call adds nothing.
void grava_inconsistencia(Connection& c);

// Forgets the pending inconsistencies; rows already written are kept.
void zera_inconsistencia(Connection& c);

}  // namespace hostdb::routines::PkgInconsistenciaContabil
