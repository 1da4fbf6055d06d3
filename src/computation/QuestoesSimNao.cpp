/*
 * Holds the captions and columns of two question lists as constant tables. PainelSimNao turns such
 * a list into rows from top to bottom, so the order of the entries is the order on screen. An
 * entry's column serves there as the key of the row, as the end of its widget names and as the
 * dataset column its answer is stored in. A wrong or repeated column therefore affects the data
 * and not just the display, while a caption can be reworded freely.
 */
#include "computation/QuestoesSimNao.h"

namespace computation {

// The table is built on the first call and kept until the program ends, so callers may hold the
// reference. An entry's coluna is a plain pointer that owns nothing; it has to point at a string
// literal or something that lives as long. Neighbouring literals are joined into one caption
// without a separator, so the space at the end of a piece must stay. Only a non-empty third field
// makes a second label line, as in ECF_IND_PJ_HAB.
const std::vector<QuestaoSimNao>& questionario() {
    static const std::vector<QuestaoSimNao> q = {
        {"ECF_OPT_REFIS", "Optante pelo REFIS", {}},
        {"ECF_OPT_PAES", "Optante pelo PAES", {}},
        {"ECF_OPT_EXT_RTT", "Optante pela extinção do RTT", {}},
        {"ECF_IND_ALIQ_CSLL", "PJ Sujeita à Alíquota da CSLL de 15%", {}},
        {"ECF_IND_ADM_FUN_CLU", "Administradora Fundos e Clubes Investimento", {}},
        {"ECF_IND_PART_CONS", "Participações em Consórcios de Empresas", {}},
        {"ECF_IND_OP_EXT", "Operações com o Exterior", {}},
        {"ECF_IND_PART_EXT", "Participações no Exterior", {}},
        {"ECF_IND_ATIV_EXT", "Ativos no Exterior", {}},
        {"ECF_IND_ATIV_RURAL", "Atividade Rural", {}},
        {"ECF_IND_DOA_ELEIT", "Doações a Campanhas Eleitorais", {}},
        {"ECF_IND_COM_EXP", "PJ Comercial Exportadora", {}},
        {"ECF_IND_CAP_INF", "Capacitação de Informática e Inclusão Digital", {}},
        {"ECF_IND_POLO_AM", "Pólo Industrial de Manaus e Amazônia Ocidental", {}},
        {"ECF_IND_ZON_EXP", "Zonas de Processamento de Exportação", {}},
        {"ECF_IND_OP_VINC",
         "Operações com Pessoa Vinculada / Interposta Pessoa / País com Tributação",
         {}},
        {"ECF_IND_PJ_ENQUAD", "PJ Enquadrada nos artigos 48 ou 49 da IN RFB no 1312/2012", {}},
        {"ECF_IND_FIN", "Indicativo da Existência de FINOR/FINAM/FUNRES", {}},
        {"ECF_IND_RED_ISEN", "Isenção e Redução do Imposto para Lucro Presumido", {}},
        {"ECF_IND_PART_COLIG", "Participação Avaliada pelo Método de Equivalência Patrimonial", {}},
        {"ECF_IND_REC_EXT", "Recebimento do Exterior ou de Não Residentes", {}},
        {"ECF_IND_VEND_EXP",
         "PJ Efetuou Vendas a Empresa Comercial Exportadora com Fim Específico de Exportação",
         {}},
        {"ECF_IND_PGTO_EXT", "Pagamento ao Exterior ou a Não Residentes", {}},
        {"ECF_IND_ECOM_TI", "Comércio Eletrônico e Tecnologia da Informação", {}},
        {"ECF_IND_ROY_REC", "Royalties Recebidos do Brasil e do Exterior", {}},
        {"ECF_IND_ROY_PAG", "Royalties Pagos a Beneficiários do Brasil e do Exterior", {}},
        {"ECF_IND_REND_SERV",
         "Rendimentos Relativos a Serviços, Juros e Dividendos Recebidos do Brasil e do Exterior",
         {}},
        {"ECF_IND_AREA_COM", "Áreas de Livre Comércio", {}},
        {"ECF_IND_INOV_TEC", "Inovação Tecnológica e Desenvolvimento Tecnológico", {}},
        {"ECF_DIF_FCONT", "Existe diferenças entre a contabilidade societária e FCONT", {}},
        {"ECF_IND_PJ_HAB",
         "PJ Habilitada ao Repes, Recap, Padis, Reidi, Recine, Retid, Óleo Bunker, Reporto, RET "
         "II, RET PMCMV/PCVA, RET EEI, EBAS Imune, Repetro-Industrialização, Repetro-Nacional,",
         "Repetro-Permanente e Repetro-Temporário"},
        {"ECF_IND_LUC_EXP", "Existência de Lucro da Exploração", {}},
        {"ECF_IND_DEREX",
         "Declaração sobre utilização dos recursos em moeda estrangeira decorrentes do DEREX",
         {}},
        {"ECF_IND_PAIS_A_PAIS", "Entidade Integrante de Grupo Multinacional", {}},
        {"ECF_IND_PR_TRANSF",
         "Opção pelas novas regras de preços de transferência no ano-calendário 2023",
         {}},
    };
    // The same table is returned on each call, and it is const, so no window can change the
    // captions for another.
    return q;
}

// Built and kept in the same way as questionario. Its columns start with "IND_" and not
// "ECF_IND_", so both lists can be bound to one dataset without sharing a column.
const std::vector<QuestaoSimNao>& tiposPrograma() {
    // First caption line of three REPETRO entries, which differ only in their second. The text
    // breaks off after "e " because the second line goes on with "Produção". The panel registers
    // just the first line as the name of a column, so these three columns get the same registered
    // text. It must be declared before the table, which copies it while being built.
    static const QString repetro =
        "Regime Tributário e Aduaneiro Especial de Utilização Econômica de Bens Destinados às "
        "Atividades de Exploração, Desenvolvimento e ";
    // Where a caption has two lines, the panel puts a line break between them and does not wrap
    // the text itself. A long caption is therefore split by hand here, as in IND_RET_PMCMV, or it
    // stays on one wide line.
    static const std::vector<QuestaoSimNao> q = {
        {"IND_REPES",
         "Regime Especial de Tributação para a Plataforma de Exportação de Serviços de Tecnologia "
         "da Informação (Repes)",
         {}},
        {"IND_RECAP",
         "Regime Especial de Aquisição de Bens de Capital para Empresas Exportadoras (Recap)",
         {}},
        {"IND_PADIS",
         "Programa de Apoio ao Desenvolvimento Tecnológico da Indústria de Semicondutores (Padis)",
         {}},
        {"IND_REIDI",
         "Regime Especial de Incentivos para o Desenvolvimento da Infraestrutura (Reidi)",
         {}},
        {"IND_RECINE",
         "Regime Especial de Tributação para Desenvolvimento da Atividade de Exibição "
         "Cinematográfica (Recine)",
         {}},
        {"IND_RETID", "Regime Especial Tributário para a Indústria de Defesa (Retid)", {}},
        {"IND_OUTROS", "Habilita para outros tipos de benefícios fiscais", {}},
        {"IND_OLEO_BUNKER", "Regime de Suspensão de Óleo Bunker", {}},
        {"IND_REPORTO",
         "Regime Tributário para o Incentivo à Modernização e à Ampliação da Estrutura Portuária "
         "(Reporto)",
         {}},
        {"IND_RET_II",
         "Regime Especial de Tributação Aplicável às Incorporações Imobiliárias Objeto de "
         "Patrimônio de Afetação (RET-II)",
         {}},
        {"IND_RET_PMCMV",
         "Regime Especial de Tributação Aplicável às Construções de Unidades Habitacionais "
         "Contratadas no Âmbito",
         "do Programa Minha Casa, Minha Vida (RET-PMCMV) "},
        {"IND_RET_EEI",
         "Regime Especial de Tributação Aplicável às Construções ou Reformas de Estabelecimentos "
         "de Educação Infantil (RET-EEI)",
         {}},
        {"IND_EBAS", "Entidade Beneficente de Assistência Social (EBAS)", {}},
        {"IND_REPETRO_INDUSTRIALIZACAO",
         "Regime Especial de Industrialização de Bens Destinados às Atividades de Exploração, de "
         "Desenvolvimento e de Produção de Petróleo, ",
         "de Gás Natural e de Outros Hidrocarbonetos Fluidos (REPETRO-INDUSTRIALIZAÇÃO)"},
        {"IND_REPETRO_NACIONAL", repetro,
         "Produção das Jazidas de Petróleo e de Gás Natural, na modalidade REPETRO-NACONAL"},
        {"IND_REPETRO_PERMANENTE", repetro,
         "Produção das Jazidas de Petróleo e de Gás Natural, na modalidade REPETRO-PERMANENTE"},
        {"IND_REPETRO_TEMPORARIO", repetro,
         "Produção das Jazidas de Petróleo e de Gás Natural, na modalidade REPETRO-TEMPORARIO"},
    };
    return q;
}

}  // namespace computation
