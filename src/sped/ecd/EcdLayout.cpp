/*
 * Holds the table of registers and field names that make up ECD layout 9.00, and answers lookups
 * against it. A version label goes through findLayout to one shared, constant EcdLayout, whose
 * fields() and writes() then search the table by register code. The table is built on first use
 * and stays unchanged afterwards, so callers can keep the pointers and references they get without
 * owning anything.
 */
#include "sped/ecd/EcdLayout.h"

namespace sped::ecd {

// Compares codes exactly, in table order, and returns the first match, so a repeated code would
// hide its later entry. For I150 the result is DT_INI, DT_FIN; for a code not in the table it is
// an empty list, not an error. The reference points into this layout and is valid only as long as
// the layout is.
const std::vector<std::string_view>& EcdLayout::fields(std::string_view reg) const {
    // Static because the function returns a reference: a local vector would be gone by the time
    // the caller read it.
    static const std::vector<std::string_view> none;
    for (const auto& r : records)
        if (r.reg == reg) return r.fields;
    return none;
}

// Tells an absent register from a present one directly, where fields() would give an empty list
// both for an absent code and for an entry without fields.
bool EcdLayout::writes(std::string_view reg) const {
    for (const auto& r : records)
        if (r.reg == reg) return true;
    return false;
}

const EcdLayout& layout900() {
    // The lambda runs once, on the first call. C++ makes that initialisation safe even when two
    // threads arrive together, and later calls return the same object.
    static const EcdLayout layout = [] {
        EcdLayout l;
        // The run switches are not set here, so they all keep the true defaults of EcdLayout. A
        // layout that differs in one has to turn it off explicitly.
        l.version = "9.00";
        // The register code is the key and is not repeated among the fields: I990 lists QTD_LIN_I
        // alone, so position 0 is the first field after the code. The names are views of string
        // literals, which live as long as the program, so no copies are needed.
        l.records = {
            {"0000",
             {"LECD",
              "DT_INI",
              "DT_FIN",
              "NOME",
              "CNPJ",
              "UF",
              "IE",
              "COD_MUN",
              "IM",
              "IND_SIT_ESP",
              "IND_SIT_INI_PER",
              "IND_NIRE",
              "IND_FIN_ESC",
              "COD_HASH_SUB",
              "IND_GRANDE_PORTE",
              "TIP_ECD",
              "COD_SCP",
              "IDENT_MF",
              "IND_ESC_CONS",
              "IND_CENTRALIZADA",
              "IND_MUDANC_PC",
              "COD_PLAN_REF"}},
            {"0001", {"IND_DAD"}},
            {"0007", {"COD_ENT_REF", "COD_INSCR"}},
            {"0990", {"QTD_LIN_0"}},
            {"I001", {"IND_DAD"}},
            {"I010", {"IND_ESC", "COD_VER_LC"}},
            {"I012", {"NUM_ORD", "NAT_LIVR", "TIPO", "COD_HASH_AUX"}},
            {"I015", {"COD_CTA_RES"}},
            {"I030",
             {"DNRC_ABERT", "NUM_ORD", "NAT_LIVR", "QTD_LIN", "NOME", "NIRE", "CNPJ", "DT_ARQ",
              "DT_ARQ_CONV", "DESC_MUN", "DT_EX_SOCIAL"}},
            {"I050", {"DT_ALT", "COD_NAT", "IND_CTA", "NIVEL", "COD_CTA", "COD_CTA_SUP", "CTA"}},
            {"I051", {"COD_CCUS", "COD_CTA_REF"}},
            {"I052", {"COD_CCUS", "COD_AGL"}},
            {"I075", {"COD_HIST", "DESCR_HIST"}},
            {"I100", {"DT_ALT", "COD_CCUS", "CCUS"}},
            {"I150", {"DT_INI", "DT_FIN"}},
            {"I155",
             {"COD_CTA", "COD_CCUS", "VL_SLD_INI", "IND_DC_INI", "VL_DEB", "VL_CRED", "VL_SLD_FIN",
              "IND_DC_FIN"}},
            {"I200", {"NUM_LCTO", "DT_LCTO", "VL_LCTO", "IND_LCTO", "DT_LCTO_EXT"}},
            {"I250",
             {"COD_CTA", "COD_CCUS", "VL_DC", "IND_DC", "NUM_ARQ", "COD_HIST_PAD", "HIST",
              "COD_PART"}},
            {"I300", {"DT_BCTE"}},
            {"I310", {"COD_CTA", "COD_CCUS", "VAL_DEBD", "VAL_CRED"}},
            {"I350", {"DT_RES"}},
            {"I355", {"COD_CTA", "COD_CCUS", "VL_CTA", "IND_DC"}},
            {"I500", {"TAM_FONTE"}},
            {"I510",
             {"NM_CAMPO", "DESC_CAMPO", "TIPO_CAMPO", "TAM_CAMPO", "DEC_CAMPO", "COL_CAMPO"}},
            // The auxiliary ledger's own columns, as declared by the I510 lines.
            {"I550",
             {"CONTA", "DATA", "OBJETO_CUSTO", "CONTRA_PARTIDA", "DOCUMENTO", "HISTORICO", "DEBITO",
              "CREDITO", "SALDO", "TIPO"}},
            {"I555",
             {"CONTA", "DATA", "OBJETO_CUSTO", "CONTRA_PARTIDA", "DOCUMENTO", "HISTORICO", "DEBITO",
              "CREDITO", "SALDO", "TIPO"}},
            {"I990", {"QTD_LIN_I"}},
            {"J001", {"IND_DAD"}},
            {"J005", {"DT_INI", "DT_FIN", "ID_DEM", "CAB_DEM"}},
            {"J100",
             {"COD_AGL", "IND_COD_AGL", "NIVEL_AGL", "COD_AGL_SUP", "IND_GRP_BAL", "DESCR_COD_AGL",
              "VL_CTA_INI", "IND_DC_BAL_INI", "VL_CTA", "IND_DC_BAL", "NOTA_EXP_REF"}},
            {"J150",
             {"NU_ORDEM", "COD_AGL", "IND_COD_AGL", "NIVEL_AGL", "COD_AGL_SUP", "DESCR_COD_AGL",
              "VL_CTA_INI", "IND_DC_CTA_INI", "VL_CTA_FIN", "IND_DC_CTA_FIN", "IND_GRP_DRE",
              "NOTA_EXP_REF"}},
            {"J801",
             {"TIPO_DOC", "DESC_RTF", "COD_MOT_SUBS", "HASH_RTF", "ARQ_RTF", "IND_FIM_RTF"}},
            {"J900",
             {"DNRC_ENCER", "NUM_ORD", "NAT_LIVR", "NOME", "QTD_LIN", "DT_INI_ESCR",
              "DT_FIN_ESCR"}},
            {"J930",
             {"IDENT_NOM", "IDENT_CPF_CNPJ", "IDENT_QUALIF", "COD_ASSIN", "IND_CRC", "EMAIL",
              "FONE", "UF_CRC", "NUM_SEQ_CRC", "DT_CRC", "IND_RESP_LEGAL"}},
            {"J932",
             {"IDENT_NOM_T", "IDENT_CPF_CNPJ_T", "IDENT_QUALIF_T", "COD_ASSIN_T", "IND_CRC_T",
              "EMAIL_T", "FONE_T", "UF_CRC_T", "NUM_SEQ_CRC_T", "DT_CRC_T"}},
            {"J990", {"QTD_LIN_J"}},
            {"K001", {"IND_DAD"}},
            {"K030", {"DT_INI", "DT_FIN"}},
            {"K100",
             {"COD_PAIS", "EMP_COD", "CNPJ", "NOME", "PER_PART", "EVENTO", "PER_CONS",
              "DATA_INI_EMP", "DATA_FIN_EMP"}},
            {"K200", {"COD_NAT", "IND_CTA", "NIVEL", "COD_CTA", "COD_CTA_SUP", "CTA"}},
            {"K210", {"COD_EMP", "COD_CTA"}},
            {"K300",
             {"COD_CTA", "VAL_AG", "IND_VAL_AG", "VAL_EL", "IND_VAL_EL", "VAL_CS", "IND_VAL_CS"}},
            {"K310", {"EMP_COD_PARTE", "VALOR", "IND_VALOR"}},
            {"K315", {"EMP_COD_CONTRA", "COD_CONTRA", "VALOR", "IND_VALOR"}},
            {"K990", {"QTD_LIN_K"}},
            {"9001", {"IND_DAD"}},
            {"9900", {"REG_BLC", "QTD_REG_BLC"}},
            {"9990", {"QTD_LIN_9"}},
            {"9999", {"QTD_LIN"}},
        };
        return l;
    }();
    return layout;
}

// The label must match to the character: "9.0" or "9.00" with a trailing space gives nullptr.
// generateEcd checks for that first and refuses the run before it queries the database. The
// pointer refers to the shared static layout, so the caller must not delete it.
const EcdLayout* findLayout(std::string_view version) {
    if (version == "9.00") return &layout900();
    return nullptr;
}

}  // namespace sped::ecd
