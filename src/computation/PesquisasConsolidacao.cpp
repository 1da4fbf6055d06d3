/*
 * Looks up head companies and active accounts, either by a code already known or through the
 * search dialog. Each lookup shares its conditions with its search, so a row the user can pick
 * also passes the check that follows. A lookup without a match gives an empty optional, and the
 * caller chooses the message.
 */
#include "computation/PesquisasConsolidacao.h"

#include "framework/TF_PesquisaGlobal5.h"
#include "hostdb/Query.h"

namespace computation {

namespace {
// A company drops out only if another company lists it as a branch with COLIGADA = 0. A row (1, 1)
// leaves company 1 in, a row (1, 2) with 0 takes company 2 out, and a row (1, 3) with COLIGADA = 1
// leaves company 3 in.
const char* kMatriz =
    "CODIGO_EMPRESA NOT IN (SELECT CODIGO_EMPRESA_FILIAL FROM FILIAL"
    " WHERE CODIGO_EMPRESA <> CODIGO_EMPRESA_FILIAL AND COLIGADA = 0)";
}

std::optional<EmpresaMatriz> empresaMatriz(hostdb::Connection& db, int64_t codigo) {
    hostdb::Query q(db, std::string("SELECT RAZAO_SOCIAL, FORMATA_CNPJ(CGC) AS CNPJ FROM EMPRESA"
                                    " WHERE CODIGO_EMPRESA = :C AND ") +
                            kMatriz);
    q.bind("C", codigo);
    q.open();
    if (q.eof()) return std::nullopt;
    return EmpresaMatriz{q.field(0).asString(), q.field(1).asString()};
}

hostdb::Value pesquisaEmpresaMatriz(hostdb::Connection& db, QWidget* pai,
                                    std::optional<int64_t> exceto) {
    std::string sql =
        "SELECT CODIGO_EMPRESA  \"Codigo Empresa\", CODIGO_EMPRESA || '-' || RAZAO_SOCIAL "
        "\"Empresa\", RAZAO_SOCIAL    \"Razão Social\" FROM EMPRESA  WHERE ";
    // The condition goes right after "WHERE ", so the optional exclusion below can simply add its
    // own AND.
    sql += kMatriz;
    // The left-out company is a code of our own record, never typed text.
    if (exceto) sql += "   AND CODIGO_EMPRESA <> " + std::to_string(*exceto);
    framework::TF_PesquisaGlobal5 pesquisa(db, pai);
    return pesquisa.Open(sql, 1, 2, 3, framework::pgStyle::pgWordSearch);
}

std::optional<ContaAtiva> contaAtiva(hostdb::Connection& db, int64_t empresa, int64_t conta) {
    hostdb::Query q(db,
                    "SELECT CODIGO_CONTA_CONTABIL, DESCRICAO,"
                    " POSSUI_FILHOS(CODIGO_CONTA_CONTABIL) FROM CONTA_CONTABIL"
                    " WHERE CODIGO_EMPRESA = :E AND CONTA = :C AND ATIVA = 1");
    q.bind("E", empresa).bind("C", conta);
    q.open();
    if (q.eof()) return std::nullopt;
    // Accounts with children are returned as well, marked sintetica; refusing them is left to the
    // caller.
    return ContaAtiva{q.field(0).asInt(), q.field(1).asString(), q.field(2).asInt() != 0};
}

// Unlike contaAtiva, the search does not mark accounts that have children, so the chosen code
// still needs that check.
hostdb::Value pesquisaConta(hostdb::Connection& db, QWidget* pai, int64_t empresa) {
    // The company is a code of our own record, never typed text.
    std::string sql =
        "SELECT CONTA \"Conta\", DESCRICAO \"Descrição\", CLASSIFICACAO \"Classificação\""
        " FROM CONTA_CONTABIL WHERE ATIVA = 1 AND CODIGO_EMPRESA = " +
        std::to_string(empresa);
    framework::TF_PesquisaGlobal5 pesquisa(db, pai);
    return pesquisa.Open(sql, 1, 2, 3, framework::pgStyle::pgWordSearch, "Classificação");
}

}  // namespace computation
