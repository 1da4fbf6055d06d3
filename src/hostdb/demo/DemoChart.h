#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hostdb::demo {

// One account of the demo chart. The group is the first digit of the
// classification, but equity (3) sits under liabilities as 2.3, as the
// balance sheet of the books has exactly two top groups; an account is
// synthetic when another one hangs below it.
struct ChartAccount {
    const char* classificacao;
    const char* descricao;
    char origemAnalitica = 0;    // 'B' banks, 'C' customers, 'F' suppliers
    char tipoClassificacao = 0;  // 'R' revenue
    bool ativa = true;
    const char* referencial = nullptr;  // referential code of an analytic account
};

// The account group of a classification: 1 assets, 2 liabilities, 3 equity
// (the 2.3 branch), 4 results.
inline int accountGroup(const std::string& cls) {
    if (cls == "2.3" || cls.rfind("2.3.", 0) == 0) return 3;
    return cls.empty() ? 0 : cls[0] - '0';
}

// The chart both head companies use (a group sharing its chart, as is common).
const std::vector<ChartAccount>& demoChart();

// An analytic account added to make the chart larger (benchmarks): a sibling
// of one of the demo's active analytic accounts, of the same kind.
struct ExtraAccount {
    std::string classificacao;
    std::string descricao;
    const ChartAccount* model;
};
// Accounts to add so that the chart holds about `total` accounts; none when
// the demo chart already holds that many. Spread evenly over the models, so
// the journal can post to them in place of their model.
std::vector<ExtraAccount> extraAccounts(int total);

// Names of the accounts the journal posts to, so the templates read like the books.
namespace conta {
inline constexpr const char* kCaixa = "1.1.01.001.0001";
inline constexpr const char* kBancoCooperativo = "1.1.01.002.0001";
inline constexpr const char* kBancoCerrado = "1.1.01.002.0002";
inline constexpr const char* kAplicacao = "1.1.01.003.0001";
inline constexpr const char* kClientes = "1.1.02.001.0001";
inline constexpr const char* kClientesRelacionadas = "1.1.02.001.0002";
inline constexpr const char* kIcmsRecuperar = "1.1.02.002.0001";
inline constexpr const char* kMateriaPrima = "1.1.03.001.0001";
inline constexpr const char* kProdutosAcabados = "1.1.03.001.0002";
inline constexpr const char* kMaquinas = "1.2.01.001.0001";
inline constexpr const char* kVeiculos = "1.2.01.001.0002";
inline constexpr const char* kDepreciacaoAcumulada = "1.2.01.002.0001";
inline constexpr const char* kFornecedoresMp = "2.1.01.001.0001";
inline constexpr const char* kFornecedoresServicos = "2.1.01.001.0002";
inline constexpr const char* kSalariosPagar = "2.1.02.001.0001";
inline constexpr const char* kInssRecolher = "2.1.02.001.0002";
inline constexpr const char* kFgtsRecolher = "2.1.02.001.0003";
inline constexpr const char* kIcmsRecolher = "2.1.03.001.0001";
inline constexpr const char* kPisRecolher = "2.1.03.001.0002";
inline constexpr const char* kCofinsRecolher = "2.1.03.001.0003";
inline constexpr const char* kFinanciamento = "2.2.01.001.0001";
inline constexpr const char* kCapitalSocial = "2.3.01.001.0001";
inline constexpr const char* kLucrosAcumulados = "2.3.03.001.0001";
inline constexpr const char* kVendaInterna = "4.1.01.001.0001";
inline constexpr const char* kVendaExterna = "4.1.01.001.0002";
inline constexpr const char* kServicos = "4.1.01.002.0001";
inline constexpr const char* kIcmsVendas = "4.1.02.001.0001";
inline constexpr const char* kPisFaturamento = "4.1.02.001.0002";
inline constexpr const char* kCofinsFaturamento = "4.1.02.001.0003";
inline constexpr const char* kRendimentos = "4.1.03.001";
inline constexpr const char* kCpv = "4.2.01.001.0001";
inline constexpr const char* kSalarios = "4.3.01.001.0001";
inline constexpr const char* kInssPatronal = "4.3.01.001.0002";
inline constexpr const char* kFgts = "4.3.01.001.0003";
inline constexpr const char* kEnergia = "4.3.01.002.0001";
inline constexpr const char* kAlugueis = "4.3.01.002.0002";
inline constexpr const char* kDepreciacao = "4.3.01.002.0003";
inline constexpr const char* kTelefone = "4.3.01.002.0004";
inline constexpr const char* kFretes = "4.3.02.001";
inline constexpr const char* kComissoes = "4.3.02.002";
inline constexpr const char* kTarifas = "4.4.01.001";
inline constexpr const char* kJuros = "4.4.01.002";
}  // namespace conta

// Referential accounts the chart maps to: code, description, analytic.
struct ReferentialAccount {
    const char* codigo;
    const char* descricao;
};
const std::vector<ReferentialAccount>& demoReferentialChart();

struct DemoHistory {
    int64_t codigo;
    const char* descricao;
    bool enviaNumeroLancamento;  // ECD identifies the history by the item
};
const std::vector<DemoHistory>& demoHistories();

struct DemoCostObject {
    int64_t codigo;
    const char* descricao;
};
const std::vector<DemoCostObject>& demoCostObjects();

}  // namespace hostdb::demo
