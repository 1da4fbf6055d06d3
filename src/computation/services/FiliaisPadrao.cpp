/*
 * Collects a company's branch codes and turns them into the branch lines of the ECD.
 */
#include "computation/services/FiliaisPadrao.h"

#include "hostdb/Query.h"

namespace computation::services {

// Codes 0, 1 and 3 give three lines, or only "1" and "3" when coligada is set.
std::vector<std::string> FiliaisEmpresa::linhas() const {
    std::vector<std::string> r;
    for (int64_t codigo : codigos)
        if (!coligada || codigo > 0) r.push_back(std::to_string(codigo));
    return r;
}

// ORDER BY 1 sorts the whole union, so equal codes are neighbours and comparing with back() is
// enough: 0, 1, 3, 3 becomes 0, 1, 3.
FiliaisEmpresa filiaisPadrao(hostdb::Connection& c, int64_t empresa) {
    FiliaisEmpresa f;
    hostdb::Query q(c,
                    "SELECT CODIGO_FILIAL FROM FILIAL\n"
                    "WHERE (CODIGO_EMPRESA_FILIAL = :EMPRESA AND ATIVO = 1 AND COLIGADA = 1)\n"
                    "OR (CODIGO_EMPRESA = :EMPRESA AND ATIVO = 1 AND COLIGADA = 0)\n"
                    "UNION ALL SELECT 0\n"
                    "ORDER BY 1");
    q.bind("EMPRESA", empresa);
    // A code given to a link and to an own branch is one line.
    for (q.open(); !q.eof(); q.next())
        if (f.codigos.empty() || f.codigos.back() != q.field(0).asInt())
            f.codigos.push_back(q.field(0).asInt());
    // This test does not look at ATIVO, so an inactive link also marks the company as an
    // affiliate.
    f.coligada = !c.scalar("SELECT 1 FROM FILIAL WHERE CODIGO_EMPRESA_FILIAL = :E AND COLIGADA = 1",
                           {{"E", empresa}})
                      .isNull();
    return f;
}

}  // namespace computation::services
