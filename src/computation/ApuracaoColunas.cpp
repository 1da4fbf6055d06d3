/*
 * Builds the SELECT, INSERT, UPDATE and DELETE text for APURACAO_CONTABIL and holds the starting
 * values and the copy list for new rows. The SELECT, INSERT and UPDATE are made by walking the
 * same column list, so a column added to that list is read and written without touching the
 * statements. Three groups of flag names feed both the lists and the SQL, and membership in a
 * program group decides where a null turns into 'N'. The lists are built on first use, kept for
 * the life of the program and handed out by reference.
 */
#include "computation/ApuracaoColunas.h"

#include "hostdb/schema/Schema.h"

#include <algorithm>

namespace computation {

namespace {

// The questionnaire flags of the ECF, one per indicator of the same name.
const std::vector<std::string> kIndicadoresEcf = {
    "ECF_IND_ADM_FUN_CLU", "ECF_IND_PART_CONS", "ECF_IND_OP_EXT",     "ECF_IND_OP_VINC",
    "ECF_IND_PJ_ENQUAD",   "ECF_IND_PART_EXT",  "ECF_IND_ATIV_RURAL", "ECF_IND_LUC_EXP",
    "ECF_IND_RED_ISEN",    "ECF_IND_FIN",       "ECF_IND_DOA_ELEIT",  "ECF_IND_PART_COLIG",
    "ECF_IND_VEND_EXP",    "ECF_IND_REC_EXT",   "ECF_IND_ATIV_EXT",   "ECF_IND_COM_EXP",
    "ECF_IND_PGTO_EXT",    "ECF_IND_ECOM_TI",   "ECF_IND_ROY_REC",    "ECF_IND_ROY_PAG",
    "ECF_IND_REND_SERV",   "ECF_IND_PGTO_REM",  "ECF_IND_INOV_TEC",   "ECF_IND_CAP_INF",
    "ECF_IND_PJ_HAB",      "ECF_IND_POLO_AM",   "ECF_IND_ZON_EXP",    "ECF_IND_AREA_COM"};

// Program flags read as 'N' when null; the modify statement also stores 'N'
// for a null of the last thirteen.
const std::vector<std::string>& kProgramasAntigos = hostdb::schema::kIndicadoresProgramaAntigos;
// Both program names refer to the schema's lists, so a flag added there reaches the query, the
// write statements and the starting values with no edit here. Only the older group also reaches
// the columns copied from the latest computation.
const std::vector<std::string>& kProgramasNovos = hostdb::schema::kIndicadoresProgramaNovos;

// The match is exact and case-sensitive, so names in the flag groups must be spelled just as they
// are in the column list.
bool contem(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

}  // namespace

const std::vector<std::string>& colunasApuracao() {
    // The lambda runs once, on the first call; later calls return the same vector. Callers may
    // keep the reference but must not expect the list to change while the program runs.
    static const std::vector<std::string> cols = [] {
        std::vector<std::string> c = {
            "ID_APURACAO_CONTABIL", "CODIGO_EMPRESA",          "DATA_INICIAL",
            "DATA_FINAL",           "ECF_SIT_ESPECIAL",        "ECF_IND_SIT_INI_PER",
            "ECF_PAT_REMAN_CIS",    "ECF_RETIFICADORA",        "ECF_NUM_REC",
            "ECD_NUM_REC",          "FCONT_NUM_REC",           "ECD_DATA_SIT_ESP",
            "ECF_ECD_TIPO",         "ECF_ECD_COD_SCP",         "ECF_NOME_SOCIO",
            "ECF_CNPJ_SOCIO",       "ECF_OPT_REFIS",           "ECF_OPT_PAES",
            "ECF_CONTADOR_NOME",    "ECF_CONTADOR_CNPJ_CPF",   "ECF_CONTADOR_COD_QUALIF",
            "ECF_CONTADOR_CRC",     "ECF_CONTADOR_EMAIL",      "ECF_CONTADOR_FONE",
            "ECF_PROCURADOR_NOME",  "ECF_PROCURADOR_CNPJ_CPF", "ECF_PROCURADOR_COD_QUALIF",
            "ECF_PROCURADOR_CRC",   "ECF_PROCURADOR_EMAIL",    "ECF_PROCURADOR_FONE",
            "ECF_FORMA_TRIBUTACAO", "ECF_FORMA_APURACAO",      "ECF_COD_QUALIF_PJ",
            "ECF_FORMA_TRIB_PER",   "ECF_MES_BAL_RED",         "ECF_TIP_ESC_PRE",
            "ECF_OPT_EXT_RTT",      "ECF_DIF_FCONT",           "ECF_IND_ALIQ_CSLL",
            "ECF_IND_QTE_SCP"};
        // The position in this list becomes the field position in the query result, so the flags
        // are added between the two fixed blocks rather than at the end.
        c.insert(c.end(), kIndicadoresEcf.begin(), kIndicadoresEcf.end());
        for (const char* n : {"ECF_IND_AVAL_ESTOQ",
                              "USUARIO_CRIACAO",
                              "DATA_CRIACAO",
                              "DATA_FECHAMENTO",
                              "USUARIO_FECHAMENTO",
                              "USUARIO_ECD",
                              "ULTIMA_DATA_GERACAO_ECD",
                              "USUARIO_ECF",
                              "ULTIMA_DATA_GERACAO_ECF",
                              "ECF_ASSINANTE_COD_QUALIF",
                              "ECF_PROCURADOR_RESP_LEGAL",
                              "ECF_PROCURADOR_CRC_UF",
                              "ECF_PROCURADOR_CRC_DATA",
                              "ECF_CONTADOR_RESP_LEGAL",
                              "ECF_CONTADOR_CRC_UF",
                              "ECF_CONTADOR_CRC_DATA",
                              "ECD_HASH_ESCRITU_SUBSTITUIDA",
                              "ECD_RESP_TERMO_NOME",
                              "ECD_RESP_TERMO_CNPJ_CPF",
                              "ECD_RESP_TERMO_COD_QUALIF",
                              "ECD_RESP_TERMO_CRC",
                              "ECD_RESP_TERMO_EMAIL",
                              "ECD_RESP_TERMO_FONE",
                              "ECD_RESP_TERMO_CRC_UF",
                              "ECD_RESP_TERMO_CRC_DATA",
                              "ECD_NOME_ARQUIVO_RTF",
                              "ECD_FINALIDADE_ESCRITURACAO",
                              "ECF_IND_REC_RECEITA",
                              "ESCRITURACAO_CONSOLIDADA",
                              "ID_ECF_COD_QUALIFICACAO",
                              "CODIGO_MOTIVO_SUBSTITUICAO",
                              "ID_ECF_PROC_COD_QUALIFICACAO",
                              "ID_ECD_RESP_TERMO_COD_QUALIF",
                              "ECF_JUSTITICATIVA_DIFERENCA",
                              "INDICADOR_MODALIDADE_ECD",
                              "INDICADOR_MUDANCA_PLANO_CONTAS",
                              "CODIGO_PLANO_REFERENCIAL"})
            c.push_back(n);
        // The program flags have to be part of this list: the two SQL builders test only names
        // they meet while walking it, so a flag left out would be neither read nor written.
        c.insert(c.end(), kProgramasAntigos.begin(), kProgramasAntigos.end());
        c.insert(c.end(), kProgramasNovos.begin(), kProgramasNovos.end());
        return c;
    }();
    return cols;
}

std::string sqlApuracao() {
    // The company's rows as a derived table, so the filter dialog owns the
    // outer WHERE and can narrow by any column of the list.
    std::string sql = "SELECT * FROM (\nSELECT ";
    for (const auto& c : colunasApuracao()) {
        // Both groups are coalesced on reading, so the dataset shows 'N' where the table holds
        // null. The alias keeps the field under its column name, as in COALESCE(X, 'N') AS X;
        // without it, lookups by name would depend on how the backend labels an expression.
        if (contem(kProgramasAntigos, c) || contem(kProgramasNovos, c))
            sql += "COALESCE(" + c + ", 'N') AS " + c;
        else
            sql += c;
        // Each column may end in a comma, the last included, because DT_I and DT_F follow in the
        // same SELECT.
        sql += ",\n";
    }
    // "dd/mm" of the two dates, whatever the backend keeps dates as.
    auto ddmm = [](const std::string& col) {
        // The positions count on the cast giving the year first: from '2024-03-15', two characters
        // at 9 give '15' and two at 6 give '03', joined as '15/03'.
        std::string t = "CAST(" + col + " AS VARCHAR(10))";
        return "SUBSTR(" + t + ", 9, 2) || '/' || SUBSTR(" + t + ", 6, 2)";
    };
    // DT_I and DT_F exist only in this query. They are not in the column list, so the update
    // object does not try to store them.
    sql += ddmm("DATA_INICIAL") + " AS DT_I,\n" + ddmm("DATA_FINAL") + " AS DT_F\n";
    sql += "FROM APURACAO_CONTABIL\nWHERE CODIGO_EMPRESA = :empresa\n) APURACAO\n";
    // The two markers are plain SQL comments, so the statement is valid as it stands when no
    // filter has been put in. The company condition sits inside the derived table and holds
    // whatever the outer WHERE says.
    sql += "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY ID_APURACAO_CONTABIL";
    return sql;
}

// One pass over the column list builds three strings: the SET list, the column names and the
// parameters. Each parameter carries its column's name, so for columns A and B the insert reads
// (A, B) VALUES (:A, :B). Names and values grow in the same step, which keeps them paired by
// position.
hostdb::UpdateObject updApuracao() {
    std::string set, cols, vals;
    for (const auto& c : colunasApuracao()) {
        // Only the newer program flags are coalesced on writing, and only in the UPDATE. The older
        // ones are stored as the dataset holds them, and the INSERT binds plain parameters for all
        // columns, so it depends on the row having been given its starting values.
        std::string v = contem(kProgramasNovos, c) ? "COALESCE(:" + c + ", 'N')" : ":" + c;
        set += (set.empty() ? "" : ",\n") + c + " = " + v;
        cols += (cols.empty() ? "" : ", ") + c;
        vals += (vals.empty() ? ":" : ", :") + c;
    }
    hostdb::UpdateObject u;
    // The key is itself in the SET list, so the row is found through the separate :OLD_ parameter
    // and not through the one being assigned.
    u.modifySql = "UPDATE APURACAO_CONTABIL SET\n" + set +
                  "\nWHERE ID_APURACAO_CONTABIL = :OLD_ID_APURACAO_CONTABIL";
    u.insertSql = "INSERT INTO APURACAO_CONTABIL (" + cols + ")\nVALUES (" + vals + ")";
    u.deleteSql =
        "DELETE FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = "
        ":OLD_ID_APURACAO_CONTABIL";
    return u;
}

const std::vector<ValorInicial>& valoresNovaApuracao() {
    static const std::vector<ValorInicial> v = [] {
        // The types differ on purpose of the column: some codes are numbers and others text, such
        // as 0 beside "0". The trio "A", "R" and "E" for ECF_FORMA_APURACAO, ECF_FORMA_TRIB_PER
        // and ECF_MES_BAL_RED passes the estimate checks of verificaFechamento. The accountant
        // starts with code 900, for which that function also demands three CRC fields that get no
        // value here.
        std::vector<ValorInicial> r = {
            {"ECF_SIT_ESPECIAL", 0},          {"ECF_IND_SIT_INI_PER", 0},
            {"ECF_RETIFICADORA", "N"},        {"ECF_ECD_TIPO", 0},
            {"ECF_OPT_REFIS", "N"},           {"ECF_OPT_PAES", "N"},
            {"ECF_CONTADOR_COD_QUALIF", 900}, {"ECF_PROCURADOR_COD_QUALIF", 309},
            {"ECF_FORMA_TRIBUTACAO", 1},      {"ECF_FORMA_APURACAO", "A"},
            {"ECF_COD_QUALIF_PJ", "01"},      {"ECF_FORMA_TRIB_PER", "R"},
            {"ECF_MES_BAL_RED", "E"},         {"ECF_TIP_ESC_PRE", "L"},
            {"ECF_OPT_EXT_RTT", "N"},         {"ECF_IND_ALIQ_CSLL", "N"},
            {"ECF_IND_AVAL_ESTOQ", 1},        {"ECD_FINALIDADE_ESCRITURACAO", "0"},
            {"ECF_IND_REC_RECEITA", 2},       {"ESCRITURACAO_CONSOLIDADA", 0},
            {"INDICADOR_MODALIDADE_ECD", 0},  {"INDICADOR_MUDANCA_PLANO_CONTAS", 0}};
        // Giving each flag an explicit 'N' matters because the INSERT has no COALESCE; a flag
        // without a starting value would be stored as null.
        for (const auto& c : kIndicadoresEcf) r.push_back({c, "N"});
        for (const auto& c : kProgramasAntigos) r.push_back({c, "N"});
        for (const auto& c : kProgramasNovos) r.push_back({c, "N"});
        return r;
    }();
    return v;
}

const std::vector<std::string>& colunasCopiadas() {
    static const std::vector<std::string> v = [] {
        std::vector<std::string> r = {"ECF_SIT_ESPECIAL",    "ECF_IND_SIT_INI_PER",
                                      "ECF_PAT_REMAN_CIS",   "ECF_OPT_REFIS",
                                      "ECF_OPT_PAES",        "ECF_CONTADOR_COD_QUALIF",
                                      "ECF_CONTADOR_CRC",    "ECF_CONTADOR_EMAIL",
                                      "ECF_CONTADOR_FONE",   "ECF_PROCURADOR_COD_QUALIF",
                                      "ECF_PROCURADOR_CRC",  "ECF_PROCURADOR_EMAIL",
                                      "ECF_PROCURADOR_FONE", "ECF_FORMA_TRIBUTACAO",
                                      "ECF_FORMA_APURACAO",  "ECF_COD_QUALIF_PJ",
                                      "ECF_FORMA_TRIB_PER",  "ECF_MES_BAL_RED",
                                      "ECF_OPT_EXT_RTT",     "ECF_DIF_FCONT",
                                      "ECF_IND_ALIQ_CSLL",   "ECF_IND_QTE_SCP"};
        // These three flags are not carried over, so what applies to them in a new row is the 'N'
        // from the starting values.
        for (const auto& c : kIndicadoresEcf)
            if (c != "ECF_IND_LUC_EXP" && c != "ECF_IND_CAP_INF" && c != "ECF_IND_POLO_AM")
                r.push_back(c);
        r.push_back("ECF_IND_AVAL_ESTOQ");
        r.push_back("ESCRITURACAO_CONSOLIDADA");
        // The newer program flags are left out of the copy, unlike the older ones. A flag moved
        // from one schema group to the other therefore also changes whether it is copied.
        r.insert(r.end(), kProgramasAntigos.begin(), kProgramasAntigos.end());
        return r;
    }();
    return v;
}

}  // namespace computation
