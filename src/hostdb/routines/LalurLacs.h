#pragma once
#include <cstdint>
#include <string>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

// Part A of the LALUR (M300) and of the LACS (M350): the value of a line from
// its accounts and Part B entries, the movement and the entries of an account
// in a period, and the automatic lines of a period computed from the books.
// They sit beside the host routines because the demo builder runs them too;
// the detail window and its line windows call them under the same names.
//
// Routines that write run inside the caller's transaction when one is open
// and in a transaction of their own otherwise.
namespace hostdb::routines::LalurLacs {

enum class Livro { Lalur, Lacs };

// Movement of one account in a period: the signed sum (debit +) of its items
// in the company's branch selection, closing entries (ORIGEM 9) left out.
struct Movimento {
    double valor = 0;         // absolute
    std::string sigla = "D";  // 'C' when the sum is negative
};
Movimento ValorMovimentadoPorContaContabilPeriodo(Connection& c, int64_t codEmpresa, int64_t conta,
                                                  const Date& dataInicial, const Date& dataFinal);

// Links the period's entries of one account (same conditions as the
// movement) to an account row of a line (M312 / M362), skipping entries the
// row already has. Returns the number of links added.
int64_t InsereLancamentosM312(Connection& c, int64_t codEmpresa, int64_t conta,
                              const Date& dataInicial, const Date& dataFinal,
                              int64_t idApuracaoLalurContas);
int64_t InsereLancamentosM362(Connection& c, int64_t codEmpresa, int64_t conta,
                              const Date& dataInicial, const Date& dataFinal,
                              int64_t idApuracaoLacsContas);

// Recomputes one line from its accounts (M310/M360: debit +, and + for an
// account of group 4, − otherwise) and Part B entries (M305/M355: debit +),
// with the line's sign (+ for additions 'A' and profit lines 'L', − for the
// rest). A line without any breakdown is left as it is and 0 is returned;
// otherwise the new stored value is returned.
double AtualizaValorM300(Connection& c, int64_t idApuracaoLalur);
double AtualizaValorM350(Connection& c, int64_t idApuracaoLacs);

// An account row of a line valued again from the entries still linked to it:
// the signed sum of their items on the row's account (origin, active-account
// and branch conditions of the movement), written as VALOR and TIPO.
Movimento AtualizaValorConta(Connection& c, Livro livro, int64_t codEmpresa, int64_t idConta);

// The automatic lines of one period of a computation (2, 9, 93, 168 ... 349
// for the LALUR; the LACS has no 9 and 184), from the company's books and
// the other lines of the period. A line missing in the period is skipped.
// The book movements are read with three queries for the whole period.
void AtualizaTotalizadoresLaLur(Connection& c, int64_t codEmpresa, const Date& dataInicial,
                                const Date& dataFinal, int64_t idApuracaoContabil);
void AtualizaTotalizadoresLacs(Connection& c, int64_t codEmpresa, const Date& dataInicial,
                               const Date& dataFinal, int64_t idApuracaoContabil);

// Names of one book's tables, for callers that build their own lists.
struct Tabelas {
    std::string linha;        // APURACAO_LALUR
    std::string tipo;         // TIPO_LANCAMENTO_LALUR
    std::string contas;       // APURACAO_LALUR_CONTAS
    std::string lancamentos;  // APURACAO_LALUR_LANCAMENTOS
    std::string parteB;       // APURACAO_LALUR_LANC_PARTEB
    std::string parteBConta;  // its column naming the Part B account
};
const Tabelas& tabelas(Livro livro);

}  // namespace hostdb::routines::LalurLacs
