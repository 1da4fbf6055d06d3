#pragma once
#include <string>

// The keys of the session's scratch lists (CLAUSULA_IN), named once here for
// every writer and reader (docs/code-map.md lists them). Plain reads and
// writes of a list bind its key; a list that filters a larger statement (the
// IN texts below) has its key in the statement's text, so the server plans
// that statement for the list it reads. Either way the key is one of these.
namespace hostdb::scratch {

constexpr int kLedgerBranches = 1;        // ECD auxiliary ledger: a copy of kBranches
constexpr int kBranches = 3;              // the selected branches (ID_FILIAL; 0 = head office)
constexpr int kConsolidatedBranches = 4;  // ECD block K: branches of the consolidated companies
constexpr int kDreFinal = 20;    // SALDO_CONTA_DRE: result balances just before each closing
constexpr int kDreInitial = 21;  // SALDO_CONTA_DRE: the same at the closing before it

// "column IN (the numbers of the list)", the numbers as stored.
inline std::string inList(const std::string& column, int key) {
    return column + " IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = " + std::to_string(key) +
           ")";
}

// The same with the numbers read as integers: PostgreSQL would otherwise turn
// every row's column into a numeric to compare it.
inline std::string inIntegerList(const std::string& column, int key) {
    return column + " IN (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = " +
           std::to_string(key) + ")";
}

}  // namespace hostdb::scratch
