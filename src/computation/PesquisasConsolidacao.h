#pragma once
#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "hostdb/Connection.h"

class QWidget;

// The checks and searches the consolidation windows share: head companies
// (not a branch of another company) and the active accounts of one company.
namespace computation {

struct EmpresaMatriz {
    std::string razaoSocial;
    std::string cnpj;  // formatted
};

// The head company with this code; none when it does not exist or is a branch.
std::optional<EmpresaMatriz> empresaMatriz(hostdb::Connection& db, int64_t codigo);

// The search dialog over the head companies, leaving out one company when
// given; null when the user gives up.
hostdb::Value pesquisaEmpresaMatriz(hostdb::Connection& db, QWidget* pai,
                                    std::optional<int64_t> exceto = {});

struct ContaAtiva {
    int64_t id = 0;
    std::string descricao;
    bool sintetica = false;
};

// The active account of the company with this reduced code.
std::optional<ContaAtiva> contaAtiva(hostdb::Connection& db, int64_t empresa, int64_t conta);

// The search dialog over the active accounts of one company; gives the
// reduced code, null when the user gives up.
hostdb::Value pesquisaConta(hostdb::Connection& db, QWidget* pai, int64_t empresa);

// The messages of the checks above.
inline const QString kEmpresaNaoMatriz = "Empresa não encontrada ou não é uma Empresa Matriz!";
inline const QString kContaNaoEncontrada = "Conta Contábil não encontrada!";
inline const QString kContaSintetica =
    "Não é permitido informar Contas Sintéticas! Por favor, verifique!";

}  // namespace computation
