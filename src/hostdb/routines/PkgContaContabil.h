#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// KALVO_FIS.PKG_CONTA_CONTABIL: chart of accounts and account balances.
//
// Branch key of the balance routines: 1 is the head office (SALDO_CONTA and
// item rows whose ID_FILIAL is null or 0), ID_FILIAL + 1 is that branch;
// no key (nullopt) sums every branch; a key below 1 has no rows.
// Balances are signed: debit positive, credit negative. An unknown account,
// a date before every row or a branch without rows gives 0.
namespace hostdb::routines::PkgContaContabil {

// Level of a classification: the number of its parts between "." ("1" -> 1,
// "1.1.01.001" -> 4); nullopt for an empty classification.
std::optional<int> NIVEL(std::string_view classificacao);

// 1 when the account has sub-accounts (an account naming it as parent, or
// one whose classification continues its own after a "."), 0 otherwise and
// for an unknown account.
int POSSUI_FILHOS(Connection& c, int64_t conta);

// Balance of the account before the date (rows dated earlier), for one branch
// key. With a cost object only the journal items of that cost object count
// (the dated totals do not carry it).
double SALDO_ANTERIOR(Connection& c, int64_t conta, const Date& data,
                      std::optional<int64_t> chaveFilial,
                      std::optional<int64_t> objetoCusto = std::nullopt);

// Balance at the end of the date (that day's rows included).
double SALDO_ATUAL(Connection& c, int64_t conta, const Date& data,
                   std::optional<int64_t> chaveFilial,
                   std::optional<int64_t> objetoCusto = std::nullopt);

// ID_PLANO_CONTAS_REFERENCIAL mapped to the account at the date, nullopt when
// the account has no mapping in force then.
std::optional<int64_t> PLANO_CONTABIL_REFERENCIAL(Connection& c, int64_t conta, const Date& data);

// Result-account values of the company's closings dated from inicio to fim
// (ENCERRAMENTO_EXERCICIO not cancelled), left in CLAUSULA_IN for the DRE:
//   key 20 (final):   per result account (GRUPO_CONTAS 4) and closing date D,
//                     the balance of the account and its sub-accounts just
//                     before it was closed: every movement dated before D plus
//                     the movement of D from entries other than closing
//                     entries (ORIGEM 9), all branches;
//   key 21 (initial): the same figure at the company's closing immediately
//                     before D (the previous statement), 0 when there is none.
// CARACTER = the classification, DATA = D, NUMERO = the signed value. Rows
// already under keys 20/21 for those closing dates are replaced, so running it
// twice for one year does not double the values. The rows are written in the
// caller's transaction; the caller commits.
void SALDO_CONTA_DRE(Connection& c, const Date& inicio, const Date& fim, int64_t empresa);

// Quantity booked on the account and its sub-accounts from inicio to fim,
// closing entries (ORIGEM 9) left out: the number of journal items.
double QUANTIDADE_METRICA_DRE(Connection& c, const Date& inicio, const Date& fim, int64_t conta);

}  // namespace hostdb::routines::PkgContaContabil
