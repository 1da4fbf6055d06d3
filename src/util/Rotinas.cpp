/*
 * Answers small questions about companies, sequences and lookup tables through SQL on the caller's
 * connection. Values travel as bound parameters, while table, column and sequence names, which SQL
 * cannot bind, are used only after isPlainIdentifier has accepted them. The CLAUSULA_IN functions
 * are meant to run in order: clear a key, write its values one at a time, then call
 * ClausulaInPronta before the queries that read the list. Lookups that find no row give a neutral
 * result, while bad names and unsupported value types throw.
 */
#include "util/Rotinas.h"

#include <stdexcept>

#include "hostdb/Errors.h"
#include "hostdb/Query.h"
#include "hostdb/routines/PkgKalvo.h"
#include "util/Encoding.h"

namespace util {

namespace {

void requireIdentifier(std::string_view name) {
    if (!isPlainIdentifier(name))
        throw hostdb::UsageError("Nome inválido de tabela ou coluna: \"" + std::string(name) +
                                 "\"");
}

}  // namespace

// Compares with explicit ASCII ranges, so accented letters, spaces, quotes and dots fail whatever
// the locale: "SQ_1" passes, "1SQ" and "A.B" do not.
bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
    for (char ch : name) {
        bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                  (ch >= '0' && ch <= '9') || ch == '_';
        if (!ok) return false;
    }
    return true;
}

std::string NomeEmpresa(hostdb::Connection& c, int64_t codigoEmpresa) {
    // Codes of 0 or less are answered without a query.
    if (codigoEmpresa <= 0) return "<Todas>";
    hostdb::Value nome =
        c.scalar("SELECT RAZAO_SOCIAL NOME FROM EMPRESA WHERE CODIGO_EMPRESA = :EMPRESA",
                 {{"EMPRESA", codigoEmpresa}});
    return upperLatin(nome.asString());
}

std::string UsuarioAtual(hostdb::Connection& c) {
    return c.session().userName;
}

hostdb::Value EmpresaAtual(hostdb::Connection& c) {
    auto empresa = hostdb::routines::PkgKalvo::GET_EMPRESA(c);
    return empresa ? hostdb::Value(*empresa) : hostdb::Value();
}

hostdb::DateTime DataServidor(hostdb::Connection& c) {
    // The embedded database has no clock of its own: it runs on this machine.
    if (c.backend() == hostdb::Backend::Sqlite) return hostdb::DateTime::now();
    return c.scalar("SELECT LOCALTIMESTAMP(0)").asDateTime();
}

// The trimmed name is kept whole for the error message, and semEsquema is a view into it, so nome
// must not change while the view is in use. One prefix at most is dropped: "KALVO_FIS.SQ_X" gives
// "SQ_X", while "A.B.C" leaves "B.C", which the identifier check refuses.
int64_t ProximoSequencial(hostdb::Connection& c, std::string_view sequencia) {
    std::string nome(trimmed(sequencia));
    std::string_view semEsquema = nome;
    if (auto dot = semEsquema.find('.'); dot != std::string_view::npos) {
        if (isPlainIdentifier(semEsquema.substr(0, dot))) semEsquema.remove_prefix(dot + 1);
    }
    // The name check throws inside the try so that a malformed name and a failing nextValue end in
    // the same message.
    try {
        // The name reaches the database only as a plain identifier.
        if (!isPlainIdentifier(semEsquema)) throw hostdb::UsageError(nome);
        return c.nextValue(std::string(semEsquema));
    } catch (const std::exception&) {
        throw std::runtime_error("Sequence " + nome + " não existe!");
    }
}

hostdb::Value BuscaValor(hostdb::Connection& c, std::string_view tabela, std::string_view campo,
                         std::string_view campoChave, std::string_view filtro,
                         const hostdb::Value& valorChave) {
    requireIdentifier(tabela);
    requireIdentifier(campo);
    requireIdentifier(campoChave);
    std::string sql = "SELECT " + std::string(campo) + " FROM " + std::string(tabela) + " WHERE " +
                      std::string(campoChave) + " = :CHAVE";
    // The parentheses keep an OR inside the filter from escaping the key condition: without them,
    // "A = 1 OR B = 2" would also match rows of other keys.
    if (!filtro.empty()) sql += "\nAND (" + std::string(filtro) + ")";
    hostdb::Query q(c, sql);
    // Bound with its own type: a number finds a numeric key and a text a text
    // key on every backend; a null key finds nothing.
    q.bind("CHAVE", valorChave);
    q.open();
    return q.eof() ? hostdb::Value() : q.field(0);
}

// A branch match gets ORDEM 1 and a company match ORDEM 2, and only the first row is read. If code
// 7 is both a branch of company 3 and a company, the rows are 3 then 7 and the result is 3.
int64_t EmpresaDaFilial(hostdb::Connection& c, int64_t codigoEmpresa) {
    // A branch row wins over a company row with the same code.
    hostdb::Query q(c,
                    "SELECT CODIGO_EMPRESA FROM ("
                    " SELECT CODIGO_EMPRESA, 1 ORDEM FROM FILIAL"
                    "  WHERE CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA"
                    " UNION ALL"
                    " SELECT CODIGO_EMPRESA, 2 ORDEM FROM EMPRESA"
                    "  WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"
                    ") X ORDER BY ORDEM");
    q.bind("CODIGO_EMPRESA", codigoEmpresa);
    q.open();
    return q.eof() ? 0 : q.field(0).asInt();
}

void LimpaClausulaIn(hostdb::Connection& c, int64_t chave) {
    c.execute("DELETE FROM CLAUSULA_IN WHERE CHAVE = :CHAVE", {{"CHAVE", chave}});
}

void GravaClausulaIn(hostdb::Connection& c, int64_t chave, const hostdb::Value& valor) {
    using T = hostdb::Value::Type;
    const char* coluna = nullptr;
    // There is no default case: a type not handled here leaves coluna null and ends in the error
    // below, before anything is inserted.
    switch (valor.type()) {
        case T::Integer:
        case T::Floating:
            coluna = "NUMERO";
            break;
        case T::Date:
        case T::DateTime:
            coluna = "DATA";
            break;
        case T::Text:
            coluna = "CARACTER";
            break;
        case T::Null:
        case T::Blob:
            break;
    }
    if (!coluna) throw std::runtime_error("Tipo de dado inválido!");
    // The value keeps its type, so a date is stored as a date (ISO text in
    // SQLite) and reads back as one.
    c.execute(std::string("INSERT INTO CLAUSULA_IN ( CHAVE , ") + coluna +
                  " ) VALUES ( :CHAVE , :DADOS )",
              {{"CHAVE", chave}, {"DADOS", valor}});
}

void ClausulaInPronta(hostdb::Connection& c) {
    if (c.backend() == hostdb::Backend::Postgres) c.execute("ANALYZE CLAUSULA_IN");
}

}  // namespace util
