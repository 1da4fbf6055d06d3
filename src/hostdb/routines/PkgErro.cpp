/*
 * Recognises SQLite and PostgreSQL error texts by fixed fragments and replaces each with a
 * Portuguese sentence, in many cases adding the name of the table, column or constraint concerned.
 * Fragments are searched in a lower-cased copy while names are cut from the original text. The
 * tests run from top to bottom and the first match wins; a text that matches none goes back to the
 * caller as it came.
 */
#include "hostdb/routines/PkgErro.h"

#include "util/Text.h"

#include <cctype>
#include <optional>

namespace hostdb::routines::PkgErro {
namespace {

using util::lower;
using util::upper;

bool has(const std::string& haystack, std::string_view needle) {
    return haystack.find(needle) != std::string::npos;
}

// The text after `marker` up to the end of the line (SQLite: "...failed: T.C").
std::string after(std::string_view text, std::string_view lowerText, std::string_view marker) {
    // The position found in lowerText is used to cut text, so both must cover the same bytes and
    // lower-casing must not change the length.
    size_t p = lowerText.find(marker);
    if (p == std::string_view::npos) return {};
    std::string_view rest = text.substr(p + marker.size());
    size_t e = rest.find_first_of("\r\n");
    // Without a line break e is npos and the whole rest is kept.
    rest = rest.substr(0, e);
    while (!rest.empty() && (rest.front() == ' ')) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '.')) rest.remove_suffix(1);
    return std::string(rest);
}

// The first double-quoted name after `marker` (PostgreSQL: column "x", constraint "y").
std::string quotedAfter(std::string_view text, std::string_view lowerText,
                        std::string_view marker) {
    size_t p = lowerText.find(marker);
    if (p == std::string_view::npos) return {};
    // The search starts past the marker, so names quoted earlier in the message are skipped:
    // unique constraint "pk_conta" gives pk_conta. A missing opening or closing quote gives an
    // empty name.
    size_t open = text.find('"', p + marker.size());
    if (open == std::string_view::npos) return {};
    size_t close = text.find('"', open + 1);
    if (close == std::string_view::npos) return {};
    return std::string(text.substr(open + 1, close - open - 1));
}

// An empty detail leaves the plain sentence, so a name that was not found costs nothing; detail
// "nome" ends it with " (NOME).".
std::string withDetail(const std::string& sentence, const std::string& detail) {
    return detail.empty() ? sentence + "." : sentence + " (" + upper(detail) + ").";
}

std::optional<std::string> translate(std::string_view text) {
    const std::string l = lower(text);

    // Unique and primary keys.
    if (has(l, "unique constraint failed")) {
        return withDetail("Já existe um registro com estes dados; verifique os valores informados",
                          after(text, l, "unique constraint failed:"));
    }
    if (has(l, "duplicate key value violates unique constraint") ||
        has(l, "primary key must be unique")) {
        return withDetail("Já existe um registro com estes dados; verifique os valores informados",
                          quotedAfter(text, l, "unique constraint"));
    }

    // Foreign keys: PostgreSQL says which side failed, SQLite does not.
    if (has(l, "update or delete on table") && has(l, "foreign key constraint")) {
        // PostgreSQL names two tables here: update or delete on table "conta" violates foreign key
        // constraint "fk" on table "item". The last "on table" gives the dependent one, ITEM. The
        // test above guarantees that rfind finds a match, so substr never receives npos; text and
        // l are cut at the same offset to stay aligned.
        return withDetail(
            "O registro não pode ser excluído ou alterado porque existem outros registros que "
            "dependem dele",
            quotedAfter(text.substr(l.rfind("on table")), l.substr(l.rfind("on table")),
                        "on table"));
    }
    if (has(l, "insert or update on table") && has(l, "foreign key constraint")) {
        return withDetail("O registro faz referência a um cadastro que não existe",
                          quotedAfter(text, l, "foreign key constraint"));
    }
    if (has(l, "foreign key constraint failed") || has(l, "foreign key mismatch")) {
        return std::string(
            "O registro está vinculado a outros dados: ele faz referência a um cadastro que não "
            "existe, ou existem outros registros que dependem dele.");
    }

    // Required fields.
    if (has(l, "not null constraint failed")) {
        std::string col = after(text, l, "not null constraint failed:");
        size_t dot = col.rfind('.');
        // SQLite gives table and column, so "CONTA.NOME" is cut to "NOME"; without a dot the text
        // stays whole.
        if (dot != std::string::npos) col.erase(0, dot + 1);
        return withDetail("Um campo obrigatório não foi informado", col);
    }
    if (has(l, "violates not-null constraint")) {
        // The column is quoted before the words tested above, hence the different marker.
        return withDetail("Um campo obrigatório não foi informado",
                          quotedAfter(text, l, "in column"));
    }

    // Check constraints.
    if (has(l, "check constraint failed")) {
        return withDetail("Um valor informado não é permitido",
                          after(text, l, "check constraint failed:"));
    }
    if (has(l, "violates check constraint")) {
        return withDetail("Um valor informado não é permitido",
                          quotedAfter(text, l, "violates check constraint"));
    }

    // Another session holds the data.
    if (has(l, "database is locked") || has(l, "database table is locked") ||
        has(l, "database is busy") || has(l, "could not obtain lock") ||
        has(l, "deadlock detected") || has(l, "lock timeout") ||
        has(l, "could not serialize access")) {
        return std::string(
            "Os dados estão sendo alterados por outro usuário. Aguarde alguns instantes e tente "
            "novamente.");
    }

    // The server went away.
    if (has(l, "server closed the connection") || has(l, "terminating connection") ||
        has(l, "no connection to the server") || has(l, "connection to server") ||
        has(l, "could not connect to server") || has(l, "connection not open") ||
        has(l, "ssl syscall error") || has(l, "lost synchronization with server") ||
        has(l, "could not receive data from server") || has(l, "could not send data to server")) {
        return std::string(
            "A conexão com o banco de dados foi perdida. Verifique a rede e entre no sistema "
            "novamente.");
    }
    if (has(l, "unable to open database file") || has(l, "disk i/o error")) {
        return std::string(
            "Não foi possível acessar o arquivo do banco de dados. Verifique se ele está "
            "disponível e tente novamente.");
    }
    // No value, rather than an empty text, tells MENSAGEM_ERRO to fall back on the original.
    return std::nullopt;
}

}  // namespace

std::string MENSAGEM_ERRO(std::string_view texto) {
    auto t = translate(texto);
    return t ? *t : std::string(texto);
}

}  // namespace hostdb::routines::PkgErro
