#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"
#include "hostdb/Value.h"

// The small database chores every window and generator shares. Each runs its
// own short statement on the connection it is given, keeps no state and never
// starts or ends a transaction.
namespace util {

// Upper-case company name; "<Todas>" for 0 or less (all companies), empty
// text for a code that does not exist.
std::string NomeEmpresa(hostdb::Connection& c, int64_t codigoEmpresa);

// The session's user.
std::string UsuarioAtual(hostdb::Connection& c);

// The session's current company as an integer value; null when none is set.
hostdb::Value EmpresaAtual(hostdb::Connection& c);

// The database's clock (local time of the database server).
hostdb::DateTime DataServidor(hostdb::Connection& c);

// Next value of the sequence; "Sequence NAME não existe!" on any failure. A
// schema prefix ("KALVO_FIS.SQ_X") is accepted and ignored, since sequences
// are named without schema.
int64_t ProximoSequencial(hostdb::Connection& c, std::string_view sequencia);

// First column `campo` of the row of `tabela` whose `campoChave` equals the
// key value, optionally also satisfying `filtro`; null when there is none.
// Table and column names must be plain identifiers (hostdb::UsageError
// otherwise) and the filter must be SQL written in the code: neither may come
// from user input. The key value is always bound.
hostdb::Value BuscaValor(hostdb::Connection& c, std::string_view tabela, std::string_view campo,
                         std::string_view campoChave, std::string_view filtro,
                         const hostdb::Value& valorChave);

// Head company of a branch; the company itself when it is no branch; 0 when
// the code is unknown.
int64_t EmpresaDaFilial(hostdb::Connection& c, int64_t codigoEmpresa);

// Scratch lists read by server-side queries: the rows of CLAUSULA_IN under one key.
void LimpaClausulaIn(hostdb::Connection& c, int64_t chave);
// Numbers go to NUMERO, dates to DATA, texts to CARACTER; anything else
// raises "Tipo de dado inválido!" and writes nothing.
void GravaClausulaIn(hostdb::Connection& c, int64_t chave, const hostdb::Value& valor);
// Call once the lists a run reads are written. PostgreSQL never gathers the
// statistics of a temporary table by itself: it would plan every join with
// the lists as if they held one row (a three-second plan instead of a
// forty-millisecond one on a book of a million items).
void ClausulaInPronta(hostdb::Connection& c);

// A name made of letters, digits and underscores, not starting with a digit.
bool isPlainIdentifier(std::string_view name);

}  // namespace util
