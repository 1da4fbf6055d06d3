// Reference rows shipped with the schema: official code lists, signatory and
// partner qualifications, countries, states, the M300/M350/L210 line tables,
// the SPED layout calendar and the CNPJ/CPF masks. Long official tables are
// represented by a subset that holds every line the module's totals address.
#include <cstdio>
#include <tuple>

#include "hostdb/Query.h"
#include "hostdb/schema/Schema.h"

namespace hostdb::schema {

namespace {

// Inserts a row unless its key is already there, so a deployment's own
// changes survive an upgrade.
class Loader {
  public:
    // Builds the INSERT once, so row() just binds values and runs it. Each placeholder is named
    // after its column: ESTADO with UF, NOME and CODIGO_IBGE gives "(UF, NOME, CODIGO_IBGE) VALUES
    // (:UF, :NOME, :CODIGO_IBGE)". The table and column names go into the SQL text as they are, so
    // they must be plain identifiers, not data.
    Loader(Connection& c, const std::string& table, std::vector<std::string> columns)
        : q_(c), columns_(std::move(columns)) {
        // From here on the names are read from columns_, since the parameter has been moved from.
        std::string cols, params;
        for (size_t i = 0; i < columns_.size(); ++i) {
            cols += (i ? ", " : "") + columns_[i];
            params += (i ? ", :" : ":") + columns_[i];
        }
        // No conflict target is named, so a clash on any unique key of the table skips the row,
        // while a broken NOT NULL or CHECK still raises an error. It also means that a text
        // corrected in this file does not reach a database that already holds the row: that takes
        // an explicit UPDATE.
        q_.setSql("INSERT INTO " + table + " (" + cols + ") VALUES (" + params +
                  ") ON CONFLICT DO NOTHING");
    }
    // Inserts one row; the values are matched to the constructor's columns by position alone. Too
    // few values throw std::out_of_range from at() before the statement runs, but surplus ones are
    // ignored, so a column added to a list needs its value added in the same place of every row.
    void row(const std::vector<Value>& values) {
        // Every column is bound again for each row, so nothing of the previous row can remain in
        // the reused statement.
        for (size_t i = 0; i < columns_.size(); ++i) q_.bind(columns_[i], values.at(i));
        q_.execute();
    }

