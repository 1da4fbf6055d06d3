#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// KALVO_FIS.PKG_APURACAO_CONTABIL: layout versions, the period rows of the
// LALUR, LACS and L210 of a computation, and the consolidation set-up.
//
// Routines that write run inside the caller's transaction when one is open
// (the caller commits, as its block did) and in a transaction of their own
// otherwise. An unknown computation, or a period code that is not one of
// "A", "T1".."T4", changes nothing.
namespace hostdb::routines::PkgApuracaoContabil {

// Layout label of the ECD for a period starting at `dataInicial` ("1.00",
// "3.00".."9.00"), from the calendar VERSAO_LEIAUTE_SPED (regular rows);
// nullopt when the calendar has no layout for that date.
std::optional<std::string> BuscaVersaoECD(Connection& c, const Date& dataInicial);

// Layout label of the ECF ("0001".."0010") for a period starting at
// `dataInicial` under the special situation `situacaoEspecial` (0 or none:
// regular); for a special situation the calendar's special-situation rows
// (SITUACAO_ESPECIAL 1) win over the regular ones.
std::optional<std::string> BuscaVersaoECF(Connection& c, const Date& dataInicial,
                                          std::optional<int64_t> situacaoEspecial);

// Period rows: p_tipo 0 gives one period, the computation's DATA_INICIAL to
// DATA_FINAL; 1 gives the four calendar quarters of the year of
// p_data_apuracao. One row per line of the line table for each period, VALOR
// 0; lines already present in a period are left as they are.
void InserePeriodosLalur(Connection& c, int64_t idApuracao, int tipo, const Date& dataApuracao);
void InserePeriodosLacs(Connection& c, int64_t idApuracao, int tipo, const Date& dataApuracao);
void INSERE_PERIODOS_L210(Connection& c, int64_t idApuracao, int tipo, const Date& dataApuracao);

// Removes every period row of the computation with what hangs from it
// (accounts, entry links, Part B entries): annual and quarterly rows never
// coexist, so switching the form clears the book whatever the date.
void apagaperiodoslalur(Connection& c, int64_t idApuracao, const Date& dataApuracao);
void apagaperiodoslacs(Connection& c, int64_t idApuracao, const Date& dataApuracao);
void APAGA_PERIODOS_L210(Connection& c, int64_t idApuracao, const Date& dataApuracao);

// Copies one period ("A" the computation's own period, "T1".."T4" a quarter of
// its year) of the source computation onto a period of the destination: each
// line's VALOR (and HISTORICO) replaces the destination's, whose accounts,
// entry links and Part B entries are replaced by copies of the source's. A
// Part B account of another computation is matched in the destination by
// code and tax, and copied there when it has none. Lines missing in the
// destination period are created. Nothing is committed here.
void copiaperiodolalur(Connection& c, int64_t idOrigem, const std::string& periodoOrigem,
                       int64_t idDestino, const std::string& periodoDestino);
void copiaperiodolacs(Connection& c, int64_t idOrigem, const std::string& periodoOrigem,
                      int64_t idDestino, const std::string& periodoDestino);
void Copia_Periodos_L210(Connection& c, int64_t idOrigem, const std::string& periodoOrigem,
                         int64_t idDestino, const std::string& periodoDestino);

// Consolidation set-up of a new computation taken from an earlier one: its
// consolidated companies (with the new period, clipped to nothing outside it)
// and its account mappings. Eliminated values belong to their period and are
// not carried. Does nothing when the new computation already has
// consolidated companies or the earlier one is unknown.
void geranovoregistro(Connection& c, int64_t idApuracaoAnterior, int64_t idNovaApuracao,
                      const Date& dataInicial, const Date& dataFinal);

// Prepares the consolidation rows of a computation: when it has no
// consolidated company yet, the set-up of the company's latest earlier
// computation that has one is carried over (as geranovoregistro); then every
// active affiliate of the company (FILIAL with COLIGADA 1) not yet listed is
// added for the computation's period with zero percentages.
void geraempresaconsolidada(Connection& c, int64_t idApuracao, int64_t empresa,
                            const Date& dataInicial, const Date& dataFinal);

}  // namespace hostdb::routines::PkgApuracaoContabil
