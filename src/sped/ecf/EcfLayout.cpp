/*
 * Holds the field table of layout "0010" and finds a layout by its code. The table is built once,
 * on the first request, and is only read afterwards. The generator looks it up before it opens the
 * output and keeps it in the run's context, where EcfContext::record takes a register's field list
 * from it and the block writers fill those fields by name. A register or field name used by a
 * writer therefore has to match an entry here letter for letter.
 */
#include "sped/ecf/EcfLayout.h"

namespace sped::ecf {

namespace {

// Closing records and 9900 carry one count.
const std::vector<std::string_view> kQtdLin = {"QTD_LIN"};
// Shared by the opening record of every block in the table, from 0001 and J001 to 9001, so a
// change here changes them all at once.
const std::vector<std::string_view> kIndDad = {"IND_DAD"};

}  // namespace

// The layout is returned by reference and lives until the program ends, which lets EcfContext hold
// a plain reference to it. Its builder reads the two shared lists above, which are set up at
// program start, so it must not be called from the static initializers of another source file.
const EcfLayout& layout0010() {
    // A function-local static is initialized once even when several threads arrive together. The
    // lambda fills a local object, so the shared one can stay const.
    static const EcfLayout layout = [] {
        EcfLayout l;
        // Has to equal the literal that findEcfLayout compares, since the lookup does not read
        // this member.
        l.code = "0010";
        // Each entry pairs a register code with its fields in file order; SPED fields are known by
        // position, so moving a name moves its column. The register code is the key and is not
        // repeated among the fields. For example, K155 has eight fields and K156 seven, because
        // COD_CTA_REF stands in place of COD_CTA and COD_CCUS. The generator also asks the layout
        // about K001, L001 and M001 before it runs those block writers, so these entries matter
        // beyond their own line.
        l.records = {
            {"0000",
             {"NOME_ESC", "COD_VER", "CNPJ", "NOME", "IND_SIT_INI_PER", "SIT_ESPECIAL",
              "PAT_REMAN_CIS", "DT_SIT_ESP", "DT_INI", "DT_FIN", "RETIFICADORA", "NUM_REC",
              "TIP_ECF", "COD_SCP"}},
            {"0001", kIndDad},
            {"0010",
             {"HASH_ECF_ANTERIOR", "OPT_REFIS", "FORMA_TRIB", "FORMA_APUR", "COD_QUALIF_PJ",
              "FORMA_TRIB_PER", "MES_BAL_RED", "TIP_ESC_PRE", "TIP_ENT", "FORMA_APUR_I",
              "APUR_CSLL", "IND_REC_RECEITA"}},
            {"0020", {"IND_ALIQ_CSLL",  "IND_QTE_SCP",  "IND_ADM_FUN_CLU", "IND_PART_CONS",
                      "IND_OP_EXT",     "IND_OP_VINC",  "IND_PJ_ENQUAD",   "IND_PART_EXT",
                      "IND_ATIV_RURAL", "IND_LUC_EXP",  "IND_RED_ISEN",    "IND_FIN",
                      "IND_PART_COLIG", "IND_REC_EXT",  "IND_ATIV_EXT",    "IND_PGTO_EXT",
                      "IND_ECOM_TI",    "IND_ROY_REC",  "IND_ROY_PAG",     "IND_REND_SERV",
                      "IND_PGTO_REM",   "IND_INOV_TEC", "IND_CAP_INF",     "IND_PJ_HAB",
                      "IND_POLO_AM",    "IND_ZON_EXP",  "IND_AREA_COM",    "IND_PAIS_A_PAIS",
                      "IND_DEREX",      "IND_PR_TRANSF"}},
            {"0021",
             {"IND_REPES", "IND_RECAP", "IND_PADIS", "IND_REIDI", "IND_RECINE", "IND_RETID",
              "IND_OLEO_BUNKER", "IND_REPORTO", "IND_RET_II", "IND_RET_PMCMV", "IND_RET_EEI",
              "IND_EBAS", "IND_REPETRO_INDUSTRIALIZACAO", "IND_REPETRO_NACIONAL",
              "IND_REPETRO_PERMANENTE", "IND_REPETRO_TEMPORARIO"}},
            {"0030",
             {"COD_NAT", "CNAE_FISCAL", "ENDERECO", "NUM", "COMPL", "BAIRRO", "UF", "COD_MUN",
              "CEP", "NUM_TEL", "EMAIL"}},
            {"0035", {"COD_SCP", "NOME_SCP"}},
            {"0930", {"IDENT_NOM", "IDENT_CPF_CNPJ", "IDENT_QUALIF", "IND_CRC", "EMAIL", "FONE"}},
            {"0990", kQtdLin},
            {"J001", kIndDad},
            {"J050", {"DT_ALT", "COD_NAT", "IND_CTA", "NIVEL", "COD_CTA", "COD_CTA_SUP", "CTA"}},
            {"J051", {"COD_CCUS", "COD_CTA_REF"}},
            {"J100", {"DT_ALT", "COD_CCUS", "CCUS"}},
            {"J990", kQtdLin},
            {"K001", kIndDad},
            {"K030", {"DT_INI", "DT_FIN", "PER_APUR"}},
            {"K155",
             {"COD_CTA", "COD_CCUS", "VL_SLD_INI", "IND_VL_SLD_INI", "VL_DEB", "VL_CRED",
              "VL_SLD_FIN", "IND_VL_SLD_FIN"}},
            {"K156",
             {"COD_CTA_REF", "VL_SLD_INI", "IND_VL_SLD_INI", "VL_DEB", "VL_CRED", "VL_SLD_FIN",
              "IND_VL_SLD_FIN"}},
            {"K355", {"COD_CTA", "COD_CCUS", "VL_SLD_FIN", "IND_VL_SLD_FIN"}},
            {"K356", {"COD_CTA_REF", "VL_SLD_FIN", "IND_VL_SLD_FIN"}},
            {"K915",
             {"PER_APUR", "COD_CTA", "COD_CCUS", "ID_REGRA", "VL_SLD_INI_ESP", "IND_VL_SLD_INI_ESP",
              "VL_DEB_ESP", "VL_CRED_ESP", "VL_SLD_FIN_ESP", "IND_VL_SLD_FIN_ESP", "SLD_INI_PRE",
              "IND_SLD_INI_PRE", "VL_DEB_PRE", "VL_CRED_PRE", "SLD_FIN_PRE", "IND_SLD_FIN_PRE",
              "JUSTIFICATIVA"}},
            {"K935",
             {"PER_APUR", "COD_CTA", "COD_CCUS", "ID_REGRA", "VL_SLD_FIN_ESP", "IND_VL_SLD_FIN_ESP",
              "SLD_FIN_PRE", "IND_SLD_FIN_PRE", "JUSTIFICATIVA"}},
            {"K990", kQtdLin},
            {"L001", kIndDad},
            {"L030", {"DT_INI", "DT_FIN", "PER_APUR"}},
            {"L100",
             {"CODIGO", "DESCRICAO", "TIPO", "NIVEL", "COD_NAT", "COD_CTA_SUP", "VAL_CTA_REF_INI",
              "IND_VAL_CTA_REF_INI", "VAL_CTA_REF_DEB", "VAL_CTA_REF_CRED", "VAL_CTA_REF_FIN",
              "IND_VAL_CTA_REF_FIN"}},
            {"L200", {"IND_AVAL_ESTOQ"}},
            {"L210", {"CODIGO", "DESCRICAO", "VALOR"}},
            {"L300",
             {"CODIGO", "DESCRICAO", "TIPO", "NIVEL", "COD_NAT", "COD_CTA_SUP", "VALOR",
              "IND_VALOR"}},
            {"L990", kQtdLin},
            {"M001", kIndDad},
            {"M010",
             {"COD_CTA_B", "DESC_CTA_LAL", "DT_AP_LAL", "COD_PB_RFB", "DT_LIM_LAL", "COD_TRIBUTO",
              "VL_SALDO_INI", "IND_VL_SALDO_INI", "CNPJ_SIT_ESP"}},
            {"M030", {"DT_INI", "DT_FIN", "PER_APUR"}},
            {"M300",
             {"CODIGO", "DESCRICAO", "TIPO_LANCAMENTO", "IND_RELACAO", "VALOR", "HIST_LAN_LAL"}},
            {"M305", {"COD_CTA_B", "VL_CTA", "IND_VL_CTA"}},
            {"M310", {"COD_CTA", "COD_CCUS", "VL_CTA", "IND_VL_CTA"}},
            {"M312", {"NUM_LANC"}},
            {"M350",
             {"CODIGO", "DESCRICAO", "TIPO_LANCAMENTO", "IND_RELACAO", "VALOR", "HIST_LAN_LAL"}},
            {"M355", {"COD_CTA_B", "VL_CTA", "IND_VL_CTA"}},
            {"M360", {"COD_CTA", "COD_CCUS", "VL_CTA", "IND_VL_CTA"}},
            {"M362", {"NUM_LANC"}},
            {"M990", kQtdLin},
            {"V001", kIndDad},
            {"V990", kQtdLin},
            {"W001", kIndDad},
            {"W990", kQtdLin},
            {"Y001", kIndDad},
            {"Y600",
             {"DT_ALT_SOC", "DT_FIM_SOC", "PAIS", "IND_QUALIF_SOCIO", "CPF_CNPJ", "NOM_EMP",
              "QUALIF", "PERC_CAP_TOT", "PERC_CAP_VOT", "CPF_REP_LEG", "QUALIF_REP_LEG",
              "VL_REM_TRAB", "VL_LUC_DIV", "VL_JUR_CAP", "VL_DEM_REND", "VL_IR_RET"}},
            {"Y990", kQtdLin},
            {"9001", kIndDad},
            {"9900", {"REG_BLC", "QTD_REG_BLC", "VERSAO", "ID_TAB_DIN"}},
            {"9990", kQtdLin},
            {"9999", kQtdLin},
        };
        return l;
    }();
    return layout;
}

// The match is exact: "10" or "0010" followed by a space finds nothing. A further layout needs its
// own builder and a branch here.
const EcfLayout* findEcfLayout(std::string_view code) {
    if (code == "0010") return &layout0010();
    // The null result is an ordinary answer: writesEcfLayout turns it into false, and generateEcf
    // into a Layout refusal before any file is created.
    return nullptr;
}

}  // namespace sped::ecf
