/*
 * Moves the host's session parameters out of a database table into "KEY=VALUE" lines and looks
 * them up there. LeParametrosSessao runs first and deletes the rows it selects by, so afterwards
 * the lookups depend on the returned vector. The three lookups go through find() and so share its
 * rules for matching a key.
 */
#include "module/SessionParameters.h"

#include <charconv>

#include "hostdb/Query.h"
#include "util/Text.h"

namespace module {
namespace {

const std::string kMarker = "*BDE*";

using util::trim;

// Each pass searches from the start again, so a marker formed by an erasure goes too: "*B*BDE*DE*"
// becomes "*BDE*" and then nothing.
std::string semMarcador(std::string name) {
    for (size_t p; (p = name.find(kMarker)) != std::string::npos;) name.erase(p, kMarker.size());
    return name;
}

}  // namespace

std::vector<std::string> LeParametrosSessao(hostdb::Connection& db) {
    // The asterisks are literal: compare the prefix instead of using LIKE patterns.
    const std::string filtro = "SUBSTR(NAME, 1, 5) = :MARCADOR";
    std::vector<std::string> lines;
    hostdb::Query q(db, "SELECT NAME, C_VALUE, N_VALUE FROM KALVO_SESSION WHERE " + filtro +
                            " ORDER BY N_VALUE");
    q.bind("MARCADOR", kMarker);
    for (q.open(); !q.eof(); q.next())
        lines.push_back(semMarcador(q.field("NAME").asString()) + "=" +
                        q.field("C_VALUE").asString());
    q.close();
    db.execute("DELETE FROM KALVO_SESSION WHERE " + filtro, {{"MARCADOR", kMarker}});
    return lines;
}

static const std::string* find(const std::vector<std::string>& lines, const std::string& key,
                               std::string& value) {
    for (const auto& l : lines) {
        size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        if (trim(l.substr(0, eq)) == key) {
            // Splitting at the first '=' lets a value contain more of them: " A =x=1" has key "A"
            // and value "x=1".
            value = l.substr(eq + 1);
            return &l;
        }
    }
    return nullptr;
}

std::string ValorParametro(const std::vector<std::string>& lines, const std::string& key) {
    std::string v;
    find(lines, key, v);
    return v;
}

bool ExisteParametro(const std::vector<std::string>& lines, const std::string& key) {
    std::string v;
    return find(lines, key, v) != nullptr;
}

int ParametroInteiro(const std::vector<std::string>& lines, const std::string& key, int fallback) {
    std::string v = trim(ValorParametro(lines, key));
    int n = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    // "12x" stops before the end and 99999999999 overflows int, so both give the fallback; "-5" is
    // accepted.
    if (v.empty() || ec != std::errc() || p != v.data() + v.size()) return fallback;
    return n;
}

}  // namespace module
