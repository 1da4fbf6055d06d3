/*
 * Holds the fixed tables the demo company is built from and derives further accounts from them on
 * request. The chart and the referential chart are tied by code: what an account names in its
 * referencial field is looked up among the referential codes when the company is created.
 * extraAccounts reads the chart, picks its active leaves as models and hands back siblings that
 * point into the table. The tables are function-local statics, built at the first call and never
 * changed, so references and pointers to their rows stay valid until the program ends.
 */
#include "hostdb/demo/DemoChart.h"

#include <map>
#include <set>

namespace hostdb::demo {

const std::vector<ChartAccount>& demoChart() {
    static const std::vector<ChartAccount> chart = {
        {"1", "ATIVO"},
        {"1.1", "ATIVO CIRCULANTE"},
        {"1.1.01", "DISPONÍVEL"},
        {"1.1.01.001", "CAIXA"},
        {"1.1.01.001.0001", "Caixa geral", 0, 0, true, "1.01.01.01.00"},
        {"1.1.01.002", "BANCOS CONTA MOVIMENTO"},
        {"1.1.01.002.0001", "Banco Cooperativo Mineiro c/c 12.345-6", 'B', 0, true,
         "1.01.01.02.00"},
        {"1.1.01.002.0002", "Banco do Cerrado c/c 98.765-0", 'B', 0, true, "1.01.01.02.00"},
        {"1.1.01.002.0003", "Banco Rural do Triângulo c/c 555-1 (encerrada)", 'B', 0, false,
         "1.01.01.02.00"},
        {"1.1.01.003", "APLICAÇÕES DE LIQUIDEZ IMEDIATA"},
        {"1.1.01.003.0001", "CDB Banco Cooperativo Mineiro", 'B', 0, true, "1.01.01.03.00"},
        {"1.1.02", "CRÉDITOS"},
        {"1.1.02.001", "CLIENTES"},
        {"1.1.02.001.0001", "Clientes nacionais", 'C', 0, true, "1.01.02.01.01"},
        {"1.1.02.001.0002", "Clientes - partes relacionadas", 'C', 0, true, "1.01.02.01.02"},
        {"1.1.02.002", "TRIBUTOS A RECUPERAR"},
        {"1.1.02.002.0001", "ICMS a recuperar", 0, 0, true, "1.01.02.05.01"},
        {"1.1.03", "ESTOQUES"},
        {"1.1.03.001", "ESTOQUES"},
        {"1.1.03.001.0001", "Matérias-primas", 0, 0, true, "1.01.03.01.01"},
        {"1.1.03.001.0002", "Produtos acabados", 0, 0, true, "1.01.03.01.03"},
        {"1.2", "ATIVO NÃO CIRCULANTE"},
        {"1.2.01", "IMOBILIZADO"},
        {"1.2.01.001", "BENS EM OPERAÇÃO"},
        {"1.2.01.001.0001", "Máquinas e equipamentos", 0, 0, true, "1.02.03.01.05"},
        {"1.2.01.001.0002", "Veículos", 0, 0, true, "1.02.03.01.07"},
        {"1.2.01.002", "(-) DEPRECIAÇÃO ACUMULADA"},
        {"1.2.01.002.0001", "(-) Depreciação acumulada de máquinas", 0, 0, true, "1.02.03.02.01"},
        {"2", "PASSIVO E PATRIMÔNIO LÍQUIDO"},
        {"2.1", "PASSIVO CIRCULANTE"},
        {"2.1.01", "FORNECEDORES"},
        {"2.1.01.001", "FORNECEDORES NACIONAIS"},
        {"2.1.01.001.0001", "Fornecedores de matéria-prima", 'F', 0, true, "2.01.01.03.01"},
        {"2.1.01.001.0002", "Fornecedores de serviços", 'F', 0, true, "2.01.01.03.01"},
        {"2.1.02", "OBRIGAÇÕES TRABALHISTAS"},
        {"2.1.02.001", "SALÁRIOS E ENCARGOS"},
        {"2.1.02.001.0001", "Salários a pagar", 0, 0, true, "2.01.01.05.01"},
        {"2.1.02.001.0002", "INSS a recolher", 0, 0, true, "2.01.01.06.01"},
        {"2.1.02.001.0003", "FGTS a recolher", 0, 0, true, "2.01.01.06.01"},
        {"2.1.03", "OBRIGAÇÕES TRIBUTÁRIAS"},
        {"2.1.03.001", "TRIBUTOS A RECOLHER"},
        {"2.1.03.001.0001", "ICMS a recolher", 0, 0, true, "2.01.01.07.01"},
        {"2.1.03.001.0002", "PIS a recolher", 0, 0, true, "2.01.01.07.02"},
        {"2.1.03.001.0003", "COFINS a recolher", 0, 0, true, "2.01.01.07.02"},
        {"2.1.03.001.0004", "ISS retido a recolher (sem uso)", 0, 0, false, "2.01.01.07.02"},
        {"2.2", "PASSIVO NÃO CIRCULANTE"},
        {"2.2.01", "EMPRÉSTIMOS E FINANCIAMENTOS"},
        {"2.2.01.001", "FINANCIAMENTOS"},
        {"2.2.01.001.0001", "Financiamento de máquinas - FINAME", 0, 0, true, "2.02.01.01.01"},
        {"2.3", "PATRIMÔNIO LÍQUIDO"},
        {"2.3.01", "CAPITAL SOCIAL"},
        {"2.3.01.001", "CAPITAL SUBSCRITO"},
        {"2.3.01.001.0001", "Capital social subscrito", 0, 0, true, "2.03.01.01.00"},
        {"2.3.02", "RESERVAS"},
        {"2.3.02.001", "RESERVAS DE LUCROS"},
        {"2.3.02.001.0001", "Reserva legal", 0, 0, true, "2.03.04.01.00"},
        {"2.3.03", "LUCROS OU PREJUÍZOS ACUMULADOS"},
        {"2.3.03.001", "RESULTADOS ACUMULADOS"},
        {"2.3.03.001.0001", "Lucros ou prejuízos acumulados", 0, 0, true, "2.03.07.01.00"},
        {"4", "CONTAS DE RESULTADO"},
        {"4.1", "RECEITAS", 0, 'R'},
        {"4.1.01", "RECEITA BRUTA", 0, 'R'},
        {"4.1.01.001", "VENDAS DE PRODUTOS", 0, 'R'},
        {"4.1.01.001.0001", "Venda de produtos - mercado interno", 0, 'R', true, "3.01.01.01.01"},
        {"4.1.01.001.0002", "Venda de produtos - mercado externo", 0, 'R', true, "3.01.01.01.02"},
        {"4.1.01.002", "PRESTAÇÃO DE SERVIÇOS", 0, 'R'},
        {"4.1.01.002.0001", "Serviços de usinagem sob encomenda", 0, 'R', true, "3.01.01.03.01"},
        {"4.1.02", "(-) DEDUÇÕES DA RECEITA BRUTA"},
        {"4.1.02.001", "TRIBUTOS SOBRE VENDAS"},
        {"4.1.02.001.0001", "ICMS sobre vendas", 0, 0, true, "3.01.01.05.01"},
        {"4.1.02.001.0002", "PIS sobre faturamento", 0, 0, true, "3.01.01.05.02"},
        {"4.1.02.001.0003", "COFINS sobre faturamento", 0, 0, true, "3.01.01.05.03"},
        {"4.1.03", "RECEITAS FINANCEIRAS", 0, 'R'},
        {"4.1.03.001", "Rendimentos de aplicações financeiras", 0, 'R', true, "3.01.01.13.01"},
        {"4.2", "CUSTOS"},
        {"4.2.01", "CUSTO DOS PRODUTOS VENDIDOS"},
        {"4.2.01.001", "CUSTO DOS PRODUTOS VENDIDOS"},
        {"4.2.01.001.0001", "Custo dos produtos vendidos", 0, 0, true, "3.01.01.07.01"},
        {"4.3", "DESPESAS OPERACIONAIS"},
        {"4.3.01", "DESPESAS ADMINISTRATIVAS"},
        {"4.3.01.001", "DESPESAS COM PESSOAL"},
        {"4.3.01.001.0001", "Salários e ordenados", 0, 0, true, "3.01.01.09.01"},
        {"4.3.01.001.0002", "INSS patronal", 0, 0, true, "3.01.01.09.02"},
        {"4.3.01.001.0003", "FGTS", 0, 0, true, "3.01.01.09.02"},
        {"4.3.01.002", "DESPESAS GERAIS"},
        {"4.3.01.002.0001", "Energia elétrica", 0, 0, true, "3.01.01.09.05"},
        {"4.3.01.002.0002", "Aluguéis de imóveis", 0, 0, true, "3.01.01.09.06"},
        {"4.3.01.002.0003", "Depreciação", 0, 0, true, "3.01.01.09.07"},
        {"4.3.01.002.0004", "Telefone e internet", 0, 0, true, "3.01.01.09.05"},
        {"4.3.01.002.0005", "Telex e telegramas (sem uso)", 0, 0, false, "3.01.01.09.05"},
        {"4.3.02", "DESPESAS COMERCIAIS"},
        {"4.3.02.001", "Fretes sobre vendas", 0, 0, true, "3.01.01.11.01"},
        {"4.3.02.002", "Comissões sobre vendas", 0, 0, true, "3.01.01.11.02"},
        {"4.4", "DESPESAS FINANCEIRAS"},
        {"4.4.01", "DESPESAS FINANCEIRAS"},
        {"4.4.01.001", "Tarifas bancárias", 0, 0, true, "3.01.01.15.01"},
        {"4.4.01.002", "Juros sobre financiamentos", 0, 0, true, "3.01.01.15.02"},
    };
    return chart;
}

// Works in two passes over the chart, the first collecting the classifications that have children,
// the second the models, and then deals the new accounts out to the models in turn. The first
// model is 1.1.01.001.0001, which yields 1.1.01.001.5001; the next two, 1.1.01.002.0001 and
// 1.1.01.002.0002, share a parent and yield 1.1.01.002.5001 and 1.1.01.002.5002.
std::vector<ExtraAccount> extraAccounts(int total) {
    const auto& chart = demoChart();
    std::set<std::string> parents;
    for (const auto& a : chart) {
        std::string cls = a.classificacao;
        auto dot = cls.rfind('.');
        // A top-level classification such as "1" has no dot and so adds no parent.
        if (dot != std::string::npos) parents.insert(cls.substr(0, dot));
    }
    std::vector<const ChartAccount*> models;
    // What no other row names as its parent is a leaf. Inactive leaves, such as 2.1.03.001.0004,
    // are passed over so that new accounts do not copy an account out of use.
    for (const auto& a : chart)
        if (a.ativa && !parents.count(a.classificacao)) models.push_back(&a);
    std::vector<ExtraAccount> extras;
    // The total counts synthetic accounts too. The size is cast to int so that a total below it
    // gives a negative number, caught by the next test, instead of wrapping round as an unsigned
    // value would. The test on models also keeps the modulo below from dividing by zero.
    int wanted = total - static_cast<int>(chart.size());
    if (wanted <= 0 || models.empty()) return extras;
    // Codes from 5001 under each parent: never a prefix of the demo's own
    // codes nor of each other, so aggregation by classification stays exact.
    std::map<std::string, int> nextCode;
    for (int k = 0; k < wanted; ++k) {
        // Taking the models round robin keeps their shares within one account of each other.
        const ChartAccount* model = models[static_cast<size_t>(k) % models.size()];
        std::string cls = model->classificacao;
        std::string parent = cls.substr(0, cls.rfind('.'));
        // try_emplace sets 5001 only the first time a parent is seen and otherwise leaves its
        // counter alone; the post-increment takes the current code and stores the following one.
        // The counter belongs to the parent, not to the model, so two models under one parent
        // cannot receive the same code.
        int code = nextCode.try_emplace(parent, 5001).first->second++;
        // The model pointer refers to a row of the static chart, not to a copy, so it outlives the
        // returned vector.
        extras.push_back({parent + "." + std::to_string(code),
                          std::string(model->descricao) + " - " + std::to_string(code), model});
    }
    return extras;
}

// The codes must be unique and cover each referencial used in demoChart(): the builder keys a map
// by them and reads it with at(), which throws for a code that is not listed. Several accounts may
// share one code, as the PIS and COFINS accounts do with "2.01.01.07.02".
const std::vector<ReferentialAccount>& demoReferentialChart() {
    static const std::vector<ReferentialAccount> chart = {
        {"1.01.01.01.00", "Caixa"},
        {"1.01.01.02.00", "Bancos"},
        {"1.01.01.03.00", "Aplicações de Liquidez Imediata"},
        {"1.01.02.01.01", "Clientes"},
        {"1.01.02.01.02", "Clientes - Partes Relacionadas"},
        {"1.01.02.05.01", "ICMS a Recuperar"},
        {"1.01.03.01.01", "Matérias-Primas"},
        {"1.01.03.01.03", "Produtos Acabados"},
        {"1.02.03.01.05", "Máquinas, Equipamentos e Instalações Industriais"},
        {"1.02.03.01.07", "Veículos"},
        {"1.02.03.02.01", "(-) Depreciação Acumulada"},
        {"2.01.01.03.01", "Fornecedores"},
        {"2.01.01.05.01", "Salários a Pagar"},
        {"2.01.01.06.01", "Encargos Sociais a Pagar"},
        {"2.01.01.07.01", "ICMS a Recolher"},
        {"2.01.01.07.02", "PIS, COFINS e Outros Tributos a Recolher"},
        {"2.02.01.01.01", "Financiamentos"},
        {"2.03.01.01.00", "Capital Subscrito"},
        {"2.03.04.01.00", "Reserva Legal"},
        {"2.03.07.01.00", "Lucros ou Prejuízos Acumulados"},
        {"3.01.01.01.01", "Venda de Produtos no Mercado Interno"},
        {"3.01.01.01.02", "Venda de Produtos no Mercado Externo"},
        {"3.01.01.03.01", "Prestação de Serviços no Mercado Interno"},
        {"3.01.01.05.01", "(-) ICMS"},
        {"3.01.01.05.02", "(-) PIS"},
        {"3.01.01.05.03", "(-) COFINS"},
        {"3.01.01.07.01", "Custo dos Produtos Vendidos"},
        {"3.01.01.09.01", "Despesas com Salários"},
        {"3.01.01.09.02", "Encargos Sociais"},
        {"3.01.01.09.05", "Despesas Gerais"},
        {"3.01.01.09.06", "Aluguéis"},
        {"3.01.01.09.07", "Depreciação"},
        {"3.01.01.11.01", "Fretes e Carretos"},
        {"3.01.01.11.02", "Comissões sobre Vendas"},
        {"3.01.01.13.01", "Receitas Financeiras"},
        {"3.01.01.15.01", "Despesas Bancárias"},
        {"3.01.01.15.02", "Juros Passivos"},
    };
    return chart;
}

// The position in this table, counted from 1, becomes ID_HISTORICO, while codigo is the number the
// journal knows the history by. Inserting a row in the middle shifts the later ids, and with them
// which unflagged histories are stored with 0 and which with null.
const std::vector<DemoHistory>& demoHistories() {
    static const std::vector<DemoHistory> histories = {
        {1, "Implantação de saldos iniciais", false},
        {10, "Venda de produtos conforme nota fiscal", true},
        {11, "Prestação de serviços conforme nota fiscal", true},
        {20, "Recebimento de duplicata", false},
        {30, "Compra de matéria-prima conforme nota fiscal", true},
        {31, "Pagamento a fornecedor", false},
        {40, "Folha de pagamento do mês", false},
        {41, "Provisão de encargos sociais", false},
        {50, "Pagamento de despesas diversas", false},
        {51, "Tarifas e juros bancários", false},
        {60, "Apuração de tributos sobre o faturamento", false},
        {70, "Depreciação do mês", false},
        {80, "Aplicação financeira e rendimentos", false},
        {99, "Encerramento do exercício - transferência do resultado", false},
    };
    return histories;
}

// Here codigo itself is stored as the key CODIGO_OBJETO_CUSTO, so it must be unique. The codes are
// handed to the journal writer in this order.
const std::vector<DemoCostObject>& demoCostObjects() {
    static const std::vector<DemoCostObject> objects = {
        {101, "Administração geral"}, {102, "Comercial e vendas"},   {201, "Usinagem"},
        {202, "Caldeiraria"},         {203, "Pintura e acabamento"}, {301, "Logística e expedição"},
    };
    return objects;
}

}  // namespace hostdb::demo
