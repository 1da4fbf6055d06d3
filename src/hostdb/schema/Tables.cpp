// The host database's tables, indexes, views and sequences.
#include <cctype>

#include "hostdb/schema/Schema.h"

#include "util/Text.h"

namespace hostdb::schema {

namespace {

using C = Column;

// One Y/N answer column per name.
void flags(std::vector<Column>& cols, std::initializer_list<const char*> names) {
    // Nothing but the width limits the value: the column has no CHECK, no default and no NOT NULL,
    // so a flag reads as null until something writes it. Columns are appended in the order of the
    // names, after whatever the list already holds.
    for (const char* n : names) cols.push_back({n, "TEXT(1)", ""});
}

// The person columns of a signatory group (accountant, attorney, term responsible).
void signatory(std::vector<Column>& cols, const std::string& prefix) {
    // The prefix is joined as it stands, so it must end in its own underscore: "ECD_RESP_TERMO_"
    // gives ECD_RESP_TERMO_NOME. apuracaoContabil() calls this once, for that prefix; the
    // ECF_CONTADOR_ and ECF_PROCURADOR_ columns are written out there by hand, so a column added
    // here does not reach them.
    cols.push_back({prefix + "NOME", "TEXT(150)", ""});
    // Eighteen characters hold a CNPJ with its punctuation (14 digits, two dots, a slash and a
    // hyphen); a punctuated CPF takes 14. APURACAO_CONTABIL_SOCIOS.CPF_CNPJ has room for 14
    // characters, so a punctuated CNPJ copied from here does not fit there.
    cols.push_back({prefix + "CNPJ_CPF", "TEXT(18)", ""});
    cols.push_back({prefix + "COD_QUALIF", "INT", ""});
    cols.push_back({prefix + "CRC", "TEXT(20)", ""});
    // The same width as EMPRESA.E_MAIL, so an address copied from the company fits. PostgreSQL
    // refuses a longer value, while SQLite does not enforce the length of a VARCHAR.
    cols.push_back({prefix + "EMAIL", "TEXT(115)", ""});
    cols.push_back({prefix + "FONE", "TEXT(20)", ""});
    cols.push_back({prefix + "CRC_UF", "TEXT(2)", ""});
    cols.push_back({prefix + "CRC_DATA", "DATE", ""});
}

// Builds the computation's wide row in passes, and the order of the passes is the column order of
// a newly created table. A database being upgraded gets its missing columns at the end instead, so
// the two can differ in order: read the columns by name, never by position.
Table apuracaoContabil() {
    // EMPRESA must already be in the list when this table is pushed, because CODIGO_EMPRESA refers
    // to it. Beyond the key, only the company and the first day are mandatory. A NOT NULL column
    // added here later without a DEFAULT would be mandatory in new databases but not in upgraded
    // ones, since addedColumnSql() takes the NOT NULL off.
    std::vector<Column> c = {
        {"ID_APURACAO_CONTABIL", "ID", "PRIMARY KEY"},
        {"CODIGO_EMPRESA", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
        {"DATA_INICIAL", "DATE", "NOT NULL"},
        {"DATA_FINAL", "DATE", ""},
        {"ECF_SIT_ESPECIAL", "INT", ""},
        {"ECF_IND_SIT_INI_PER", "INT", ""},
        {"ECF_PAT_REMAN_CIS", "PCT", ""},
        {"ECF_RETIFICADORA", "TEXT(1)", ""},
        {"ECF_NUM_REC", "TEXT(41)", ""},
        {"ECD_NUM_REC", "TEXT(41)", ""},
        {"FCONT_NUM_REC", "TEXT(41)", ""},
        {"ECD_DATA_SIT_ESP", "DATE", ""},
        {"ECF_ECD_TIPO", "INT", ""},
        {"ECF_ECD_COD_SCP", "TEXT(14)", ""},
        {"ECF_NOME_SOCIO", "TEXT(150)", ""},
        {"ECF_CNPJ_SOCIO", "TEXT(18)", ""},
        {"ECF_OPT_REFIS", "TEXT(1)", ""},
        {"ECF_OPT_PAES", "TEXT(1)", ""},
        {"ECF_CONTADOR_NOME", "TEXT(150)", ""},
        {"ECF_CONTADOR_CNPJ_CPF", "TEXT(18)", ""},
        {"ECF_CONTADOR_COD_QUALIF", "INT", ""},
        {"ECF_CONTADOR_CRC", "TEXT(20)", ""},
        {"ECF_CONTADOR_EMAIL", "TEXT(115)", ""},
        {"ECF_CONTADOR_FONE", "TEXT(20)", ""},
        {"ECF_PROCURADOR_NOME", "TEXT(150)", ""},
        {"ECF_PROCURADOR_CNPJ_CPF", "TEXT(18)", ""},
        {"ECF_PROCURADOR_COD_QUALIF", "INT", ""},
        {"ECF_PROCURADOR_CRC", "TEXT(20)", ""},
        {"ECF_PROCURADOR_EMAIL", "TEXT(115)", ""},
        {"ECF_PROCURADOR_FONE", "TEXT(20)", ""},
        {"ECF_FORMA_TRIBUTACAO", "INT", ""},
        {"ECF_FORMA_APURACAO", "TEXT(1)", ""},
        {"ECF_COD_QUALIF_PJ", "TEXT(2)", ""},
        {"ECF_FORMA_TRIB_PER", "TEXT(1)", ""},
        {"ECF_MES_BAL_RED", "TEXT(1)", ""},
        {"ECF_TIP_ESC_PRE", "TEXT(1)", ""},
        {"ECF_OPT_EXT_RTT", "TEXT(1)", ""},
        {"ECF_DIF_FCONT", "TEXT(1)", ""},
        {"ECF_IND_ALIQ_CSLL", "TEXT(1)", ""},
        {"ECF_IND_QTE_SCP", "INT", ""},
    };
    // Twenty-eight one-character answers, placed between the two blocks of typed columns. A new
    // name in this list becomes a column of existing databases only when kSchemaVersion is raised
    // too, because ensureSchema() returns at once when the stored version equals it.
    flags(c,
          {"ECF_IND_ADM_FUN_CLU", "ECF_IND_PART_CONS", "ECF_IND_OP_EXT",     "ECF_IND_OP_VINC",
           "ECF_IND_PJ_ENQUAD",   "ECF_IND_PART_EXT",  "ECF_IND_ATIV_RURAL", "ECF_IND_LUC_EXP",
           "ECF_IND_RED_ISEN",    "ECF_IND_FIN",       "ECF_IND_DOA_ELEIT",  "ECF_IND_PART_COLIG",
           "ECF_IND_VEND_EXP",    "ECF_IND_REC_EXT",   "ECF_IND_ATIV_EXT",   "ECF_IND_COM_EXP",
           "ECF_IND_PGTO_EXT",    "ECF_IND_ECOM_TI",   "ECF_IND_ROY_REC",    "ECF_IND_ROY_PAG",
           "ECF_IND_REND_SERV",   "ECF_IND_PGTO_REM",  "ECF_IND_INOV_TEC",   "ECF_IND_CAP_INF",
           "ECF_IND_PJ_HAB",      "ECF_IND_POLO_AM",   "ECF_IND_ZON_EXP",    "ECF_IND_AREA_COM"});
    // The temporary vector lives until the loop ends, so its elements can be read one by one.
    // These columns need their own types, which is why they do not go through flags(). The CRC_UF
    // and CRC_DATA columns complete the contador and procurador groups begun in the first block.
    for (Column col : std::vector<Column>{
             {"ECF_IND_AVAL_ESTOQ", "INT", ""},
             {"USUARIO_CRIACAO", "TEXT(60)", ""},
             {"DATA_CRIACAO", "DATE", ""},
             {"DATA_FECHAMENTO", "DATE", ""},
             {"USUARIO_FECHAMENTO", "TEXT(60)", ""},
             {"USUARIO_ECD", "TEXT(60)", ""},
             {"ULTIMA_DATA_GERACAO_ECD", "DATE", ""},
             {"USUARIO_ECF", "TEXT(60)", ""},
             {"ULTIMA_DATA_GERACAO_ECF", "DATE", ""},
             {"ECF_ASSINANTE_COD_QUALIF", "INT", ""},
             {"ECF_PROCURADOR_RESP_LEGAL", "TEXT(1)", ""},
             {"ECF_PROCURADOR_CRC_UF", "TEXT(2)", ""},
             {"ECF_PROCURADOR_CRC_DATA", "DATE", ""},
             {"ECF_CONTADOR_RESP_LEGAL", "TEXT(1)", ""},
             {"ECF_CONTADOR_CRC_UF", "TEXT(2)", ""},
             {"ECF_CONTADOR_CRC_DATA", "DATE", ""},
             {"ECD_HASH_ESCRITU_SUBSTITUIDA", "TEXT(40)", ""},
         })
        c.push_back(col);
    // Adds eight columns, from ECD_RESP_TERMO_NOME to ECD_RESP_TERMO_CRC_DATA.
    signatory(c, "ECD_RESP_TERMO_");
    // ECD_NOME_ARQUIVO_RTF, the file's name, stays in this row although the bytes are kept in
    // APURACAO_CONTABIL_ARQUIVO; storedFilesView() reads it from here. The three ID_ columns have
    // no REFERENCES, so the database does not check their values. Keep the spelling of
    // ECF_JUSTITICATIVA_DIFERENCA: existingColumns() compares names alone, so a corrected name
    // would be added as a new empty column beside the old one and its data.
    for (Column col : std::vector<Column>{
             {"ECD_NOME_ARQUIVO_RTF", "TEXT(255)", ""},
             {"ECD_FINALIDADE_ESCRITURACAO", "TEXT(1)", ""},
             {"ECF_IND_REC_RECEITA", "INT", ""},
             {"ESCRITURACAO_CONSOLIDADA", "INT", ""},
             {"ID_ECF_COD_QUALIFICACAO", "ID", ""},
             {"CODIGO_MOTIVO_SUBSTITUICAO", "TEXT(3)", ""},
             {"ID_ECF_PROC_COD_QUALIFICACAO", "ID", ""},
             {"ID_ECD_RESP_TERMO_COD_QUALIF", "ID", ""},
             {"ECF_JUSTITICATIVA_DIFERENCA", "TEXT", ""},
             {"INDICADOR_MODALIDADE_ECD", "INT", ""},
             {"INDICADOR_MUDANCA_PLANO_CONTAS", "INT", ""},
             {"CODIGO_PLANO_REFERENCIAL", "TEXT(2)", ""},
         })
        c.push_back(col);
    // The names come from the two lists in Schema.h, 7 older and 13 newer, which gives 20 columns.
    // Adding a name there changes this table, so it calls for a higher kSchemaVersion as well. The
    // loop goes over pointers so that neither list is copied.
    for (const auto* lista : {&kIndicadoresProgramaAntigos, &kIndicadoresProgramaNovos})
        for (const auto& n : *lista) c.push_back({n, "TEXT(1)", ""});
    // The term of verification and the generated files live in
    // APURACAO_CONTABIL_ARQUIVO, so saving the row never rewrites them.
    return {"KALVO_FIS", "APURACAO_CONTABIL", c, {}};
}

// A computation's rows go with it.
const char* kOfComputation =
    "NOT NULL REFERENCES APURACAO_CONTABIL (ID_APURACAO_CONTABIL) ON DELETE CASCADE";
// The text names TIPO, so it fits only a column of that name. In SQL a CHECK passes when its value
// is null, so a column with this constraint alone may be left empty; where a side is mandatory, as
// in ITEM_LANCAMENTO_CONTABIL, NOT NULL is put in front.
const char* kDebitCredit = "CHECK (TIPO IN ('D', 'C'))";

// Part A of LALUR or LACS: the line table and the lines, accounts, entries and
// Part B entries of a computation. The LACS Part B link column keeps its
// published spelling.
std::vector<Table> parteA(const std::string& tax, const std::string& parteBLink) {
    // The table names are derived from the tax: "LALUR" gives APURACAO_LALUR and, from it,
    // APURACAO_LALUR_CONTAS, APURACAO_LALUR_LANCAMENTOS and APURACAO_LALUR_LANC_PARTEB.
    // buildIndexes() and buildSequences() spell these names out, so a change to a suffix here must
    // be made there too.
    const std::string line = "APURACAO_" + tax;
    // The table of line types: "LACS" gives TIPO_LANCAMENTO_LACS, whose key column is
    // ID_TIPO_LANCAMENTO_LACS.
    const std::string type = "TIPO_LANCAMENTO_" + tax;
    // The order is that of the references: line types, lines, their accounts, the entries of those
    // accounts, then the Part B entries. Deleting a computation deletes its lines, and through
    // them the accounts, the entries and the Part B entries. A line type has no such cascade, so
    // it cannot be deleted while a line uses it. NUMERO_LANCAMENTO is a plain number that the
    // database does not check against the journal.
    return {
        {"KALVO_FIS",
         type,
         {{"ID_" + type, "ID", "PRIMARY KEY"},
          {"CODIGO_LANCAMENTO", "TEXT(20)", "NOT NULL UNIQUE"},
          {"DESCRICAO_LANCAMENTO", "TEXT(400)", "NOT NULL"},
          {"TIPO", "TEXT(3)", "NOT NULL CHECK (TIPO IN ('R', 'E', 'CA', 'CNA'))"},
          {"TIPO_LANCAMENTO", "TEXT(1)", "CHECK (TIPO_LANCAMENTO IN ('A', 'E', 'P', 'L', 'R'))"}},
         {}},
        {"KALVO_FIS",
         line,
         {{"ID_" + line, "ID", "PRIMARY KEY"},
          {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
          {"DATA_INICIAL", "DATE", "NOT NULL"},
          {"DATA_FINAL", "DATE", "NOT NULL"},
          {"ID_" + type, "ID", "NOT NULL REFERENCES " + type + " (ID_" + type + ")"},
          {"VALOR", "AMOUNT", ""},
          {"HISTORICO", "TEXT(400)", ""}},
         {}},
        {"KALVO_FIS",
         line + "_CONTAS",
         {{"ID_" + line + "_CONTAS", "ID", "PRIMARY KEY"},
          {"ID_" + line, "ID",
           "NOT NULL REFERENCES " + line + " (ID_" + line + ") ON DELETE CASCADE"},
          {"CODIGO_CONTA_CONTABIL", "ID",
           "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
          {"VALOR", "AMOUNT", ""},
          {"TIPO", "TEXT(1)", kDebitCredit}},
         {}},
        {"KALVO_FIS",
         line + "_LANCAMENTOS",
         {{"ID_" + line + "_LANCAMENTOS", "ID", "PRIMARY KEY"},
          {"ID_" + line + "_CONTAS", "ID",
           "NOT NULL REFERENCES " + line + "_CONTAS (ID_" + line + "_CONTAS) ON DELETE CASCADE"},
          {"NUMERO_LANCAMENTO", "ID", "NOT NULL"}},
         {}},
        {"KALVO_FIS",
         line + "_LANC_PARTEB",
         {{"ID_" + line + "_LANC_PARTEB", "ID", "PRIMARY KEY"},
          {"ID_" + line, "ID",
           "NOT NULL REFERENCES " + line + " (ID_" + line + ") ON DELETE CASCADE"},
          // An account still used by an entry cannot be deleted on its own; the
          // check waits for the commit, so deleting the whole computation (which
          // removes both through different paths) passes.
          {parteBLink, "ID",
           "NOT NULL REFERENCES APURACAO_LALUR_CONTAS_PARTEB (ID_LALUR_CONTAS_PARTEB) "
           "DEFERRABLE INITIALLY DEFERRED"},
          {"VALOR", "AMOUNT", ""},
          {"TIPO", "TEXT(1)", kDebitCredit}},
         {}},
    };
}

// The order of the pushes is the creation order, and PostgreSQL refuses a REFERENCES to a table
// that does not exist yet. Names must be unique across host schemas, because SQLite drops the
// schema and findTable() compares names alone. REFERENCES clauses carry no schema, so on
// PostgreSQL they depend on the search_path. SQLite enforces them only where foreign_keys is on,
// which is not its default. Existing tables only gain missing columns: a changed type or
// constraint here does not reach them.
std::vector<Table> build() {
    std::vector<Table> t;
    // ---- KALVO: host-wide objects
    t.push_back({"KALVO",
                 "VERSAO_ESQUEMA",
                 {{"VERSAO", "TEXT(20)", "NOT NULL"}, {"DATA_ATUALIZACAO", "TIMESTAMP", ""}},
                 {}});
    // CNPJ/CPF edit masks (the windows' mask syntax).
    t.push_back({"KALVO",
                 "CONFIG_KALVO",
                 {{"ID_CONFIG_KALVO", "ID", "PRIMARY KEY"},
                  {"MASCARA_CNPJ", "TEXT(40)", "NOT NULL"},
                  {"MASCARA_CPF", "TEXT(40)", "NOT NULL"}},
                 {}});
    // Users and their rights: NO_INSERT/NO_UPDATE/NO_DELETE = 1 forbids the operation.
    t.push_back({"KALVO",
                 "USUARIO",
                 {{"USUARIO", "TEXT(60)", "PRIMARY KEY"},
                  {"NOME", "TEXT(150)", ""},
                  {"ATIVO", "INT", "NOT NULL DEFAULT 1 CHECK (ATIVO IN (0, 1))"},
                  {"NO_INSERT", "INT", "NOT NULL DEFAULT 0 CHECK (NO_INSERT IN (0, 1))"},
                  {"NO_UPDATE", "INT", "NOT NULL DEFAULT 0 CHECK (NO_UPDATE IN (0, 1))"},
                  {"NO_DELETE", "INT", "NOT NULL DEFAULT 0 CHECK (NO_DELETE IN (0, 1))"}},
                 {}});
    // Database roles a connection enables with a password: only a salted
    // SHA-256 digest of the password is kept.
    t.push_back({"KALVO",
                 "PAPEL_BANCO",
                 {{"NOME", "TEXT(60)", "PRIMARY KEY"},
                  {"SAL", "TEXT(64)", "NOT NULL"},
                  {"HASH_SENHA", "TEXT(64)", "NOT NULL"}},
                 {}});

    // ---- addresses
    t.push_back({"KALVO_FIN",
                 "CIDADE",
                 {{"ID_CIDADE", "ID", "PRIMARY KEY"},
                  {"NOME", "TEXT(100)", "NOT NULL"},
                  {"UF", "TEXT(2)", ""},
                  {"CODIGO_MUNICIPIO_IBGE", "INT", ""}},
                 {}});
    // Pushed after CIDADE, because CODIGO_CIDADE holds an ID_CIDADE under another name. The code
    // is text so that leading zeros survive, and nine characters leave room for eight digits and a
    // hyphen.
    t.push_back({"KALVO_FIN",
                 "CEP",
                 {{"CEP", "TEXT(9)", "PRIMARY KEY"},
                  {"CODIGO_CIDADE", "ID", "REFERENCES CIDADE (ID_CIDADE)"},
                  {"LOGRADOURO", "TEXT(150)", ""},
                  {"BAIRRO", "TEXT(100)", ""}},
                 {}});
    // Keyed by the two-letter code itself, so it needs no sequence. The UF columns of CIDADE and
    // EMPRESA do not refer to it, so the database accepts a state there that has no row here.
    t.push_back({"KALVO_MAT",
                 "ESTADO",
                 {{"UF", "TEXT(2)", "PRIMARY KEY"},
                  {"NOME", "TEXT(60)", "NOT NULL"},
                  {"CODIGO_IBGE", "INT", ""}},
                 {}});
    // Both numeric codes are UNIQUE but may be null, and SQLite and PostgreSQL both allow several
    // nulls under UNIQUE, so countries lacking one of the codes can coexist. SQ_PAIS starts at
    // 10000: reference rows must keep ids below that, or a number drawn later would meet a key
    // already taken.
    t.push_back({"KALVO_FIS",
                 "PAIS",
                 {{"ID_PAIS", "ID", "PRIMARY KEY"},
                  {"CODIGO_PAIS", "TEXT(10)", ""},
                  {"CODIGO_SISCOMEX", "INT", "UNIQUE"},
                  {"CODIGO_BACEN", "INT", "UNIQUE"},
                  {"DESCRICAO", "TEXT(100)", "NOT NULL"}},
                 {}});

    // ---- companies and branches
    t.push_back({"KALVO_FIS",
                 "EMPRESA",
                 {{"CODIGO_EMPRESA", "ID", "PRIMARY KEY"},
                  {"RAZAO_SOCIAL", "TEXT(150)", "NOT NULL"},
                  {"NOME_FANTASIA", "TEXT(100)", ""},
                  {"TIPO_PESSOA", "TEXT(1)", "CHECK (TIPO_PESSOA IN ('J', 'F'))"},
                  {"CGC", "TEXT(20)", ""},
                  {"INSCRICAO_ESTADUAL", "TEXT(20)", ""},
                  {"INSCRICAO_MUNICIPAL", "TEXT(20)", ""},
                  {"ENDERECO", "TEXT(150)", ""},
                  {"NUMERO", "TEXT(10)", ""},
                  {"COMPLEMENTO", "TEXT(60)", ""},
                  {"BAIRRO", "TEXT(100)", ""},
                  {"CEP", "TEXT(9)", ""},  // no key: a postal code may be missing there
                  {"CIDADE", "TEXT(100)", ""},
                  {"UF", "TEXT(2)", ""},
                  {"ID_PAIS", "ID", "REFERENCES PAIS (ID_PAIS)"},
                  {"TELEFONE", "TEXT(20)", ""},
                  {"E_MAIL", "TEXT(115)", ""},
                  {"NATUREZA_ESTABELECIMENTO", "TEXT(4)", ""},
                  {"CNAE", "TEXT(10)", ""},
                  {"NUMERO_REGISTRO", "TEXT(20)", ""},
                  {"DATA_REGISTRO", "DATE", ""},
                  {"EMPRESA_GRANDE_PORTE", "INT", ""},
                  {"FORMA_ESCRITURACAO_SPED", "TEXT(1)",
                   "CHECK (FORMA_ESCRITURACAO_SPED IN ('G', 'R', 'A', 'B', 'Z'))"},
                  {"LOGOTIPO", "BLOB", ""}},
                 {}});
    // The companies each user may see (the view EMPRESAS_PERMITIDAS lists the
    // current user's); a user without rows sees none.
    t.push_back(
        {"KALVO",
         "USUARIO_EMPRESA",
         {{"USUARIO", "TEXT(60)", "NOT NULL REFERENCES USUARIO (USUARIO) ON DELETE CASCADE"},
          {"CODIGO_EMPRESA", "ID",
           "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA) ON DELETE CASCADE"}},
         {"PRIMARY KEY (USUARIO, CODIGO_EMPRESA)"}});
    // Refers to EMPRESA twice: CODIGO_EMPRESA is the company that owns the branch and
    // CODIGO_EMPRESA_FILIAL is the branch itself, which has its own EMPRESA row. Each direction
    // has an index. No constraint makes the pair unique, so a query that expects a single row must
    // make sure of it itself.
    t.push_back({"KALVO_FIS",
                 "FILIAL",
                 {{"ID_FILIAL", "ID", "PRIMARY KEY"},
                  {"CODIGO_EMPRESA", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CODIGO_EMPRESA_FILIAL", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CODIGO_FILIAL", "INT", "NOT NULL"},
                  {"ATIVO", "INT", "NOT NULL DEFAULT 1"},
                  {"COLIGADA", "INT", "NOT NULL DEFAULT 0 CHECK (COLIGADA IN (0, 1))"},
                  {"PADRAO", "INT", "NOT NULL DEFAULT 1"}},
                 {}});

    // ---- chart of accounts and the referential chart
    t.push_back({"KALVO_FIS",
                 "PLANO_CONTAS_REFERENCIAL",
                 {{"ID_PLANO_CONTAS_REFERENCIAL", "ID", "PRIMARY KEY"},
                  {"CODIGO", "TEXT(60)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(400)", ""},
                  {"COD_INSTITUICAO_RESPONSAVEL", "TEXT(2)", ""},
                  {"TIPO", "TEXT(1)", "CHECK (TIPO IN ('A', 'S'))"},
                  {"NIVEL", "INT", ""},
                  {"CODIGO_SUPERIOR", "TEXT(60)", ""},
                  {"CODIGO_PLANO", "TEXT(2)", ""},  // 1 to 10, as in CODIGO_PLANO_REFERENCIAL
                  {"DATA_INICIO_VALIDADE", "DATE", ""},
                  {"DATA_FIM_VALIDADE", "DATE", ""}},
                 {}});
    // The chart is a tree: SEQUENCIAL_PAI points at the parent's row in this same table and is
    // null at the top. A parent must therefore be inserted before its children and cannot be
    // deleted while it has any. CLASSIFICACAO is text and sorts byte by byte, so "1.10" comes
    // before "1.2". V_LANCAMENTO_CONTABIL takes the referential mapping from
    // CONTA_CONTABIL_REFERENCIAL, not from the ID_PLANO_CONTAS_REFERENCIAL held here.
    t.push_back({"KALVO_FIS",
                 "CONTA_CONTABIL",
                 {{"CODIGO_CONTA_CONTABIL", "ID", "PRIMARY KEY"},
                  {"CODIGO_EMPRESA", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CONTA", "ID", ""},
                  {"CLASSIFICACAO", "TEXT(40)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(150)", "NOT NULL"},
                  {"SEQUENCIAL_PAI", "ID", "REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"GRUPO_CONTAS", "INT", "NOT NULL CHECK (GRUPO_CONTAS BETWEEN 1 AND 9)"},
                  {"ATIVA", "INT", "NOT NULL DEFAULT 1"},
                  {"DATA_CRIACAO", "DATE", ""},
                  {"ORIGEM_ANALITICA", "TEXT(1)", ""},
                  {"TIPO_CLASSIFICACAO", "TEXT(1)", ""},
                  {"BALANCO_PATRIMONIAL", "INT", ""},
                  {"ID_PLANO_CONTAS_REFERENCIAL", "ID",
                   "REFERENCES PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL)"}},
                 {}});
    // Maps an account to the referential chart for a span of years. An account may have several
    // rows, for instance one that ended in some year and one with a null ANO_FIM, and no
    // constraint keeps their spans apart. Deleting the account removes its mappings, whereas a
    // referential account cannot be deleted while a mapping points at it.
    t.push_back({"KALVO_FIS",
                 "CONTA_CONTABIL_REFERENCIAL",
                 {{"ID_CONTA_CONTABIL_REFERENCIAL", "ID", "PRIMARY KEY"},
                  {"CODIGO_CONTA_CONTABIL", "ID",
                   "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL) ON DELETE CASCADE"},
                  {"ID_PLANO_CONTAS_REFERENCIAL", "ID",
                   "NOT NULL REFERENCES PLANO_CONTAS_REFERENCIAL (ID_PLANO_CONTAS_REFERENCIAL)"},
                  {"ANO_INICIO", "INT", ""},
                  {"ANO_FIM", "INT", ""}},  // null while the mapping is in force
                 {}});
    // Daily totals per account and branch (ID_FILIAL null: the head office).
    t.push_back({"KALVO_FIS",
                 "SALDO_CONTA",
                 {{"CODIGO_CONTA_CONTABIL", "ID",
                   "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"DATA", "DATE", "NOT NULL"},
                  {"ID_FILIAL", "ID", ""},
                  {"TOTAL_DEBITO", "AMOUNT", "NOT NULL DEFAULT 0"},
                  {"TOTAL_CREDITO", "AMOUNT", "NOT NULL DEFAULT 0"}},
                 {}});

    // ---- journal
    t.push_back({"KALVO_FIS",
                 "HISTORICO",
                 {{"ID_HISTORICO", "ID", "PRIMARY KEY"},
                  {"CODIGO_EMPRESA", "ID", "REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CODIGO_HISTORICO", "TEXT(20)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(250)", "NOT NULL"},
                  {"ENVIA_NUM_LANC_ECD", "INT", ""}},
                 {}});
    // Pushed here, ahead of the journal, because ITEM_LANCAMENTO_CONTABIL refers to it. It belongs
    // to KALVO_GER, and so does its sequence.
    t.push_back({"KALVO_GER",
                 "OBJETO_CUSTO",
                 {{"CODIGO_OBJETO_CUSTO", "ID", "PRIMARY KEY"},
                  {"DESCRICAO", "TEXT(100)", "NOT NULL"},
                  {"DATA_CRIACAO", "TIMESTAMP", ""},
                  {"ATIVO", "INT", "NOT NULL DEFAULT 1"}},
                 {}});
    // The head of a journal entry; its debit and credit sides are the rows of
    // ITEM_LANCAMENTO_CONTABIL. The reference to EMPRESA has no cascade, so a company with entries
    // cannot be deleted. ORIGEM is mandatory because closing entries are told apart by it, and
    // IX_LANCAMENTO_EMPRESA_ORIGEM serves that search.
    t.push_back({"KALVO_FIS",
                 "LANCAMENTO_CONTABIL",
                 {{"ID_LANCAMENTO_CONTABIL", "ID", "PRIMARY KEY"},
                  {"CODIGO_EMPRESA", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"DATA", "DATE", "NOT NULL"},
                  {"ORIGEM", "INT", "NOT NULL"},  // 9: result-closing entry
                  {"SEQUENCIAL_DIA", "INT", ""},
                  {"DOCUMENTO", "TEXT(60)", ""},
                  {"COMPLEMENTO", "TEXT", ""},
                  {"ID_HISTORICO", "ID", "REFERENCES HISTORICO (ID_HISTORICO)"},
                  {"VALOR", "AMOUNT", ""}},
                 {}});
    // TIPO gives the side of the amount, so it is mandatory here: NOT NULL is put before
    // kDebitCredit, whose CHECK would let a null through. The std::string is needed because two C
    // strings cannot be added. Items are deleted with their entry. ID_FILIAL may be null and has
    // no REFERENCES, as in SALDO_CONTA, where null means the head office.
    t.push_back({"KALVO_FIS",
                 "ITEM_LANCAMENTO_CONTABIL",
                 {{"ID_ITEM_LANCAMENTO", "ID", "PRIMARY KEY"},
                  {"ID_LANCAMENTO_CONTABIL", "ID",
                   "NOT NULL REFERENCES LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL) "
                   "ON DELETE CASCADE"},
                  {"CODIGO_CONTA_CONTABIL", "ID",
                   "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"ID_FILIAL", "ID", ""},
                  {"TIPO", "TEXT(1)", std::string("NOT NULL ") + kDebitCredit},
                  {"VALOR", "AMOUNT", "NOT NULL"},
                  {"CODIGO_OBJETO_CUSTO", "ID", "REFERENCES OBJETO_CUSTO (CODIGO_OBJETO_CUSTO)"},
                  {"COMPLEMENTO", "TEXT(250)", ""},
                  {"ORIGEM_ANALITICA", "TEXT(1)", ""},
                  {"CODIGO_ANALITICO", "TEXT(20)", ""}},
                 {}});

    // ---- fiscal years
    t.push_back({"KALVO_FIS",
                 "CONFIGURACAO_EXERCICIO",
                 {{"ID_CONFIGURACAO_EXERCICIO", "ID", "PRIMARY KEY"},
                  {"CODIGO_EMPRESA", "ID", "NOT NULL REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"DATA_INICIO", "DATE", "NOT NULL"},
                  {"DATA_FINAL", "DATE", "NOT NULL"},
                  {"CONTADOR_NOME", "TEXT(150)", ""},
                  {"CONTADOR_CPF", "TEXT(14)", ""},
                  {"CONTADOR_CRC", "TEXT(20)", ""},
                  {"CONTADOR_UF", "TEXT(2)", ""},
                  {"CONTADOR_ANO_CRC", "TEXT(4)", ""},
                  {"CONTADOR_DATA_VALID_CRC", "DATE", ""},
                  {"DIRETOR_NOME", "TEXT(150)", ""},
                  {"DIRETOR_CPF", "TEXT(14)", ""}},
                 {"CHECK (DATA_FINAL >= DATA_INICIO)"}});
    // Nothing limits a fiscal year to one row, so a closing with DATA_CANCELAMENTO filled in can
    // stay beside a later one for the same year. Code looking for the closing in force has to test
    // the dates, not just the presence of a row. The rows go when their fiscal year is deleted.
    t.push_back({"KALVO_FIS",
                 "ENCERRAMENTO_EXERCICIO",
                 {{"ID_ENCERRAMENTO_EXERCICIO", "ID", "PRIMARY KEY"},
                  {"ID_CONFIGURACAO_EXERCICIO", "ID",
                   "NOT NULL REFERENCES CONFIGURACAO_EXERCICIO (ID_CONFIGURACAO_EXERCICIO) "
                   "ON DELETE CASCADE"},
                  {"DATA_BASE", "DATE", "NOT NULL"},
                  {"DATA_ENCERRAMENTO", "DATE", ""},
                  {"DATA_CANCELAMENTO", "DATE", ""}},
                 {}});
    // Has no key, no references and no mandatory column, so a row is accepted even when its
    // company or document does not exist, and the same row can be stored twice. A single row
    // cannot be addressed by an id.
    t.push_back({"KALVO_FIS",
                 "INCONSISTENCIA_CONTABILIZACAO",
                 {{"CODIGO_EMPRESA", "ID", ""},
                  {"DATA", "DATE", ""},
                  {"CHAVE", "TEXT(60)", ""},
                  {"ESPECIE", "TEXT(30)", ""},
                  {"DOCUMENTO", "TEXT(60)", ""},
                  {"DESCRICAO_ERRO", "TEXT", ""}},
                 {}});

    // ---- reference data behind the routines and the V_ECF_ views
    // Which SPED layout applies to a period: ESCRITURACAO 'ECD' or 'ECF';
    // SITUACAO_ESPECIAL 1 rows apply to an ECF of a special situation; DATA_FIM
    // null = until further notice. A deployment adds a row when a layout is published.
    t.push_back(
        {"KALVO_FIS",
         "VERSAO_LEIAUTE_SPED",
         {{"ID_VERSAO_LEIAUTE_SPED", "ID", "PRIMARY KEY"},
          {"ESCRITURACAO", "TEXT(3)", "NOT NULL CHECK (ESCRITURACAO IN ('ECD', 'ECF'))"},
          {"SITUACAO_ESPECIAL", "INT", "NOT NULL DEFAULT 0 CHECK (SITUACAO_ESPECIAL IN (0, 1))"},
          {"DATA_INICIO", "DATE", "NOT NULL"},
          {"DATA_FIM", "DATE", ""},
          {"VERSAO", "TEXT(10)", "NOT NULL"},
          {"DESCRICAO", "TEXT(200)", ""}},
         {"UNIQUE (ESCRITURACAO, SITUACAO_ESPECIAL, DATA_INICIO)"}});
    // The small official code lists, one TABELA each (see the V_ECF_ views).
    t.push_back({"KALVO_FIS",
                 "ECF_TABELA_CODIGO",
                 {{"TABELA", "TEXT(40)", "NOT NULL"},
                  {"CODIGO", "TEXT(10)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(250)", "NOT NULL"},
                  {"DESCRICAO_VERSAO_0007", "TEXT(250)", ""}},
                 {"PRIMARY KEY (TABELA, CODIGO)"}});
    // The id equals the code, so a stored id compares with a code.
    t.push_back({"KALVO_FIS",
                 "ECF_COD_QUALIFICACAO",
                 {{"ID_ECF_COD_QUALIFICACAO", "ID", "PRIMARY KEY"},
                  {"CODIGO", "INT", "NOT NULL UNIQUE"},
                  {"DESCRICAO", "TEXT(150)", "NOT NULL"}},
                 {}});
    // PAIS: '105' Brazil, '0' abroad; SOCIO 1: an officer's qualification, offered
    // when the signatory is a director or administrator.
    t.push_back({"KALVO_FIS",
                 "ECF_QUALIFICACAO_SOCIO",
                 {{"ID_ECF_QUALIFICACAO_SOCIO", "ID", "PRIMARY KEY"},
                  {"CODIGO", "TEXT(2)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(150)", "NOT NULL"},
                  {"PAIS", "TEXT(3)", "NOT NULL"},
                  {"IND_QUALIF_SOCIO", "TEXT(2)", "NOT NULL"},
                  {"SOCIO", "INT", "NOT NULL DEFAULT 0"}},
                 {}});
    // The same CODIGO may appear once under each IND_QUALIF_SOCIO, so a search by code alone can
    // return several rows; filter by both columns for a single one. buildSequences() has no
    // sequence for this table, so whoever inserts a row supplies its id.
    t.push_back({"KALVO_FIS",
                 "ECF_QUALIFICACAO_RESP_LEGAL",
                 {{"ID_ECF_QUALIFICACAO_RESP_LEGAL", "ID", "PRIMARY KEY"},
                  {"CODIGO", "TEXT(2)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(150)", "NOT NULL"},
                  {"IND_QUALIF_SOCIO", "TEXT(2)", "NOT NULL"}},
                 {"UNIQUE (CODIGO, IND_QUALIF_SOCIO)"}});

    // ---- the module's own data
    t.push_back(apuracaoContabil());
    // The files a computation keeps (kinds: ECD and ECF generated, RTF the term
    // of verification), in parts of a fixed size, streamed in and out
    // (hostdb/StoredFile.h). DADOS comes last: SQLite then keeps a zeroblob
    // lazy instead of allocating it.
    t.push_back({"KALVO_FIS",
                 "APURACAO_CONTABIL_ARQUIVO",
                 {{"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"TIPO", "TEXT(3)", "NOT NULL CHECK (TIPO IN ('ECD', 'ECF', 'RTF'))"},
                  {"PARTE", "INT", "NOT NULL"},
                  {"DADOS", "BLOB", "NOT NULL"}},
                 {"PRIMARY KEY (ID_APURACAO_CONTABIL, TIPO, PARTE)"}});
    // Pushed before APURACAO_LALUR_CONTAS_PARTEB, which refers to it. TRIBUTO accepts 'A' besides
    // 'I' and 'C', while TIPO_TRIBUTO of a Part B account accepts only 'I' and 'C', so the two
    // columns cannot be matched by plain equality when 'A' occurs.
    t.push_back({"KALVO_FIS",
                 "APURACAO_LALUR_TABELA_RFB",
                 {{"ID_APURACAO_LALUR_TABELA_RFB", "ID", "PRIMARY KEY"},
                  {"CODIGO_TABELA_RFB", "TEXT(20)", "NOT NULL"},
                  {"DESCRICAO", "TEXT(400)", ""},
                  {"TRIBUTO", "TEXT(1)", "CHECK (TRIBUTO IN ('I', 'C', 'A'))"},
                  {"DATA_INICIO_VIGENCIA", "DATE", ""},
                  {"DATA_FIM_VIGENCIA", "DATE", ""}},
                 {}});
    // One table of Part B accounts serves both LALUR and LACS, so it must come before both
    // parteA() calls below. The accounts belong to a computation and go with it. The references
    // from the Part B entries check that the account exists, not that it belongs to the same
    // computation as the line; the code that writes them has to keep that.
    t.push_back({"KALVO_FIS",
                 "APURACAO_LALUR_CONTAS_PARTEB",
                 {{"ID_LALUR_CONTAS_PARTEB", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"CODIGO_CONTA", "TEXT(60)", ""},
                  {"DESCRICAO", "TEXT(400)", ""},
                  {"DATA_CRIACAO", "DATE", ""},
                  {"ID_APURACAO_LALUR_TABELA_RFB", "ID",
                   "REFERENCES APURACAO_LALUR_TABELA_RFB (ID_APURACAO_LALUR_TABELA_RFB)"},
                  {"DATA_LIMITE", "DATE", ""},
                  {"SALDO_INICIAL", "AMOUNT", ""},
                  {"TIPO", "TEXT(1)", kDebitCredit},
                  {"CNPJ", "TEXT(14)", ""},
                  {"TIPO_TRIBUTO", "TEXT(1)", "CHECK (TIPO_TRIBUTO IN ('I', 'C'))"}},
                 {}});
    // The second argument is the name of the column that links a Part B entry to its account;
    // IX_LALUR_PARTEB_CONTA uses the same name. The tables can be moved out because the vector
    // returned by parteA() is a temporary that is discarded when the loop ends.
    for (auto& x : parteA("LALUR", "ID_APURACAO_LALUR_C_PARTEB")) t.push_back(std::move(x));
    // The link column carries LACS in its name but still holds an ID_LALUR_CONTAS_PARTEB, since
    // the accounts of both taxes share one table. IX_LACS_PARTEB_CONTA depends on this exact
    // spelling.
    for (auto& x : parteA("LACS", "ID_APURACAO_LACS_CONTAS_PARTEB")) t.push_back(std::move(x));
    // Like the line types parteA() makes, but without their TIPO_LANCAMENTO column, which is why
    // it is written out. SQ_TIPO_LANCAMENTO_L210 starts at 10000, so the ids of reference rows
    // must stay below that.
    t.push_back({"KALVO_FIS",
                 "TIPO_LANCAMENTO_L210",
                 {{"ID_TIPO_LANCAMENTO_L210", "ID", "PRIMARY KEY"},
                  {"CODIGO_LANCAMENTO", "TEXT(20)", "NOT NULL UNIQUE"},
                  {"DESCRICAO_LANCAMENTO", "TEXT(400)", "NOT NULL"},
                  {"TIPO", "TEXT(3)", "NOT NULL CHECK (TIPO IN ('R', 'E', 'CA', 'CNA'))"}},
                 {}});
    // A line here is just a type, a period and a value: it has no tables of accounts or entries
    // beneath it, unlike the lines from parteA(). No constraint stops the same type from appearing
    // twice in a period, so a recalculation must replace the earlier rows rather than count on a
    // refusal.
    t.push_back({"KALVO_FIS",
                 "APURACAO_L210",
                 {{"ID_APURACAO_L210", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"ID_TIPO_LANCAMENTO_L210", "ID",
                   "NOT NULL REFERENCES TIPO_LANCAMENTO_L210 (ID_TIPO_LANCAMENTO_L210)"},
                  {"DATA_INICIAL", "DATE", "NOT NULL"},
                  {"DATA_FINAL", "DATE", "NOT NULL"},
                  {"VALOR", "AMOUNT", ""}},
                 {}});
    // CPF_CNPJ and CPF_REP_LEG have room for digits alone: 14 for a CNPJ and 11 for a CPF.
    // Punctuation must be removed before saving, or PostgreSQL refuses the value as too long,
    // while SQLite stores it whole.
    t.push_back({"KALVO_FIS",
                 "APURACAO_CONTABIL_SOCIOS",
                 {{"ID_APURACAO_CONTABIL_SOCIOS", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"DT_ALT_SOC", "DATE", ""},
                  {"DT_FIM_SOC", "DATE", ""},
                  {"ID_PAIS", "ID", "REFERENCES PAIS (ID_PAIS)"},
                  {"IND_QUALIF", "TEXT(2)", "CHECK (IND_QUALIF IN ('FI', 'PF', 'PJ'))"},
                  {"CPF_CNPJ", "TEXT(14)", ""},
                  {"NOM_EMP", "TEXT(150)", ""},
                  {"QUALIF", "TEXT(2)", ""},
                  {"PERC_CAP_TOT", "PCT", ""},
                  {"PERC_CAP_VOT", "PCT", ""},
                  {"CPF_REP_LEG", "TEXT(11)", ""},
                  {"QUALIF_REP_LEG", "TEXT(2)", ""},
                  {"VL_REM_TRAB", "AMOUNT", ""},
                  {"VL_LUC_DIV", "AMOUNT", ""},
                  {"VL_JUR_CAP", "AMOUNT", ""},
                  {"VL_DEM_REND", "AMOUNT", ""},
                  {"VL_IR_RET", "AMOUNT", ""}},
                 {}});
    // Percentages keep four decimals on PostgreSQL, where 33.33335 is stored as 33.3334; SQLite
    // keeps the REAL it is given. Round before saving if both backends must return the same
    // figure.
    t.push_back({"KALVO_FIS",
                 "ECD_EMPRESA_CONSOLIDADA",
                 {{"ID_ECD_EMPRESA_CONSOLIDADA", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"CODIGO_EMPRESA", "ID", "REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"DATA_INICIAL", "DATE", ""},
                  {"DATA_FINAL", "DATE", ""},
                  {"PARTICIPACAO", "PCT", ""},
                  {"PERCENTUAL_CONSOLIDACAO", "PCT", ""}},
                 {}});
    // Refers to CONTA_CONTABIL twice: CODIGO_CONTA_CONTABIL is mandatory, while CONTA_CONSOLIDADA
    // may be null. A join meant to keep rows that lack the second account has to be an outer one.
    t.push_back({"KALVO_FIS",
                 "ECD_CONTA_CONSOLIDADA",
                 {{"ID_ECD_CONTA_CONSOLIDADA", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"CODIGO_CONTA_CONTABIL", "ID",
                   "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"CODIGO_EMPRESA", "ID", "REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CONTA_CONSOLIDADA", "ID", "REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"}},
                 {}});
    // Two accounts again, the mandatory one and CONTRA_PARTIDA, which may be null, as may the
    // participating company. TIPO is checked by kDebitCredit alone, so it may be null as well; a
    // sum by side leaves such rows out of both sides.
    t.push_back({"KALVO_FIS",
                 "ECD_VALOR_ELIMINADO",
                 {{"ID_ECD_VALOR_ELIMINADO", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"CODIGO_CONTA_CONTABIL", "ID",
                   "NOT NULL REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"EMPRESA_PARTICIPANTE", "ID", "REFERENCES EMPRESA (CODIGO_EMPRESA)"},
                  {"CONTRA_PARTIDA", "ID", "REFERENCES CONTA_CONTABIL (CODIGO_CONTA_CONTABIL)"},
                  {"VALOR", "AMOUNT", ""},
                  {"TIPO", "TEXT(1)", kDebitCredit}},
                 {}});
    // One row per journal entry in the whole database (the unique index), so two
    // users attaching the same entry at once cannot both succeed.
    t.push_back({"KALVO_FIS",
                 "LANCAMENTO_EXTEMPORANEO",
                 {{"ID_LANCAMENTO_EXTEMPORANEO", "ID", "PRIMARY KEY"},
                  {"ID_APURACAO_CONTABIL", "ID", kOfComputation},
                  {"ID_LANCAMENTO_CONTABIL", "ID",
                   "NOT NULL REFERENCES LANCAMENTO_CONTABIL (ID_LANCAMENTO_CONTABIL)"},
                  {"MOTIVO", "TEXT", ""}},
                 {}});
    return t;
}

// createIndexes() runs these after the tables and columns exist, with IF NOT EXISTS. An index
// whose column list changes under its old name therefore stays as it was in existing databases;
// give it a new name for the change to take effect. The table name must match one in build(),
// since the index takes its host schema from there.
std::vector<Index> buildIndexes() {
    // Many of these cover the referring side of a foreign key, which neither SQLite nor PostgreSQL
    // indexes by itself: without them, deleting a computation would read whole child tables to
    // find its rows. APURACAO_CONTABIL_ARQUIVO needs none, because its primary key starts with
    // ID_APURACAO_CONTABIL. The fourth value, true, makes an index unique; only
    // UX_EXTEMPORANEO_LANCAMENTO has it, and creating it fails if duplicates are already stored.
    return {
        {"IX_USUARIO_EMPRESA_EMPRESA", "USUARIO_EMPRESA", "CODIGO_EMPRESA"},
        {"IX_FILIAL_EMPRESA", "FILIAL", "CODIGO_EMPRESA"},
        {"IX_FILIAL_EMPRESA_FILIAL", "FILIAL", "CODIGO_EMPRESA_FILIAL"},
        {"IX_CONTA_CONTABIL_CLASSIF", "CONTA_CONTABIL", "CODIGO_EMPRESA, CLASSIFICACAO"},
        {"IX_CONTA_CONTABIL_PAI", "CONTA_CONTABIL", "SEQUENCIAL_PAI"},
        {"IX_CONTA_CONTABIL_REF_CONTA", "CONTA_CONTABIL_REFERENCIAL", "CODIGO_CONTA_CONTABIL"},
        {"IX_PLANO_CONTAS_REF_CODIGO", "PLANO_CONTAS_REFERENCIAL", "CODIGO"},
        {"IX_SALDO_CONTA_CONTA_DATA", "SALDO_CONTA", "CODIGO_CONTA_CONTABIL, DATA"},
        // Balances of whole charts read from the index alone, never the table.
        {"IX_SALDO_CONTA_TOTAIS", "SALDO_CONTA",
         "CODIGO_CONTA_CONTABIL, DATA, ID_FILIAL, TOTAL_DEBITO, TOTAL_CREDITO"},
        {"IX_LANCAMENTO_EMPRESA_DATA", "LANCAMENTO_CONTABIL", "CODIGO_EMPRESA, DATA"},
        // The few closing entries of a period found without reading its journal
        // (the LALUR/LACS totals take them off the daily totals).
        {"IX_LANCAMENTO_EMPRESA_ORIGEM", "LANCAMENTO_CONTABIL", "CODIGO_EMPRESA, ORIGEM, DATA"},
        // "Is this history used in the period?" answered without reading the
        // period (the ECD's I075 asks it of every history).
        {"IX_LANCAMENTO_HISTORICO", "LANCAMENTO_CONTABIL", "ID_HISTORICO, CODIGO_EMPRESA, DATA"},
        {"IX_ITEM_LANCAMENTO", "ITEM_LANCAMENTO_CONTABIL", "ID_LANCAMENTO_CONTABIL"},
        {"IX_ITEM_CONTA", "ITEM_LANCAMENTO_CONTABIL", "CODIGO_CONTA_CONTABIL"},
        {"IX_CONFIG_EXERCICIO_EMPRESA", "CONFIGURACAO_EXERCICIO", "CODIGO_EMPRESA"},
        {"IX_ENCERRAMENTO_CONFIG", "ENCERRAMENTO_EXERCICIO", "ID_CONFIGURACAO_EXERCICIO"},
        {"IX_APURACAO_EMPRESA", "APURACAO_CONTABIL", "CODIGO_EMPRESA, DATA_INICIAL"},
        {"IX_LALUR_APURACAO", "APURACAO_LALUR", "ID_APURACAO_CONTABIL, DATA_INICIAL"},
        {"IX_LALUR_CONTAS_LINHA", "APURACAO_LALUR_CONTAS", "ID_APURACAO_LALUR"},
        {"IX_LALUR_LANC_CONTA", "APURACAO_LALUR_LANCAMENTOS", "ID_APURACAO_LALUR_CONTAS"},
        {"IX_LALUR_PARTEB_LINHA", "APURACAO_LALUR_LANC_PARTEB", "ID_APURACAO_LALUR"},
        {"IX_LALUR_PARTEB_CONTA", "APURACAO_LALUR_LANC_PARTEB", "ID_APURACAO_LALUR_C_PARTEB"},
        {"IX_LACS_APURACAO", "APURACAO_LACS", "ID_APURACAO_CONTABIL, DATA_INICIAL"},
        {"IX_LACS_CONTAS_LINHA", "APURACAO_LACS_CONTAS", "ID_APURACAO_LACS"},
        {"IX_LACS_LANC_CONTA", "APURACAO_LACS_LANCAMENTOS", "ID_APURACAO_LACS_CONTAS"},
        {"IX_LACS_PARTEB_LINHA", "APURACAO_LACS_LANC_PARTEB", "ID_APURACAO_LACS"},
        {"IX_LACS_PARTEB_CONTA", "APURACAO_LACS_LANC_PARTEB", "ID_APURACAO_LACS_CONTAS_PARTEB"},
        {"IX_CONTAS_PARTEB_APURACAO", "APURACAO_LALUR_CONTAS_PARTEB", "ID_APURACAO_CONTABIL"},
        {"IX_L210_APURACAO", "APURACAO_L210", "ID_APURACAO_CONTABIL, DATA_INICIAL"},
        {"IX_SOCIOS_APURACAO", "APURACAO_CONTABIL_SOCIOS", "ID_APURACAO_CONTABIL"},
        {"IX_EMP_CONSOLIDADA_APURACAO", "ECD_EMPRESA_CONSOLIDADA", "ID_APURACAO_CONTABIL"},
        {"IX_CONTA_CONSOLIDADA_APURACAO", "ECD_CONTA_CONSOLIDADA",
         "ID_APURACAO_CONTABIL, CODIGO_CONTA_CONTABIL"},
        {"IX_VALOR_ELIMINADO_APURACAO", "ECD_VALOR_ELIMINADO",
         "ID_APURACAO_CONTABIL, CODIGO_CONTA_CONTABIL"},
        {"IX_EXTEMPORANEO_APURACAO", "LANCAMENTO_EXTEMPORANEO", "ID_APURACAO_CONTABIL"},
        {"UX_EXTEMPORANEO_LANCAMENTO", "LANCAMENTO_EXTEMPORANEO", "ID_LANCAMENTO_CONTABIL", true},
        {"IX_QUALIF_SOCIO_PAIS", "ECF_QUALIFICACAO_SOCIO", "PAIS, IND_QUALIF_SOCIO"},
    };
}

// A code list of ECF_TABELA_CODIGO as a view; numeric codes come out as numbers
// so they compare with the computation's numeric columns.
View codeList(const std::string& view, const std::string& table, bool numeric,
              bool withVersion7 = false) {
    // CODIGO is stored as text, and PostgreSQL does not compare text with an integer column. The
    // cast drops leading zeros, so '01' comes out as 1. A list marked numeric must hold digits
    // alone: a code such as 'A' makes PostgreSQL fail when the view is read, while SQLite turns it
    // into 0.
    std::string code = numeric ? "CAST(CODIGO AS INTEGER) AS CODIGO" : "CODIGO";
    // For "IND_TIPO_ECF", numeric, the text is SELECT CAST(CODIGO AS INTEGER) AS CODIGO, DESCRICAO
    // FROM ECF_TABELA_CODIGO WHERE TABELA = 'IND_TIPO_ECF'. The table name goes in without
    // escaping, so it must be a constant with no quote in it. A TABELA value that has no rows
    // gives an empty view, not an error. There is no ORDER BY, so the reader sorts.
    return {"KALVO_FIS", view,
            "SELECT " + code + ", DESCRICAO" + (withVersion7 ? ", DESCRICAO_VERSAO_0007" : "") +
                " FROM ECF_TABELA_CODIGO WHERE TABELA = '" + table + "'"};
}

// The stored files under the columns the computation row had for them, for
// readers outside the module; each value is the whole file, put together from
// its parts (the module itself streams them, hostdb/StoredFile.h).
View storedFilesView() {
    // Writes the subquery that joins the parts of one kind of file. It refers to the alias A, so
    // it works only inside a SELECT that reads APURACAO_CONTABIL A, as the one below does.
    auto part = [](const char* kind, bool pg) {
        // Shared by both backends and starting with a space, because it is glued straight after
        // the selected expression. When the computation has no file of that kind no part matches,
        // and the aggregate over no rows gives null rather than an empty file.
        std::string where =
            std::string(" FROM APURACAO_CONTABIL_ARQUIVO F") +
            " WHERE F.ID_APURACAO_CONTABIL = A.ID_APURACAO_CONTABIL AND F.TIPO = '" + kind + "'";
        // The ORDER BY inside the aggregate fixes the sequence of the parts; without it PostgreSQL
        // may join them in any order and spoil the file. PARTE is a number, so part 10 follows
        // part 9. The separator is an empty bytea, as string_agg needs one of the same type as the
        // data.
        if (pg) return "(SELECT string_agg(F.DADOS, ''::bytea ORDER BY F.PARTE)" + where + ")";
        // SQLite concatenates the parts in the order the subquery gives them.
        return "(SELECT CAST(group_concat(P.DADOS, '') AS BLOB) FROM (SELECT F.DADOS" + where +
               " ORDER BY F.PARTE) P)";
    };
    // Both backends get the same columns in the same order; only the way the parts are joined
    // differs.
    auto select = [&](bool pg) {
        // The files come from subqueries rather than joins, so a computation without files still
        // has its row, with nulls. The three aliases are the column names that
        // moveStoredFilesOutOfComputation() drops from the table, so they must not change: readers
        // of the old columns need only name the view instead.
        return "SELECT A.ID_APURACAO_CONTABIL, A.ECD_NOME_ARQUIVO_RTF, " + part("RTF", pg) +
               " AS ECD_ARQUIVO_RTF, " + part("ECD", pg) + " AS ECD_ARQUIVO_GERADO, " +
               part("ECF", pg) + " AS ECF_ARQUIVO_GERADO FROM APURACAO_CONTABIL A";
    };
    // The fourth value is the PostgreSQL form, which createViews() takes on that backend when it
    // is not empty. This is the only view that has one; the others run the same text on both.
    return {"KALVO_FIS", "V_APURACAO_CONTABIL_ARQUIVOS", select(false), select(true)};
}

// createViews() drops and recreates these one at a time in this order. None reads another, and
// that has to hold: on PostgreSQL, dropping a view that another still depends on is refused, which
// would stop the upgrade. EMPRESAS_PERMITIDAS calls KALVO_USUARIO(), which createViews() creates
// on PostgreSQL before it reaches the list.
std::vector<View> buildViews() {
    // The first flag of codeList() follows the type of the computation's column:
    // ECF_FORMA_TRIBUTACAO is INT, so its list is numeric, while ECF_FORMA_TRIB_PER is TEXT(1), so
    // V_ECF_FORMA_TRIBUTACAO_PERIODO keeps its codes as text. Changing the type on one side means
    // changing it on the other. The second flag adds DESCRICAO_VERSAO_0007.
    return {
        storedFilesView(),
        codeList("V_ECF_IND_SITUACAO_ESPECIAL", "IND_SITUACAO_ESPECIAL", true, true),
        codeList("V_ECF_IND_INICIO_PERIODO", "IND_INICIO_PERIODO", true, true),
        codeList("V_ECF_IND_TIPO_ECF", "IND_TIPO_ECF", true),
        codeList("V_ECF_FORMA_TRIBUTACAO", "FORMA_TRIBUTACAO", true),
        codeList("V_ECF_FORMA_TRIBUTACAO_PERIODO", "FORMA_TRIBUTACAO_PERIODO", false),
        codeList("V_ECF_QUALIFICACAO_PJ", "QUALIFICACAO_PJ", false),
        codeList("V_ECF_FORMA_APUR_ESTIMA_MENSAL", "FORMA_APUR_ESTIMA_MENSAL", false),
        codeList("V_ECF_ESCRITURACAO", "ESCRITURACAO", false),
        codeList("V_ECF_AVALIACAO_ESTOQUE", "AVALIACAO_ESTOQUE", true),
        codeList("V_ECF_IND_REC_RECEITA", "IND_REC_RECEITA", true),
        {"KALVO_FIS", "V_ECF_COD_QUALIFICACAO",
         "SELECT ID_ECF_COD_QUALIFICACAO, CODIGO, DESCRICAO FROM ECF_COD_QUALIFICACAO"},
        {"KALVO_FIS", "V_ECF_QUALIFICACAO_SOCIO",
         "SELECT CODIGO, DESCRICAO, PAIS, IND_QUALIF_SOCIO, SOCIO FROM ECF_QUALIFICACAO_SOCIO"},
        {"KALVO_FIS", "V_ECF_QUALIFICACAO_RESP_LEGAL",
         "SELECT CODIGO, DESCRICAO, IND_QUALIF_SOCIO FROM ECF_QUALIFICACAO_RESP_LEGAL"},
        // One row per journal item with its account and the account's referential
        // mapping (an account mapped twice gives two rows; callers filter by ANO_FIM).
        {"KALVO_FIS", "V_LANCAMENTO_CONTABIL",
         "SELECT L.ID_LANCAMENTO_CONTABIL, I.ID_ITEM_LANCAMENTO, L.CODIGO_EMPRESA, L.DATA, "
         "L.ORIGEM, L.DOCUMENTO, L.COMPLEMENTO, L.ID_HISTORICO, L.SEQUENCIAL_DIA, I.ID_FILIAL, "
         "I.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO, C.DESCRICAO AS DESCRICAO_CONTA, C.ATIVA, "
         "C.GRUPO_CONTAS, I.TIPO, I.VALOR AS VALOR_ITEM, I.CODIGO_OBJETO_CUSTO, "
         "I.COMPLEMENTO AS COMPLEMENTO_ITEM, R.ANO_FIM, R.ID_PLANO_CONTAS_REFERENCIAL, "
         "P.CODIGO AS CONTA_REFERENCIAL, P.DATA_INICIO_VALIDADE, P.DATA_FIM_VALIDADE "
         "FROM LANCAMENTO_CONTABIL L "
         "JOIN ITEM_LANCAMENTO_CONTABIL I ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL "
         "JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL "
         "LEFT JOIN CONTA_CONTABIL_REFERENCIAL R "
         "ON R.CODIGO_CONTA_CONTABIL = I.CODIGO_CONTA_CONTABIL "
         "LEFT JOIN PLANO_CONTAS_REFERENCIAL P "
         "ON P.ID_PLANO_CONTAS_REFERENCIAL = R.ID_PLANO_CONTAS_REFERENCIAL"},
        // The current user's companies (KALVO_USUARIO(): the session's user).
        {"KALVO", "EMPRESAS_PERMITIDAS",
         "SELECT U.CODIGO_EMPRESA FROM USUARIO_EMPRESA U JOIN USUARIO S ON S.USUARIO = U.USUARIO "
         "WHERE S.ATIVO = 1 AND UPPER(U.USUARIO) = UPPER(KALVO_USUARIO())"},
    };
}

// Nothing in the code ties a sequence to its table; the link is the name, SQ_ followed by the
// table's name. On SQLite the host schema is left out, so sequence names must be unique across
// schemas.
std::vector<Sequence> buildSequences() {
    // The groups differ in where they start: at 1 for tables filled by use, and at 10000 for
    // tables whose low ids are kept for reference rows.
    std::vector<Sequence> s;
    // A name misspelled here raises no error when the schema is created; it shows only when code
    // asks for the sequence by its right name.
    for (const char* n : {"SQ_APURACAO_CONTABIL",
                          "SQ_APURACAO_CONTABIL_SOCIOS",
                          "SQ_APURACAO_LALUR",
                          "SQ_APURACAO_LALUR_CONTAS",
                          "SQ_APURACAO_LALUR_LANCAMENTOS",
                          "SQ_APURACAO_LALUR_LANC_PARTEB",
                          "SQ_APURACAO_LACS",
                          "SQ_APURACAO_LACS_CONTAS",
                          "SQ_APURACAO_LACS_LANCAMENTOS",
                          "SQ_APURACAO_LACS_LANC_PARTEB",
                          "SQ_APURACAO_L210",
                          "SQ_ECD_EMPRESA_CONSOLIDADA",
                          "SQ_ECD_CONTA_CONSOLIDADA",
                          "SQ_ECD_VALOR_ELIMINADO",
                          "SQ_LANCAMENTO_EXTEMPORANEO",
                          "SQ_EMPRESA",
                          "SQ_FILIAL",
                          "SQ_CONTA_CONTABIL",
                          "SQ_CONTA_CONTABIL_REFERENCIAL",
                          "SQ_PLANO_CONTAS_REFERENCIAL",
                          "SQ_HISTORICO",
                          "SQ_LANCAMENTO_CONTABIL",
                          "SQ_ITEM_LANCAMENTO_CONTABIL",
                          "SQ_CONFIGURACAO_EXERCICIO",
                          "SQ_ENCERRAMENTO_EXERCICIO",
                          "SQ_APURACAO_LALUR_TABELA_RFB"})
        s.push_back({"KALVO_FIS", n, 1});
    // Tables that ship with reference rows number new rows after them.
    for (const char* n : {"SQ_PAIS", "SQ_VERSAO_LEIAUTE_SPED", "SQ_TIPO_LANCAMENTO_LALUR",
                          "SQ_TIPO_LANCAMENTO_LACS", "SQ_TIPO_LANCAMENTO_L210"})
        s.push_back({"KALVO_FIS", n, 10000});
    // Each sequence lives in the schema of its table. CIDADE is in KALVO_FIN and OBJETO_CUSTO in
    // KALVO_GER, so these two stay outside the loops above, which write KALVO_FIS for every name.
    s.push_back({"KALVO_FIN", "SQ_CIDADE", 1});
    s.push_back({"KALVO_GER", "SQ_OBJETO_CUSTO", 1});
    return s;
}

}  // namespace

// The list is built on the first call and kept until the program ends, so references and pointers
// into it stay valid; findTable() relies on that when it returns an element's address. C++ runs
// the initialisation once even when threads race for it. build() must not call tables() or
// findTable(), because entering the same initialisation again is undefined behaviour.
const std::vector<Table>& tables() {
    static const std::vector<Table> t = build();
    return t;
}

// Kept for the program's life like tables(). createIndexes() looks up each entry's table through
// findTable(), so both lists have to agree on the table names.
const std::vector<Index>& indexes() {
    static const std::vector<Index> i = buildIndexes();
    return i;
}

// Built once, with both SQL forms of the stored files' view; the backend is chosen later, in
// createViews(), so one list can serve connections to either.
const std::vector<View>& views() {
    static const std::vector<View> v = buildViews();
    return v;
}

// Built once. createSequences() adds the lower-case host schema on PostgreSQL, for instance
// kalvo_fis.SQ_EMPRESA, and uses the bare name on SQLite.
const std::vector<Sequence>& sequences() {
    static const std::vector<Sequence> s = buildSequences();
    return s;
}

// Kept apart from tables() so that ensureSchema() never creates these as permanent tables.
// createSessionObjects() writes them with the temporary flag, which leaves out the schema, so the
// "KALVO" here does not appear in their DDL. A change to these takes effect in the next session
// without raising kSchemaVersion.
const std::vector<Table>& sessionTables() {
    // Scratch lists and the host's session parameters (which may carry
    // connection settings) live only as long as the session.
    static const std::vector<Table> t = {
        {"KALVO",
         "KALVO_SESSION",
         {{"NAME", "TEXT(100)", "NOT NULL"}, {"C_VALUE", "TEXT(4000)", ""}, {"N_VALUE", "NUM", ""}},
         {}},
        {"KALVO",
         "CLAUSULA_IN",
         {{"CHAVE", "INT", "NOT NULL"},
          {"NUMERO", "NUM", ""},
          {"DATA", "DATE", ""},
          {"CARACTER", "TEXT(4000)", ""}},
         {}},
    };
    return t;
}

// The permanent tables are searched before the session's, so a permanent one would win if both
// lists had the same name. The first call also builds both lists if they are not there yet, or
// just the first when the name is found in it.
const Table* findTable(const std::string& name) {
    // Goes by reference: a copy would leave the caller with the address of a loop variable that no
    // longer exists.
    for (const auto& t : tables())
        if (util::equalsIgnoringCase(t.name, name)) return &t;
    for (const auto& t : sessionTables())
        if (util::equalsIgnoringCase(t.name, name)) return &t;
    // createIndexes() takes null to mean the KALVO_FIS schema. The other callers in Schema.cpp
    // dereference the result at once, so VERSAO_ESQUEMA, APURACAO_CONTABIL and
    // APURACAO_CONTABIL_ARQUIVO must keep their names in build().
    return nullptr;
}

}  // namespace hostdb::schema