  private:
    Query q_;
    // Kept in the order given to the constructor, which is the order row() expects its values in.
    std::vector<std::string> columns_;
};

// One entry of a code list. The default on the last member lets most entries be written with two
// strings; a third one, as in code 7 of IND_SITUACAO_ESPECIAL, fills DESCRICAO_VERSAO_0007.
struct Code {
    const char* code;
    const char* text;
    // Null when the wording did not change. In layoutCalendar, layout 0007 starts with 2020 for a
    // normal ECF and with 2021 for a special situation.
    const char* textV7 = nullptr;  // text from ECF layout 0007 on
};

// Here table is the name of a list, stored in the TABELA column, not an SQL table: all the lists
// share ECF_TABELA_CODIGO. The same code occurs in several of them ("0" is in four), so a code
// means something only together with its TABELA.
void codeList(Loader& l, const char* table, std::initializer_list<Code> codes) {
    // A null textV7 becomes an empty Value instead of being handed to Value as a null string
    // pointer; a reader then has to fall back on DESCRICAO.
    for (const auto& c : codes)
        l.row({table, c.code, c.text, c.textV7 ? Value(c.textV7) : Value()});
}

// Fills the short ECF lists through one Loader. Codes are text throughout, even when they look
// like numbers. Two entries have a second wording for the later layouts: 7 in
// IND_SITUACAO_ESPECIAL and 3 in IND_INICIO_PERIODO, both for the change of qualification that
// became "transformação".
void ecfCodeLists(Connection& c) {
    Loader l(c, "ECF_TABELA_CODIGO", {"TABELA", "CODIGO", "DESCRICAO", "DESCRICAO_VERSAO_0007"});
    codeList(l, "IND_SITUACAO_ESPECIAL",
             {{"0", "Normal (Sem ocorrência de situação especial ou evento)"},
              {"1", "Extinção"},
              {"2", "Fusão"},
              {"3", "Incorporação / Incorporada"},
              {"4", "Incorporação / Incorporadora"},
              {"5", "Cisão Total"},
              {"6", "Cisão Parcial"},
              {"7", "Mudança de Qualificação da Pessoa Jurídica", "Transformação"},
              {"8", "Desenquadramento de Imune/Isenta"},
              {"9", "Inclusão no Simples Nacional"}});
    codeList(l, "IND_INICIO_PERIODO",
             {{"0", "Regular (Início no primeiro dia do ano)"},
              {"1", "Abertura (Início de atividades no ano-calendário)"},
              {"2", "Resultante de cisão/fusão ou remanescente de cisão, ou realizou incorporação"},
              {"3", "Resultante de mudança de qualificação da pessoa jurídica",
               "Resultante de transformação"},
              {"4", "Início de obrigatoriedade da entrega no curso do ano-calendário"}});
    codeList(l, "IND_TIPO_ECF",
             {{"0", "ECF de empresa não participante de SCP como sócio ostensivo"},
              {"1", "ECF de empresa participante de SCP como sócio ostensivo"},
              {"2", "ECF da SCP"}});
    // One code describes the whole ECF. Codes 2, 3, 4 and 7 combine several regimes, so they do
    // not tell which one holds in a given period; the one-letter list that follows does.
    codeList(l, "FORMA_TRIBUTACAO",
             {{"1", "Lucro Real"},
              {"2", "Lucro Real/Arbitrado"},
              {"3", "Lucro Presumido/Real"},
              {"4", "Lucro Presumido/Real/Arbitrado"},
              {"5", "Lucro Presumido"},
              {"6", "Lucro Arbitrado"},
              {"7", "Lucro Presumido/Arbitrado"},
              {"8", "Imune do IRPJ"},
              {"9", "Isento do IRPJ"}});
    // 'R' and 'E' are the real-profit forms.
    codeList(l, "FORMA_TRIBUTACAO_PERIODO",
             {{"R", "Real"}, {"P", "Presumido"}, {"A", "Arbitrado"}, {"E", "Real Estimativa"}});
    // The leading zero is part of the code: "01" must be compared as text, as it does not equal
    // "1".
    codeList(l, "QUALIFICACAO_PJ",
             {{"01", "PJ em Geral"},
              {"02", "PJ Componente do Sistema Financeiro"},
              {"03",
               "Sociedades Seguradoras, de Capitalização ou Entidade Aberta de Previdência "
               "Complementar"}});
    // Letters are reused between lists: 'E' is gross revenue here but "Real Estimativa" in
    // FORMA_TRIBUTACAO_PERIODO, so the two must not be compared with each other.
    codeList(l, "FORMA_APUR_ESTIMA_MENSAL",
             {{"0", "Fora do Período"},
              {"E", "Receita Bruta"},
              {"B", "Balanço ou Balancete de Suspensão/Redução"}});
    codeList(
        l, "ESCRITURACAO",
        {{"C", "Contábil (obrigada a entregar a ECD ou que a entregou)"}, {"L", "Livro Caixa"}});
    codeList(l, "AVALIACAO_ESTOQUE",
             {{"1", "Custo Médio Ponderado"},
              {"2", "PEPS (Primeiro que Entra, Primeiro que Sai)"},
              {"3", "Arbitramento"},
              {"4", "Custo Específico"},
              {"5", "Valor Realizável Líquido"},
              {"6", "Inventário Periódico"},
              {"7", "Outros"},
              {"8", "Não há"}});
    codeList(l, "IND_REC_RECEITA", {{"1", "Regime de Caixa"}, {"2", "Regime de Competência"}});
}

// Fills three separate tables: who signs the books, what a partner or officer is, and who may
// represent a partner. The first takes its ids from the official codes, the other two number their
// rows by position.
void qualifications(Connection& c) {
    // Signatories of the ECD and ECF; 910 and 920 sign the verification term of
    // a substitute ECD.
    Loader q(c, "ECF_COD_QUALIFICACAO", {"ID_ECF_COD_QUALIFICACAO", "CODIGO", "DESCRICAO"});
    // The official number serves as both the id and CODIGO, so entries can be added or reordered
    // here without changing the id of any other row.
    for (auto [code, text] : std::initializer_list<std::pair<int, const char*>>{
             {203, "Diretor"},
             {204, "Conselheiro de Administração"},
             {205, "Administrador"},
             {206, "Administrador do Grupo"},
             {207, "Administrador de Sociedade Filiada"},
             {220, "Administrador Judicial – Pessoa Física"},
             {222, "Administrador Judicial – Pessoa Jurídica – Profissional Responsável"},
             {223, "Administrador Judicial/Gestor"},
             {226, "Gestor Judicial"},
             {309, "Procurador"},
             {312, "Inventariante"},
             {313, "Liquidante"},
             {315, "Interventor"},
             {401, "Titular – Pessoa Física – EIRELI"},
             {801, "Empresário"},
             {900, "Contador/Contabilista"},
             {910,
              "Contador/Contabilista Responsável pelo Termo de Verificação para Fins de "
              "Substituição da ECD"},
             {920,
              "Auditor Independente Responsável pelo Termo de Verificação para Fins de "
              "Substituição da ECD"},
             {999, "Outros"}})
        q.row({code, code, text});

    // Partners (Y600): by kind of person and country ('105' Brazil, '0' abroad);
    // SOCIO 1 marks the officers' qualifications.
    Loader s(
        c, "ECF_QUALIFICACAO_SOCIO",
        {"ID_ECF_QUALIFICACAO_SOCIO", "CODIGO", "DESCRICAO", "PAIS", "IND_QUALIF_SOCIO", "SOCIO"});
    // pais is text and takes one of two values; '105' is the same number that countriesAndStates
    // stores as Brazil's CODIGO_SISCOMEX. kind is 'PF' for a natural person or 'PJ' for a legal
    // entity and goes to IND_QUALIF_SOCIO.
    struct Partner {
        const char *code, *text, *pais, *kind;
        int socio;
    };
    // Ids follow the position in the list, not the code. Add new entries at the end: one placed in
    // the middle would shift the ids after it, and in a database already loaded those ids are
    // taken by other rows.
    int id = 0;
    // "09" stands third, so id and code differ for a while: "09" has id 3, "03" id 4 and "08" id
    // 9, and they agree again from "10" on. Look a qualification up by CODIGO, not by an id
    // guessed from it.
    for (const auto& p : std::initializer_list<Partner>{
             {"01", "Acionista Pessoa Física Domiciliado no Brasil", "105", "PF", 0},
             {"02", "Sócio Pessoa Física Domiciliado no Brasil", "105", "PF", 0},
             {"09", "Titular", "105", "PF", 0},
             {"03", "Acionista Pessoa Jurídica Domiciliado no Brasil", "105", "PJ", 0},
             {"04", "Sócio Pessoa Jurídica Domiciliado no Brasil", "105", "PJ", 0},
             {"05", "Acionista Pessoa Física Residente ou Domiciliado no Exterior", "0", "PF", 0},
             {"06", "Sócio Pessoa Física Residente ou Domiciliado no Exterior", "0", "PF", 0},
             {"07", "Acionista Pessoa Jurídica Residente ou Domiciliado no Exterior", "0", "PJ", 0},
             {"08", "Sócio Pessoa Jurídica Residente ou Domiciliado no Exterior", "0", "PJ", 0},
             {"10", "Diretor sem Vínculo Empregatício", "105", "PF", 1},
             {"11", "Diretor com Vínculo Empregatício", "105", "PF", 1},
             {"12", "Conselheiro de Administração", "105", "PF", 1},
             {"13", "Administrador sem Vínculo Empregatício", "105", "PF", 1},
             {"14", "Administrador com Vínculo Empregatício", "105", "PF", 1},
             {"15", "Conselheiro Fiscal", "105", "PF", 1}})
        s.row({++id, p.code, p.text, p.pais, p.kind, p.socio});

    // Legal representatives by the kind of partner they act for: the same code is stored once per
    // kind it is valid for, so CODIGO alone does not identify a row here.
    Loader r(c, "ECF_QUALIFICACAO_RESP_LEGAL",
             {"ID_ECF_QUALIFICACAO_RESP_LEGAL", "CODIGO", "DESCRICAO", "IND_QUALIF_SOCIO"});
    // A new table, so the numbering restarts; without this its first row would get id 16, after
    // the fifteen partners.
    id = 0;
    const std::pair<const char*, const char*> all[] = {{"1", "Procurador"}, {"2", "Curador"},
                                                       {"3", "Mãe"},        {"4", "Pai"},
                                                       {"5", "Tutor"},      {"6", "Outro"}};
    // A natural person can have any of the six, which take ids 1 to 6.
    for (const auto& [code, text] : all) r.row({++id, code, text, "PF"});
    // For the other kinds only the attorney (1) and "other" (6) apply, since a parent, guardian or
    // curator represents a person: PJ gets ids 7 and 8, FI 9 and 10. The codes are compared
    // through std::string because == on two const char* would compare addresses, not text.
    for (const char* kind : {"PJ", "FI"})
        for (const auto& [code, text] : all)
            if (std::string(code) == "1" || std::string(code) == "6")
                r.row({++id, code, text, kind});
}

// Loads the countries and the Brazilian states. Both country codes are given in full instead of
// one being computed from the other, but they must agree: the bank's code divided by ten is the
// SISCOMEX one, as 1058 / 10 = 105 for Brazil and 230 / 10 = 23 for Germany.
void countriesAndStates(Connection& c) {
    // SISCOMEX code and the central bank's code (SISCOMEX code + check digit).
    Loader p(c, "PAIS", {"ID_PAIS", "CODIGO_PAIS", "CODIGO_SISCOMEX", "CODIGO_BACEN", "DESCRICAO"});
    struct Country {
        const char* iso;
        // Stored as integers, so leading zeros are gone: Germany is 23, not 023. Code that writes
        // a fixed-width field has to pad them.
        int siscomex, bacen;
        const char* name;
    };
    // Numbered by position, from Brazil as 1 to Venezuela as 27; new countries belong at the end,
    // so that the ids already stored keep their meaning.
    int id = 0;
    for (const auto& x :
         std::initializer_list<Country>{{"BR", 105, 1058, "Brasil"},
                                        {"DE", 23, 230, "Alemanha"},
                                        {"AR", 63, 639, "Argentina"},
                                        {"BE", 87, 876, "Bélgica"},
                                        {"BO", 97, 973, "Bolívia"},
                                        {"KY", 137, 1376, "Cayman, Ilhas"},
                                        {"CA", 149, 1490, "Canadá"},
                                        {"CL", 158, 1589, "Chile"},
                                        {"CN", 160, 1600, "China, República Popular"},
                                        {"CO", 169, 1694, "Colômbia"},
                                        {"KR", 190, 1902, "Coreia (do Sul), República da"},
                                        {"ES", 245, 2453, "Espanha"},
                                        {"US", 249, 2496, "Estados Unidos"},
                                        {"FR", 275, 2755, "França"},
                                        {"IN", 361, 3611, "Índia"},
                                        {"IT", 386, 3867, "Itália"},
                                        {"JP", 399, 3999, "Japão"},
                                        {"LU", 442, 4421, "Luxemburgo"},
                                        {"MX", 493, 4936, "México"},
                                        {"NL", 573, 5738, "Países Baixos (Holanda)"},
                                        {"PY", 586, 5860, "Paraguai"},
                                        {"PE", 589, 5894, "Peru"},
                                        {"PT", 607, 6076, "Portugal"},
                                        {"GB", 628, 6289, "Reino Unido"},
                                        {"CH", 767, 7676, "Suíça"},
                                        {"UY", 845, 8451, "Uruguai"},
                                        {"VE", 850, 8508, "Venezuela"}})
        p.row({++id, x.iso, x.siscomex, x.bacen, x.name});

    // This table gets no numeric id: the two-letter UF identifies the row. A UF may equal a
    // country's code, as ES is Espírito Santo here and Spain in PAIS.
    Loader e(c, "ESTADO", {"UF", "NOME", "CODIGO_IBGE"});
    // The 26 states and the Federal District, in the order of their IBGE codes, whose first digit
    // is the region: 1 North, 2 Northeast, 3 Southeast, 4 South, 5 Center-West.
    for (const auto& [uf, name, ibge] :
         std::initializer_list<std::tuple<const char*, const char*, int>>{
             {"RO", "Rondônia", 11},
             {"AC", "Acre", 12},
             {"AM", "Amazonas", 13},
             {"RR", "Roraima", 14},
             {"PA", "Pará", 15},
             {"AP", "Amapá", 16},
             {"TO", "Tocantins", 17},
             {"MA", "Maranhão", 21},
             {"PI", "Piauí", 22},
             {"CE", "Ceará", 23},
             {"RN", "Rio Grande do Norte", 24},
             {"PB", "Paraíba", 25},
             {"PE", "Pernambuco", 26},
             {"AL", "Alagoas", 27},
             {"SE", "Sergipe", 28},
             {"BA", "Bahia", 29},
             {"MG", "Minas Gerais", 31},
             {"ES", "Espírito Santo", 32},
             {"RJ", "Rio de Janeiro", 33},
             {"SP", "São Paulo", 35},
             {"PR", "Paraná", 41},
             {"SC", "Santa Catarina", 42},
             {"RS", "Rio Grande do Sul", 43},
             {"MS", "Mato Grosso do Sul", 50},
             {"MT", "Mato Grosso", 51},
             {"GO", "Goiás", 52},
             {"DF", "Distrito Federal", 53}})
        e.row({uf, name, ibge});
    // The pseudo-state for addresses abroad has no IBGE code. It is inserted apart from the list
    // because the list's int could not be left empty.
    e.row({"EX", "Exterior", Value()});
}

struct Line {
    const char* code;
    const char* text;
    // 'R' is a heading without a value of its own, 'E' an entered line and 'CNA' one the module
    // calculates.
    const char* tipo;        // 'R', 'E', 'CA', 'CNA'
    // 'A' adds, 'E' excludes, 'P' offsets losses and 'L' is a profit or tax base. 'R' covers both
    // the headings and the totals 93, 168, 267 and 342, so tipo is needed to tell a heading from a
    // total.
    const char* lancamento;  // 'A', 'E', 'P', 'L', 'R'
};

// Loads the M300 or the M350 lines, which have the same columns. The suffix names both the table
// and its id column: "LALUR" gives TIPO_LANCAMENTO_LALUR and ID_TIPO_LANCAMENTO_LALUR.
void lineTable(Connection& c, const std::string& tax, std::initializer_list<Line> lines) {
    std::string table = "TIPO_LANCAMENTO_" + tax;
    Loader l(
        c, table,
        {"ID_" + table, "CODIGO_LANCAMENTO", "DESCRICAO_LANCAMENTO", "TIPO", "TIPO_LANCAMENTO"});
    int id = 0;
    for (const auto& x : lines) l.row({++id, x.code, x.text, x.tipo, x.lancamento});
}

// M300 (e-LALUR Part A, IRPJ). Lines 6 to 92.99 are additions summed in 93,
// 95 to 167.99 exclusions summed in 168, 182 to 266.01 and 269 to 341.99 the
// rural activity's; the CNA lines are the automatic totals.
void lalurLines(Connection& c) {
    lineTable(
        c, "LALUR",
        {{"1", "ATIVIDADE GERAL", "R", "R"},
         {"2", "Lucro Líquido antes do IRPJ", "CNA", "L"},
         {"3", "ADIÇÕES", "R", "R"},
         {"6", "Custos, despesas, encargos, perdas, provisões e outros valores não dedutíveis", "E",
          "A"},
         {"7", "Provisões não dedutíveis", "E", "A"},
         {"9", "Contribuição Social sobre o Lucro Líquido", "CNA", "A"},
         {"12", "Multas não dedutíveis", "E", "A"},
         {"15", "Brindes", "E", "A"},
         {"20", "Doações não dedutíveis", "E", "A"},
         {"35", "Resultados negativos de participações avaliadas pelo patrimônio líquido", "E",
          "A"},
         {"92", "Outras adições", "E", "A"},
         {"93", "Total das Adições", "CNA", "R"},
         {"94", "EXCLUSÕES", "R", "R"},
         {"95", "Reversão dos saldos das provisões não dedutíveis", "E", "E"},
         {"100", "Resultados positivos de participações avaliadas pelo patrimônio líquido", "E",
          "E"},
         {"110", "Dividendos de participações avaliadas pelo custo de aquisição", "E", "E"},
         {"167", "Outras exclusões", "E", "E"},
         {"168", "Total das Exclusões", "CNA", "R"},
         {"169", "Lucro Real antes da Compensação de Prejuízos do Próprio Período", "CNA", "L"},
         {"170", "(-) Compensação de Prejuízo do Próprio Período - Atividade Rural", "CNA", "P"},
         {"171", "Lucro Real após Compensação de Prejuízos do Próprio Período", "CNA", "L"},
         {"173", "(-) Compensação de Prejuízos Fiscais de Períodos Anteriores", "E", "P"},
         {"174", "Ajustes ao lucro real após as compensações", "E", "A"},
         {"175", "Lucro Real", "CNA", "L"},
         {"177", "ATIVIDADE RURAL", "R", "R"},
         {"178", "Lucro Líquido antes do IRPJ - Atividade Rural", "CNA", "L"},
         {"181", "ADIÇÕES - ATIVIDADE RURAL", "R", "R"},
         {"182", "Custos, despesas e outros valores não dedutíveis - Atividade Rural", "E", "A"},
         {"184", "Contribuição Social sobre o Lucro Líquido - Atividade Rural", "CNA", "A"},
         {"266", "Outras adições - Atividade Rural", "E", "A"},
         {"266.01", "Outras adições - Atividade Rural (detalhamento)", "E", "A"},
         {"267", "Total das Adições - Atividade Rural", "CNA", "R"},
         {"268", "EXCLUSÕES - ATIVIDADE RURAL", "R", "R"},
         {"269", "Reversão dos saldos das provisões não dedutíveis - Atividade Rural", "E", "E"},
         {"341", "Outras exclusões - Atividade Rural", "E", "E"},
         {"342", "Total das Exclusões - Atividade Rural", "CNA", "R"},
         {"343",
          "Lucro Real da Atividade Rural antes da Compensação de Prejuízos do Próprio Período",
          "CNA", "L"},
         {"344", "(-) Compensação de Prejuízo do Próprio Período - Atividade Geral", "CNA", "P"},
         {"345", "Lucro Real da Atividade Rural após Compensação de Prejuízos do Próprio Período",
          "CNA", "L"},
         {"347", "(-) Compensação de Prejuízos Fiscais da Atividade Rural de Períodos Anteriores",
          "E", "P"},
         {"348", "(-) Compensação de Prejuízos Fiscais da Atividade Geral de Períodos Anteriores",
          "E", "P"},
         {"349", "Lucro Real da Atividade Rural", "CNA", "L"}});
}

// M350 (e-LACS Part A, CSLL): the same structure; the rural additions start at 181.01.
void lacsLines(Connection& c) {
    lineTable(
        c, "LACS",
        {{"1", "ATIVIDADE GERAL", "R", "R"},
         {"2", "Lucro Líquido antes da CSLL", "CNA", "L"},
         {"3", "ADIÇÕES", "R", "R"},
         {"6", "Custos, despesas, encargos, perdas, provisões e outros valores não dedutíveis", "E",
          "A"},
         {"7", "Provisões não dedutíveis", "E", "A"},
         {"12", "Multas não dedutíveis", "E", "A"},
         {"20", "Doações não dedutíveis", "E", "A"},
         {"35", "Resultados negativos de participações avaliadas pelo patrimônio líquido", "E",
          "A"},
         {"92", "Outras adições", "E", "A"},
         {"93", "Total das Adições", "CNA", "R"},
         {"94", "EXCLUSÕES", "R", "R"},
         {"95", "Reversão dos saldos das provisões não dedutíveis", "E", "E"},
         {"100", "Resultados positivos de participações avaliadas pelo patrimônio líquido", "E",
          "E"},
         {"167", "Outras exclusões", "E", "E"},
         {"168", "Total das Exclusões", "CNA", "R"},
         {"169",
          "Base de Cálculo antes da Compensação da Base de Cálculo Negativa do Próprio Período",
          "CNA", "L"},
         {"170", "(-) Compensação de Base de Cálculo Negativa do Próprio Período - Atividade Rural",
          "CNA", "P"},
         {"171", "Base de Cálculo após Compensação da Base de Cálculo Negativa do Próprio Período",
          "CNA", "L"},
         {"173", "(-) Compensação de Bases de Cálculo Negativas de Períodos Anteriores", "E", "P"},
         {"174", "(-) Ajustes à base de cálculo após as compensações", "E", "E"},
         {"175", "Base de Cálculo da CSLL", "CNA", "L"},
         {"177", "ATIVIDADE RURAL", "R", "R"},
         {"178", "Lucro Líquido antes da CSLL - Atividade Rural", "CNA", "L"},
         {"181", "ADIÇÕES - ATIVIDADE RURAL", "R", "R"},
         {"181.01", "Custos, despesas e outros valores não dedutíveis - Atividade Rural", "E", "A"},
         {"266", "Outras adições - Atividade Rural", "E", "A"},
         {"267", "Total das Adições - Atividade Rural", "CNA", "R"},
         {"268", "EXCLUSÕES - ATIVIDADE RURAL", "R", "R"},
         {"269", "Reversão dos saldos das provisões não dedutíveis - Atividade Rural", "E", "E"},
         {"341", "Outras exclusões - Atividade Rural", "E", "E"},
         {"342", "Total das Exclusões - Atividade Rural", "CNA", "R"},
         {"343",
          "Base de Cálculo da Atividade Rural antes da Compensação da Base de Cálculo Negativa "
          "do Próprio Período",
          "CNA", "L"},
         {"344", "(-) Compensação de Base de Cálculo Negativa do Próprio Período - Atividade Geral",
          "CNA", "P"},
         {"345",
          "Base de Cálculo da Atividade Rural após Compensação da Base de Cálculo Negativa do "
          "Próprio Período",
          "CNA", "L"},
         {"347",
          "(-) Compensação de Bases de Cálculo Negativas da Atividade Rural de Períodos "
          "Anteriores",
          "E", "P"},
         {"348",
          "(-) Compensação de Bases de Cálculo Negativas da Atividade Geral de Períodos "
          "Anteriores",
          "E", "P"},
         {"349", "Base de Cálculo da CSLL - Atividade Rural", "CNA", "L"}});
}

// L210 (composition of costs). 31, 37, 66, 69, 98 and 99 are the calculated lines.
void l210Lines(Connection& c) {
    // Has its own Loader instead of using lineTable because this table has no TIPO_LANCAMENTO
    // column: the lines are costs, not additions or exclusions.
    Loader l(c, "TIPO_LANCAMENTO_L210",
             {"ID_TIPO_LANCAMENTO_L210", "CODIGO_LANCAMENTO", "DESCRICAO_LANCAMENTO", "TIPO"});
    int id = 0;
    for (const auto& [code, text, tipo] :
         std::initializer_list<std::tuple<const char*, const char*, const char*>>{
             {"1", "CUSTO DOS PRODUTOS DE FABRICAÇÃO PRÓPRIA", "R"},
             {"2",
              "Estoque no início do período de matérias-primas, materiais secundários e de "
              "embalagem",
              "E"},
             {"3", "Compras de matérias-primas, materiais secundários e de embalagem", "E"},
             {"4", "Fretes e seguros sobre compras de insumos", "E"},
             {"29", "Outros custos de aquisição de insumos", "E"},
             {"30",
              "(-) Estoque no final do período de matérias-primas, materiais secundários e de "
              "embalagem",
              "E"},
             {"31", "Consumo de matérias-primas, materiais secundários e de embalagem", "CNA"},
             {"32", "MÃO DE OBRA", "R"},
             {"33", "Remuneração a dirigentes ligados à produção", "E"},
             {"34", "Custo do pessoal aplicado na produção", "E"},
             {"35", "Encargos sociais do pessoal aplicado na produção", "E"},
             {"36", "(-) Recuperações de custos de pessoal", "E"},
             {"37", "Custo da mão de obra aplicada na produção", "CNA"},
             {"38", "OUTROS CUSTOS DE PRODUÇÃO", "R"},
             {"39", "Serviços prestados por terceiros", "E"},
             {"40", "Energia elétrica consumida na produção", "E"},
             {"41", "Depreciação de bens aplicados na produção", "E"},
             {"64", "Outros custos de produção", "E"},
             {"65", "(-) Recuperações de outros custos de produção", "E"},
             {"66", "Total dos outros custos de produção", "CNA"},
             {"67", "Variação do estoque de produtos em elaboração", "E"},
             {"68", "Variação do estoque de produtos acabados", "E"},
             {"69", "Custo dos produtos de fabricação própria vendidos", "CNA"},
             {"70", "CUSTO DAS MERCADORIAS REVENDIDAS", "R"},
             {"71", "Estoque no início do período de mercadorias", "E"},
             {"72", "Compras de mercadorias", "E"},
             {"73", "Fretes e seguros sobre compras de mercadorias", "E"},
             {"93", "Outros custos de aquisição de mercadorias", "E"},
             {"94", "(-) Estoque no final do período de mercadorias", "E"},
             {"95", "(-) Devoluções de compras de mercadorias", "E"},
             {"96", "(-) Tributos recuperáveis sobre compras de mercadorias", "E"},
             {"97", "Outros ajustes ao custo das mercadorias revendidas", "E"},
             {"98", "Custo das mercadorias revendidas", "CNA"},
             {"99", "Custo dos produtos vendidos e das mercadorias revendidas", "CNA"}})
        l.row({++id, code, text, tipo});
}

// The published ECD and ECF layouts by the start of the bookkeeping period. An
// ECF of a special situation uses the layout of the year before the event's year.
void layoutCalendar(Connection& c) {
    // Stores each layout with the date range it covers, so that the version can be found from the
    // kind of file, the special-situation flag and a date. The flag matters for the ECF: 2020
    // gives 0007 for a normal one and 0006 for a special situation. The ECD has rows with flag 0
    // alone, so it must be looked up with 0.
    Loader l(c, "VERSAO_LEIAUTE_SPED",
             {"ID_VERSAO_LEIAUTE_SPED", "ESCRITURACAO", "SITUACAO_ESPECIAL", "DATA_INICIO",
              "DATA_FIM", "VERSAO", "DESCRICAO"});
    struct Layout {
        const char* kind;
        int special;
        // Whole calendar years, both inclusive; they become January 1 and December 31 when the row
        // is written.
        int firstYear, lastYear;  // lastYear 0: in force until further notice
        // Text, because the two kinds are written differently ("9.00" and "0010") and the zeros
        // are part of the version.
        const char* version;
        const char* text;
    };
    int id = 0;
    // Within each kind and flag the years follow on without a gap or an overlap, so a date from
    // the first year on matches exactly one row; keep it so when adding a layout. The open row
    // must then get a last year, and in a database already loaded that takes an UPDATE, since the
    // insert skips rows that exist. A row added among the ECD ones would also shift the ids of the
    // ECF, which now start at 9.
    for (const auto& x : std::initializer_list<Layout>{
             {"ECD", 0, 2008, 2013, "1.00", "Leiaute 1: até o ano-calendário 2013"},
             {"ECD", 0, 2014, 2014, "3.00", "Leiaute 3: ano-calendário 2014"},
             {"ECD", 0, 2015, 2015, "4.00", "Leiaute 4: ano-calendário 2015"},
             {"ECD", 0, 2016, 2016, "5.00", "Leiaute 5: ano-calendário 2016"},
             {"ECD", 0, 2017, 2017, "6.00", "Leiaute 6: ano-calendário 2017"},
             {"ECD", 0, 2018, 2018, "7.00", "Leiaute 7: ano-calendário 2018"},
             {"ECD", 0, 2019, 2019, "8.00", "Leiaute 8: ano-calendário 2019"},
             {"ECD", 0, 2020, 0, "9.00", "Leiaute 9: a partir do ano-calendário 2020"},
             {"ECF", 0, 2014, 2014, "0001", "Leiaute 1: ano-calendário 2014"},
             {"ECF", 0, 2015, 2015, "0002", "Leiaute 2: ano-calendário 2015"},
             {"ECF", 0, 2016, 2016, "0003", "Leiaute 3: ano-calendário 2016"},
             {"ECF", 0, 2017, 2017, "0004", "Leiaute 4: ano-calendário 2017"},
             {"ECF", 0, 2018, 2018, "0005", "Leiaute 5: ano-calendário 2018"},
             {"ECF", 0, 2019, 2019, "0006", "Leiaute 6: ano-calendário 2019"},
             {"ECF", 0, 2020, 2020, "0007", "Leiaute 7: ano-calendário 2020"},
             {"ECF", 0, 2021, 2021, "0008", "Leiaute 8: ano-calendário 2021"},
             {"ECF", 0, 2022, 2022, "0009", "Leiaute 9: ano-calendário 2022"},
             {"ECF", 0, 2023, 0, "0010", "Leiaute 10: a partir do ano-calendário 2023"},
             {"ECF", 1, 2014, 2015, "0001", "Leiaute 1: situações especiais de 2014 e 2015"},
             {"ECF", 1, 2016, 2016, "0002", "Leiaute 2: situações especiais de 2016"},
             {"ECF", 1, 2017, 2017, "0003", "Leiaute 3: situações especiais de 2017"},
             {"ECF", 1, 2018, 2018, "0004", "Leiaute 4: situações especiais de 2018"},
             {"ECF", 1, 2019, 2019, "0005", "Leiaute 5: situações especiais de 2019"},
             {"ECF", 1, 2020, 2020, "0006", "Leiaute 6: situações especiais de 2020"},
             {"ECF", 1, 2021, 2021, "0007", "Leiaute 7: situações especiais de 2021"},
             {"ECF", 1, 2022, 2022, "0008", "Leiaute 8: situações especiais de 2022"},
             {"ECF", 1, 2023, 2023, "0009", "Leiaute 9: situações especiais de 2023"},
             {"ECF", 1, 2024, 0, "0010", "Leiaute 10: situações especiais a partir de 2024"}}) {
        // Stays empty for a layout still in force, so a search by date must accept an empty
        // DATA_FIM as "no end" and not just compare against it.
        Value to;
        if (x.lastYear) to = Value(Date(x.lastYear, 12, 31));
        l.row({++id, x.kind, x.special, Date(x.firstYear, 1, 1), to, x.version, x.text});
    }
}

}  // namespace

// Can be run on a database that already has some or all of these rows: the missing ones are added
// and the rest left alone. It opens no transaction of its own, so whether a failure halfway undoes
// the rows already inserted depends on the caller's.
void loadReferenceData(Connection& c) {
    // A single settings row with the fixed id 1, written by a temporary Loader that ends with the
    // statement. Masks changed by a deployment stay, as id 1 is then taken. The defaults have 14
    // digits for the CNPJ and 11 for the CPF.
    Loader(c, "CONFIG_KALVO", {"ID_CONFIG_KALVO", "MASCARA_CNPJ", "MASCARA_CPF"})
        .row({1, "99.999.999/9999-99;0;_", "999.999.999-99;0;_"});
    ecfCodeLists(c);
    qualifications(c);
    countriesAndStates(c);
    lalurLines(c);
    lacsLines(c);
    l210Lines(c);
    layoutCalendar(c);
}

}  // namespace hostdb::schema
