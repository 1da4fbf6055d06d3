/*
 * Reads the accounts of one company with a single query, orders them by trimmed classification and
 * answers lookups by id. The constructor does all the loading: parent ids are gathered while the
 * rows are read, and the id index and the sub-account marks are filled after the sort, because
 * both depend on final positions. setAccountLine then turns one loaded account into record fields
 * and relies on those marks.
 */
#include "sped/Chart.h"

#include <algorithm>
#include <unordered_set>

#include "hostdb/Query.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "util/Text.h"

namespace sped {

Chart::Chart(hostdb::Connection& connection, int64_t company) : company_(company) {
    hostdb::Query q(connection,
                    "SELECT C.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, C.DESCRICAO,"
                    " P.CLASSIFICACAO AS CLASSIFICACAO_PAI, C.GRUPO_CONTAS, C.ATIVA,"
                    " C.DATA_CRIACAO, C.ORIGEM_ANALITICA, C.TIPO_CLASSIFICACAO, C.CONTA,"
                    " C.SEQUENCIAL_PAI"
                    " FROM CONTA_CONTABIL C"
                    " LEFT JOIN CONTA_CONTABIL P ON P.CODIGO_CONTA_CONTABIL = C.SEQUENCIAL_PAI"
                    " WHERE C.CODIGO_EMPRESA = :EMPRESA");
    q.bind("EMPRESA", company);
    // Ids named in SEQUENCIAL_PAI. A parent can be read after its children, so marking waits until
    // the rows are all in.
    std::unordered_set<int64_t> parents;
    for (q.open(); !q.eof(); q.next()) {
        Account a;
        a.id = q.field(0).asInt();
        a.clsRaw = q.field(1).asString();
        a.cls = util::trim(a.clsRaw);
        a.descricao = q.field(2).asString();
        if (!q.field(3).isNull()) a.parentCls = util::trim(q.field(3).asString());
        a.grupo = static_cast<int>(q.field(4).asInt());
        a.ativa = q.field(5).asInt() == 1;
        if (!q.field(6).isNull()) a.criacao = q.field(6).asDate();
        a.origem = q.field(7).asString();
        a.tipoClassificacao = q.field(8).asString();
        a.conta = q.field(9).asInt();
        if (!q.field(10).isNull()) parents.insert(q.field(10).asInt());
        // Without a level from NIVEL the account gets 0, which levelOk accepts only when there is
        // a parent.
        a.nivel = hostdb::routines::PkgContaContabil::NIVEL(a.cls).value_or(0);
        accounts_.push_back(std::move(a));
    }
    std::sort(accounts_.begin(), accounts_.end(), [](const Account& a, const Account& b) {
        return a.cls != b.cls ? a.cls < b.cls : a.id < b.id;
    });
    // Sub-accounts: named as parent, or a classification continuing this one
    // after a "." (sorted, such a classification follows soon after).
    for (size_t i = 0; i < accounts_.size(); ++i) {
        Account& a = accounts_[i];
        // The index holds positions, so accounts_ must not be reordered or shortened afterwards.
        byId_[a.id] = i;
        a.synthetic = parents.count(a.id) != 0;
        const std::string prefix = a.cls + ".";
        // A shared beginning alone does not end the scan: for "1.1", the next "1.1-2" is passed
        // over, "1.1.3" marks it, and "1.2" would stop it.
        for (size_t j = i + 1; !a.synthetic && j < accounts_.size(); ++j) {
            const std::string& c = accounts_[j].cls;
            if (c.compare(0, a.cls.size(), a.cls) != 0) break;
            if (c.compare(0, prefix.size(), prefix) == 0) a.synthetic = true;
        }
    }
}

void setAccountLine(SpedRecord& r, const Account& a, const hostdb::Date& start,
                    const hostdb::Date& end) {
    // For the period 01/01/2023 to 31/12/2023, an account created on 02/01/2024 takes 01/01/2023,
    // while one created in 2020 keeps its own date.
    const hostdb::Date dtAlt = (!a.criacao || *a.criacao > end) ? start : *a.criacao;
    r.set("DT_ALT", dtAlt.toDDMMYYYY());
    const std::string nature = std::to_string(a.grupo);
    // Padded to two digits: group 1 becomes "01", group 10 stays.
    r.set("COD_NAT", nature.size() < 2 ? "0" + nature : nature);
    r.set("IND_CTA", a.synthetic ? "S" : "A");
    r.set("NIVEL", a.nivel);
    r.set("COD_CTA", a.cls);
    r.set("COD_CTA_SUP", a.parentCls.value_or(""));
    r.set("CTA", util::trim(a.descricao));
}

// The pointer leads into accounts_ and lives no longer than the chart; an id not loaded gives
// nullptr.
const Account* Chart::find(int64_t id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &accounts_[it->second];
}

}  // namespace sped
