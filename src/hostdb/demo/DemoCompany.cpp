/*
 * Fills an empty database with a small group of fictional companies, their charts, two years of
 * journal, fiscal years and two computations, one closed and one open. buildDemo checks the
 * options, opens the transaction, lets DemoBuilder::run insert the base data and then adds the ECF
 * and LALUR data before committing. The steps of run pass ids to one another through the builder's
 * maps, so their order matters: referential accounts, then charts, then journal, then
 * computations. Many tables get keys counted here by hand, which is why the sequences are moved
 * forward at the end.
 */
#include "hostdb/demo/DemoCompany.h"
#include "hostdb/demo/DemoTaxBooks.h"

#include <map>
#include <optional>

#include "hostdb/Errors.h"
#include "hostdb/demo/DemoChart.h"
#include "hostdb/demo/DemoJournal.h"
#include "hostdb/demo/DemoRandom.h"
#include "hostdb/demo/DemoSql.h"
#include "hostdb/routines/PkgApuracaoContabil.h"
#include "hostdb/schema/Schema.h"

namespace hostdb::demo {

namespace {

// Fictional people of the demo.
const char* kContadorNome = "Marta Quitéria Albuquerque";
// Nine digits are written out and the helper is relied on to supply the check digits, since
// maskCpf cuts its text as eleven digits.
const std::string kContadorCpf = cpfWithCheckDigits("274185963");
const char* kContadorCrc = "MG-087654/O";
const char* kDiretorNome = "JOAQUIM EUSTÁQUIO RABELO";
const std::string kDiretorCpf = cpfWithCheckDigits("381927465");
const char* kSociaNome = "HELENA CORDEIRO BASTOS";
const std::string kSociaCpf = cpfWithCheckDigits("519283746");

// Expects eleven bare digits: "12345678901" becomes "123.456.789-01". With fewer than nine, the
// last substr starts past the end and throws std::out_of_range.
std::string maskCpf(const std::string& d) {
    return d.substr(0, 3) + "." + d.substr(3, 3) + "." + d.substr(6, 3) + "-" + d.substr(9, 2);
}

// Pads on the left: 5 gives "0005". A longer number comes back unchanged; the size is tested first
// because 4 - s.size() is unsigned and would wrap to a huge count.
std::string fourDigits(int n) {
    std::string s = std::to_string(n);
    return std::string(s.size() < 4 ? 4 - s.size() : 0, '0') + s;
}

// Expects fourteen bare digits: "12345678000199" becomes "12.345.678/0001-99".
std::string maskCnpj(const std::string& d) {
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) +
           "-" + d.substr(12, 2);
}

// Cuts at the last dot: "1.1.01" gives "1.1". A top-level code gives empty text, which chart()
// turns into a null parent.
std::string parentOf(const std::string& classificacao) {
    auto dot = classificacao.rfind('.');
    return dot == std::string::npos ? std::string() : classificacao.substr(0, dot);
}

// One more than the number of dots, so "1.01.01.01.00" is at level 5.
int levelOf(const std::string& code) {
    int n = 1;
    for (char ch : code) n += ch == '.';
    return n;
}

// Value's const char* constructor builds a std::string, which a null pointer must not reach; the
// optional texts of the company list therefore pass through here.
Value orNull(const char* text) {
    return text ? Value(text) : Value();
}

// Holds what the steps share while one demo is built. It is meant for a single run: the maps and
// the summary fill up and are not reset. The connection and the options are kept by reference and
// must outlive it.
class DemoBuilder {
  public:
    DemoBuilder(Connection& c, const DemoOptions& o) : c_(c), o_(o), random_(o.seed) {}

    DemoSummary run() {
        // The companies, branches and accounting periods get fixed ids that start at 1 and would
        // collide with rows already there, so nothing is written unless EMPRESA is empty.
        if (c_.scalar("SELECT COUNT(*) FROM EMPRESA").asInt() != 0)
            throw UsageError(
                "A empresa de demonstração só pode ser criada em um banco sem empresas");
        y1_ = o_.firstYear;
        y2_ = o_.firstYear + 1;
        // companies() reads the CEP rows written by addresses(), chart() needs the referential
        // ids, and journal() needs the accounts, histories and cost objects. computations() looks
        // up a journal entry for its late invoice, and advanceSequences() must see the final keys,
        // so it stays last.
        addresses();
        companies();
        users();
        referentialChart();
        chart(kEmpresaMatriz);
        chart(kEmpresaConsolidada);
        historiesAndCostObjects();
        journal();
        fiscalYears();
        computations();
        advanceSequences();
        return summary_;
    }

  private:
    // ---- addresses and companies
    void addresses() {
        struct City {
            int64_t id;
            const char* nome;
            const char* uf;
            int64_t ibge;
            const char* cep;
            const char* logradouro;
            const char* bairro;
        };
        // These CEPs are the ones the company list uses. companies() fetches street and district
        // by comparing the CEP as text, so both places must spell it alike, hyphen included.
        const City cities[] = {
            {1, "Belo Horizonte", "MG", 3106200, "30180-100", "Avenida das Indústrias",
             "Distrito Industrial do Jatobá"},
            {2, "Contagem", "MG", 3118601, "32210-130", "Rua dos Ferroviários",
             "Cidade Industrial"},
            {3, "Campinas", "SP", 3509502, "13069-380", "Rodovia dos Bandeirantes, km 88",
             "Jardim Santa Mônica"},
            {4, "Curitiba", "PR", 4106902, "81460-020", "Rua João Batista Zagonel",
             "Cidade Industrial de Curitiba"},
            {5, "Betim", "MG", 3106705, "32669-720", "Avenida Juiz Marco Túlio Isaac",
             "Jardim Piemonte"},
            {6, "Uberlândia", "MG", 3170206, "38402-028", "Avenida Rondon Pacheco", "Tibery"},
        };
        for (const auto& city : cities) {
            insertRow(c_, "CIDADE",
                      {{"ID_CIDADE", city.id},
                       {"NOME", city.nome},
                       {"UF", city.uf},
                       {"CODIGO_MUNICIPIO_IBGE", city.ibge}});
            insertRow(c_, "CEP",
                      {{"CEP", city.cep},
                       {"CODIGO_CIDADE", city.id},
                       {"LOGRADOURO", city.logradouro},
                       {"BAIRRO", city.bairro}});
        }
    }

    void companies() {
        // PAIS is not filled by this class: the country row must already be in the database.
        Value brasil = c_.scalar("SELECT ID_PAIS FROM PAIS WHERE CODIGO_BACEN = 1058");
        struct Company {
            int64_t codigo;
            const char* razao;
            const char* fantasia;
            std::string cnpj;
            bool punctuated;
            const char* ie;
            const char* numero;
            const char* cep;
            const char* cidade;
            const char* uf;
            const char* nire;
            const char* natureza;
            const char* cnae;
            int grandePorte;
            const char* email;
        };
        // The first eight CNPJ digits are shared by the head office and its branches, and the next
        // four number the establishment, 0001 to 0004. The punctuated flag decides whether CGC is
        // stored masked or as bare digits, so both forms occur in the demo data. A null nire
        // leaves both the registration number and its date null.
        const Company list[] = {
            {kEmpresaMatriz, "Metalúrgica Serra do Cedro Ltda.", "Serra do Cedro",
             cnpjWithCheckDigits("345678120001"), true, "062.307.904/0081", "1500", "30180-100",
             "Belo Horizonte", "MG", "31210987654", "2062", "2539001", 0,
             "contabilidade@serradocedro.com.br"},
            {kEmpresaFilialCentro, "Metalúrgica Serra do Cedro Ltda. - Filial Contagem",
             "Serra do Cedro Contagem", cnpjWithCheckDigits("345678120002"), false,
             "186.552.301/0172", "240", "32210-130", "Contagem", "MG", nullptr, "2062", "2539001",
             0, "contagem@serradocedro.com.br"},
            {kEmpresaFilialSul, "Metalúrgica Serra do Cedro Ltda. - Filial Campinas",
             "Serra do Cedro Campinas", cnpjWithCheckDigits("345678120003"), true,
             "244.618.790.113", "km 88", "13069-380", "Campinas", "SP", nullptr, "2062", "2539001",
             0, "campinas@serradocedro.com.br"},
            {kEmpresaConsolidada, "Cedro Distribuidora de Aços S.A.", "Cedro Aços",
             cnpjWithCheckDigits("456781230001"), true, "90.512.347-61", "3020", "81460-020",
             "Curitiba", "PR", "41300123456", "2054", "4672900", 1, "fiscal@cedroacos.com.br"},
            {kEmpresaColigada, "Fundição Vale do Jequitibá Ltda.", "Fundição Jequitibá",
             cnpjWithCheckDigits("567812340001"), true, "ISENTO", "77", "32669-720", "Betim", "MG",
             "31209876543", "2062", "2451200", 0, "adm@fundicaojequitiba.com.br"},
            {6, "Metalúrgica Serra do Cedro Ltda. - Filial Uberlândia (desativada)",
             "Serra do Cedro Uberlândia", cnpjWithCheckDigits("345678120004"), false,
             "702.118.455/0099", "4100", "38402-028", "Uberlândia", "MG", nullptr, "2062",
             "2539001", 0, nullptr},
        };
        // Read with at(), so a company in a city without an entry here stops the build with an
        // exception.
        const std::map<std::string, std::string> ddd = {
            {"Belo Horizonte", "31"}, {"Contagem", "31"}, {"Betim", "31"},
            {"Campinas", "19"},       {"Curitiba", "41"}, {"Uberlândia", "34"}};
        // Some fields are cut from the CNPJ to differ without being typed in. For the head office,
        // whose CNPJ starts 345678120001, INSCRICAO_MUNICIPAL becomes "05678120-1" and the
        // telephone "(31) 3678-01" followed by the two check digits.
        for (const auto& e : list) {
            insertRow(
                c_, "EMPRESA",
                {{"CODIGO_EMPRESA", e.codigo},
                 {"RAZAO_SOCIAL", e.razao},
                 {"NOME_FANTASIA", e.fantasia},
                 {"TIPO_PESSOA", "J"},
                 {"CGC", e.punctuated ? maskCnpj(e.cnpj) : e.cnpj},
                 {"INSCRICAO_ESTADUAL", e.ie},
                 {"INSCRICAO_MUNICIPAL", "0" + e.cnpj.substr(2, 7) + "-1"},
                 {"ENDERECO",
                  c_.scalar("SELECT LOGRADOURO FROM CEP WHERE CEP = :C", {{"C", e.cep}})},
                 {"NUMERO", e.numero},
                 {"COMPLEMENTO", e.codigo == kEmpresaMatriz ? Value("Galpão 3") : Value()},
                 {"BAIRRO", c_.scalar("SELECT BAIRRO FROM CEP WHERE CEP = :C", {{"C", e.cep}})},
                 {"CEP", e.cep},
                 {"CIDADE", e.cidade},
                 {"UF", e.uf},
                 {"ID_PAIS", brasil},
                 {"TELEFONE", "(" + ddd.at(e.cidade) + ") 3" + e.cnpj.substr(3, 3) + "-" +
                                  e.cnpj.substr(10, 4)},
                 {"E_MAIL", orNull(e.email)},
                 {"NATUREZA_ESTABELECIMENTO", e.natureza},
                 {"CNAE", e.cnae},
                 {"NUMERO_REGISTRO", orNull(e.nire)},
                 {"DATA_REGISTRO", e.nire ? Value(Date(2009, 6, 15)) : Value()},
                 {"EMPRESA_GRANDE_PORTE", e.grandePorte},
                 {"FORMA_ESCRITURACAO_SPED", "G"}});
        }
        // Two active branches, an affiliate link and a branch closed years ago.
        struct Branch {
            int64_t id, empresa, filial, codigo, ativo, coligada;
        };
        // The ids 1 to 4 are fixed because other steps rely on them: journal() posts to branches 1
        // and 2 by these numbers, and added branches go on from 5. The affiliate and the closed
        // branch get no postings there.
        const Branch branches[] = {
            {1, kEmpresaMatriz, kEmpresaFilialCentro, 1, 1, 0},
            {2, kEmpresaMatriz, kEmpresaFilialSul, 2, 1, 0},
            {3, kEmpresaMatriz, kEmpresaColigada, 3, 1, 1},
            {4, kEmpresaMatriz, 6, 4, 0, 0},
        };
        for (const auto& b : branches)
            insertRow(c_, "FILIAL",
                      {{"ID_FILIAL", b.id},
                       {"CODIGO_EMPRESA", b.empresa},
                       {"CODIGO_EMPRESA_FILIAL", b.filial},
                       {"CODIGO_FILIAL", b.codigo},
                       {"ATIVO", b.ativo},
                       {"COLIGADA", b.coligada}});
        // Larger books: more branches, each a company of its own in Contagem.
        for (int k = 3; k <= o_.branches; ++k) {
            // The offsets continue the fixed rows: k = 3 gives branch id 5, company 7 and
            // establishment 0005, after four branches, six companies and the number 0004.
            // journal() repeats the k + 2 and users() counts the same companies, so these formulas
            // must change together.
            int64_t id = k + 2, empresa = k + 4;
            std::string cnpj = cnpjWithCheckDigits("34567812" + fourDigits(k + 2));
            insertRow(
                c_, "EMPRESA",
                {{"CODIGO_EMPRESA", empresa},
                 {"RAZAO_SOCIAL", "Metalúrgica Serra do Cedro Ltda. - Filial " + std::to_string(k)},
                 {"NOME_FANTASIA", "Serra do Cedro " + std::to_string(k)},
                 {"TIPO_PESSOA", "J"},
                 {"CGC", maskCnpj(cnpj)},
                 {"INSCRICAO_ESTADUAL", "186.552.301/0" + std::to_string(200 + k)},
                 {"ENDERECO", "Rua dos Ferroviários"},
                 {"NUMERO", std::to_string(100 + k)},
                 {"BAIRRO", "Cidade Industrial"},
                 {"CEP", "32210-130"},
                 {"CIDADE", "Contagem"},
                 {"UF", "MG"},
                 {"ID_PAIS", brasil},
                 {"NATUREZA_ESTABELECIMENTO", "2062"},
                 {"CNAE", "2539001"},
                 {"EMPRESA_GRANDE_PORTE", 0},
                 {"FORMA_ESCRITURACAO_SPED", "G"}});
            insertRow(c_, "FILIAL",
                      {{"ID_FILIAL", id},
                       {"CODIGO_EMPRESA", kEmpresaMatriz},
                       {"CODIGO_EMPRESA_FILIAL", empresa},
                       {"CODIGO_FILIAL", id},
                       {"ATIVO", 1},
                       {"COLIGADA", 0}});
        }
    }

    void users() {
        insertRow(c_, "USUARIO",
                  {{"USUARIO", kUsuarioDemo},
                   {"NOME", kContadorNome},
                   {"ATIVO", 1},
                   {"NO_INSERT", 0},
                   {"NO_UPDATE", 0},
                   {"NO_DELETE", 0}});
        // A read-only user who sees the head company only.
        insertRow(c_, "USUARIO",
                  {{"USUARIO", "CONSULTA"},
                   {"NOME", "Auditoria interna (consulta)"},
                   {"ATIVO", 1},
                   {"NO_INSERT", 1},
                   {"NO_UPDATE", 1},
                   {"NO_DELETE", 1}});
        // Six fixed companies plus the added ones: with 5 branches the loop ends at 9, the company
        // made for k = 5.
        for (int64_t e = 1; e <= 6 + (o_.branches > 2 ? o_.branches - 2 : 0); ++e)
            insertRow(c_, "USUARIO_EMPRESA", {{"USUARIO", kUsuarioDemo}, {"CODIGO_EMPRESA", e}});
        insertRow(c_, "USUARIO_EMPRESA",
                  {{"USUARIO", "CONSULTA"}, {"CODIGO_EMPRESA", kEmpresaMatriz}});
    }

    // ---- chart of accounts
    void referentialChart() {
        // COALESCE makes the numbering start at 1 on an empty table; otherwise it goes on after
        // the highest id present.
        int64_t next = c_.scalar(
                             "SELECT COALESCE(MAX(ID_PLANO_CONTAS_REFERENCIAL), 0) FROM "
                             "PLANO_CONTAS_REFERENCIAL")
                           .asInt() +
                       1;
        // Returns the id to map accounts to, either of a row already present or of the one it
        // inserts. It captures next by reference, so ids are used up only by real inserts.
        auto add = [&](const std::string& codigo, const char* descricao, const Date& inicio,
                       const Value& fim) {
            // A deployment may already carry the official chart: reuse its rows.
            Value existing = c_.scalar(
                "SELECT MIN(ID_PLANO_CONTAS_REFERENCIAL) FROM PLANO_CONTAS_REFERENCIAL "
                "WHERE CODIGO = :C AND DATA_FIM_VALIDADE IS NULL",
                {{"C", codigo}});
            // Reuse is limited to requests without an end date. The withdrawn code carries one, so
            // it gets its own row even when an open-ended row with that code exists.
            if (!existing.isNull() && fim.isNull()) return existing.asInt();
            int64_t id = next++;
            insertRow(c_, "PLANO_CONTAS_REFERENCIAL",
                      {{"ID_PLANO_CONTAS_REFERENCIAL", id},
                       {"CODIGO", codigo},
                       {"DESCRICAO", descricao},
                       {"COD_INSTITUICAO_RESPONSAVEL", "10"},
                       {"TIPO", "A"},
                       {"NIVEL", levelOf(codigo)},
                       {"CODIGO_SUPERIOR", parentOf(codigo)},
                       {"CODIGO_PLANO", "1"},
                       {"DATA_INICIO_VALIDADE", inicio},
                       {"DATA_FIM_VALIDADE", fim}});
            return id;
        };
        // Keeps the id found or created under its code, which is how chart() later turns the
        // referencial of an account into a key.
        for (const auto& r : demoReferentialChart())
            referencial_[r.codigo] = add(r.codigo, r.descricao, Date(2014, 1, 1), Value());
        // A code withdrawn before the demo years, still mapped by the older years.
        referencialAntigo_ = add("1.01.01.04.00", "Aplicações Financeiras (leiaute anterior)",
                                 Date(2014, 1, 1), Date(o_.firstYear - 1, 12, 31));
    }

    // One account of the chart; origin and type come from its model.
    void insertAccount(int64_t empresa, int64_t id, int64_t conta, const std::string& cls,
                       const std::string& descricao, const Value& parent, bool ativa,
                       const ChartAccount& model, const Value& refId) {
        // accountGroup puts 2.3 and what hangs below it in group 3, so "2.3.01" is stored as
        // equity although its first digit is 2. Groups up to 3 are flagged as balance sheet
        // accounts; the result accounts, group 4, are not.
        const int grupo = accountGroup(cls);
        insertRow(
            c_, "CONTA_CONTABIL",
            {{"CODIGO_CONTA_CONTABIL", id},
             {"CODIGO_EMPRESA", empresa},
             {"CONTA", conta},
             {"CLASSIFICACAO", cls},
             {"DESCRICAO", descricao},
             {"SEQUENCIAL_PAI", parent},
             {"GRUPO_CONTAS", grupo},
             {"ATIVA", ativa ? 1 : 0},
             {"DATA_CRIACAO", ativa ? Value(Date(2009, 7, 1)) : Value()},
             {"ORIGEM_ANALITICA",
              model.origemAnalitica ? Value(std::string(1, model.origemAnalitica)) : Value()},
             {"TIPO_CLASSIFICACAO",
              model.tipoClassificacao ? Value(std::string(1, model.tipoClassificacao)) : Value()},
             {"BALANCO_PATRIMONIAL", grupo <= 3 ? 1 : 0},
             {"ID_PLANO_CONTAS_REFERENCIAL", refId}});
    }

    // Runs once for each of the two companies that keep books, and writes the same chart under new
    // ids. Besides the rows it fills contas_, origem_ and variantes_ for the company, which
    // journal() and consolidation() read. Ids go on from the highest stored, so the second chart
    // does not collide with the first, while CONTA starts again at 1.
    void chart(int64_t empresa) {
        auto& contas = contas_[empresa];
        int64_t nextId =
            c_.scalar("SELECT COALESCE(MAX(CODIGO_CONTA_CONTABIL), 0) FROM CONTA_CONTABIL")
                .asInt() +
            1;
        int64_t nextMapping = c_.scalar(
                                    "SELECT COALESCE(MAX(ID_CONTA_CONTABIL_REFERENCIAL), 0) "
                                    "FROM CONTA_CONTABIL_REFERENCIAL")
                                  .asInt() +
                              1;
        const auto& chart = demoChart();
        int64_t conta = 0;
        for (const auto& a : chart) {
            std::string cls = a.classificacao;
            int64_t id = nextId++;
            // Recorded before the children are reached: their parent is looked up in this same map
            // with at().
            contas[cls] = id;
            std::string parent = parentOf(cls);
            Value refId;
            if (a.referencial) refId = referencial_.at(a.referencial);
            insertAccount(empresa, id, ++conta, cls, a.descricao,
                          parent.empty() ? Value() : Value(contas.at(parent)), a.ativa, a, refId);
            if (a.origemAnalitica) origem_[empresa][id] = a.origemAnalitica;
            // Accounts without a referential code are the ones with children; they are not mapped.
            if (!a.referencial) continue;
            // One account changes its mapping over time. With a first year of 2020 it gets a row
            // for 2014 to 2019 pointing to the withdrawn code and another from 2020 on pointing to
            // the current one. The ranges must not overlap, so that a year finds a single mapping.
            bool remapped = cls == conta::kAplicacao;
            if (remapped)  // mapped to the withdrawn code until the year before the demo
                insertRow(c_, "CONTA_CONTABIL_REFERENCIAL",
                          {{"ID_CONTA_CONTABIL_REFERENCIAL", nextMapping++},
                           {"CODIGO_CONTA_CONTABIL", id},
                           {"ID_PLANO_CONTAS_REFERENCIAL", referencialAntigo_},
                           {"ANO_INICIO", 2014},
                           {"ANO_FIM", o_.firstYear - 1}});
            insertRow(c_, "CONTA_CONTABIL_REFERENCIAL",
                      {{"ID_CONTA_CONTABIL_REFERENCIAL", nextMapping++},
                       {"CODIGO_CONTA_CONTABIL", id},
                       {"ID_PLANO_CONTAS_REFERENCIAL", refId},
                       {"ANO_INICIO", remapped ? o_.firstYear : 2014},
                       {"ANO_FIM", Value()}});
        }
        // Added accounts: like their model, mapped to its referential account.
        for (const ExtraAccount& x : extraAccounts(o_.accounts)) {
            const ChartAccount& a = *x.model;
            int64_t id = nextId++;
            contas[x.classificacao] = id;
            // Filed under the classification of the model, so the writer can find the accounts
            // that may stand in for it.
            variantes_[empresa][a.classificacao].push_back(x.classificacao);
            std::string parent = parentOf(x.classificacao);
            Value refId;
            if (a.referencial) refId = referencial_.at(a.referencial);
            insertAccount(empresa, id, ++conta, x.classificacao, x.descricao, contas.at(parent),
                          true, a, refId);
            if (a.origemAnalitica) origem_[empresa][id] = a.origemAnalitica;
            if (a.referencial)
                insertRow(c_, "CONTA_CONTABIL_REFERENCIAL",
                          {{"ID_CONTA_CONTABIL_REFERENCIAL", nextMapping++},
                           {"CODIGO_CONTA_CONTABIL", id},
                           {"ID_PLANO_CONTAS_REFERENCIAL", refId},
                           {"ANO_INICIO", 2014},
                           {"ANO_FIM", Value()}});
        }
        // The model joins its own list, so it remains one of the choices: 1.1.01.001.0001 may end
        // with the list 1.1.01.001.5001, 1.1.01.001.0001. Models without added accounts have no
        // list at all. This must follow the loop above, which creates the lists.
        for (auto& [model, list] : variantes_[empresa]) list.push_back(model);
    }

    void historiesAndCostObjects() {
        int64_t id = 0;
        for (const auto& h : demoHistories()) {
            // Maps the public code to the id just given: code 20 is the fourth history and gets id
            // 4. That id is even and the history unflagged, so its flag column is null, while code
            // 1 with id 1 gets 0.
            historicos_[h.codigo] = ++id;
            // Unflagged histories alternate between 0 and null: both mean "no".
            insertRow(c_, "HISTORICO",
                      {{"ID_HISTORICO", id},
                       {"CODIGO_EMPRESA", Value()},
                       {"CODIGO_HISTORICO", std::to_string(h.codigo)},
                       {"DESCRICAO", h.descricao},
                       {"ENVIA_NUM_LANC_ECD",
                        h.enviaNumeroLancamento ? Value(1) : (id % 2 ? Value(0) : Value())}});
        }
        for (const auto& o : demoCostObjects()) {
            // Collected for the journal writer, which receives the codes and does not read the
            // table for them here.
            objetosCusto_.push_back(o.codigo);
            insertRow(c_, "OBJETO_CUSTO",
                      {{"CODIGO_OBJETO_CUSTO", o.codigo},
                       {"DESCRICAO", o.descricao},
                       {"DATA_CRIACAO", DateTime(Date(2015, 1, 5), 8, 30, 0)},
                       {"ATIVO", 1}});
        }
    }

    // ---- journal
    void journal() {
        // One writer serves both companies and both years, so its balances and totals are asked
        // for once, after the last year.
        JournalWriter writer(c_, random_, historicos_, objetosCusto_, o_.bulkLoad);
        // The branch list and the weights run in parallel and must have the same length. The
        // nullopt entry is the head office, with 50 of 100 parts; 1 and 2 are the ids of the two
        // active branches, with 30 and 20.
        JournalCompany matriz{kEmpresaMatriz,
                              contas_[kEmpresaMatriz],
                              origem_[kEmpresaMatriz],
                              {std::nullopt, 1, 2},
                              {50, 30, 20},
                              variantes_[kEmpresaMatriz]};
        if (o_.branches > 2) {  // the head office keeps 30 %, the branches share the rest
            // k + 2 is the ID_FILIAL that companies() gave to the same k.
            for (int k = 3; k <= o_.branches; ++k) matriz.filiais.push_back(k + 2);
            // Weights are now in thousandths. With 5 branches there are six entries: 300 for the
            // head office and 700 / 5 = 140 for each branch, 1000 in all. Integer division may
            // lose a little, as 6 branches get 116 each and the sum is 996. The limit of 200
            // branches keeps the quotient at 3 or more, never 0.
            matriz.pesoFiliais.assign(matriz.filiais.size(), 700 / o_.branches);
            matriz.pesoFiliais[0] = 300;
        }
        JournalCompany consolidada{kEmpresaConsolidada,
                                   contas_[kEmpresaConsolidada],
                                   origem_[kEmpresaConsolidada],
                                   {std::nullopt},
                                   {100},
                                   variantes_[kEmpresaConsolidada]};
        // The head company carries most of the books; tiny runs stay in its first year.
        int64_t n = o_.items;
        // The four shares are head company first and second year, then the other company first and
        // second year. By default the first takes everything.
        int64_t q[4] = {n, 0, 0, 0};
        if (n >= 40 && !o_.closedYearOnly) {
            // A fifth goes to the other company and each part is halved, with the odd item left to
            // the second year. 100 items give 40, 40, 10 and 10; 41 give 16, 17, 4 and 4.
            // Subtracting instead of dividing twice keeps the sum equal to n.
            int64_t outra = n / 5, propria = n - outra;
            q[0] = propria / 2;
            q[1] = propria - q[0];
            q[2] = outra / 2;
            q[3] = outra - q[2];
        }
        writer.writeYear(matriz, y1_, q[0], true);
        writer.writeYear(matriz, y2_, q[1], false);
        writer.writeYear(consolidada, y1_, q[2], true);
        writer.writeYear(consolidada, y2_, q[3], false);
        // Called after the four writeYear calls, so that the balances can take in the postings of
        // both years.
        summary_.balanceRows = writer.writeBalances();
        summary_.entries = writer.entries();
        summary_.items = writer.items();
    }

    void fiscalYears() {
        // Both keys are counted from 1 here. The loops give four periods and five closings,
        // because the first year of the head company has a cancelled closing as well as a valid
        // one.
        int64_t config = 0, closing = 0;
        for (int64_t empresa : {kEmpresaMatriz, kEmpresaConsolidada}) {
            for (int year : {y1_, y2_}) {
                ++config;
                insertRow(c_, "CONFIGURACAO_EXERCICIO",
                          {{"ID_CONFIGURACAO_EXERCICIO", config},
                           {"CODIGO_EMPRESA", empresa},
                           {"DATA_INICIO", Date(year, 1, 1)},
                           {"DATA_FINAL", Date(year, 12, 31)},
                           {"CONTADOR_NOME", kContadorNome},
                           {"CONTADOR_CPF", maskCpf(kContadorCpf)},
                           {"CONTADOR_CRC", "087654"},
                           {"CONTADOR_UF", "MG"},
                           {"CONTADOR_ANO_CRC", "2008"},
                           {"CONTADOR_DATA_VALID_CRC", Date(y2_ + 1, 12, 31)},
                           {"DIRETOR_NOME", kDiretorNome},
                           {"DIRETOR_CPF", maskCpf(kDiretorCpf)}});
                // The cancelled closing is dated 10 January and undone on the 12th; the one that
                // stands follows on the 20th with a null cancellation date. A query for the
                // closing in force has to tell the two apart by that column.
                if (empresa == kEmpresaMatriz && year == y1_)  // a closing run and undone
                    insertRow(c_, "ENCERRAMENTO_EXERCICIO",
                              {{"ID_ENCERRAMENTO_EXERCICIO", ++closing},
                               {"ID_CONFIGURACAO_EXERCICIO", config},
                               {"DATA_BASE", Date(year, 12, 31)},
                               {"DATA_ENCERRAMENTO", Date(year + 1, 1, 10)},
                               {"DATA_CANCELAMENTO", Date(year + 1, 1, 12)}});
                insertRow(c_, "ENCERRAMENTO_EXERCICIO",
                          {{"ID_ENCERRAMENTO_EXERCICIO", ++closing},
                           {"ID_CONFIGURACAO_EXERCICIO", config},
                           {"DATA_BASE", Date(year, 12, 31)},
                           {"DATA_ENCERRAMENTO", Date(year + 1, 1, 20)},
                           {"DATA_CANCELAMENTO", Value()}});
            }
        }
    }

    // ---- the module's computations
    Value qualificacao(int codigo) {
        // The computation stores the qualification twice, as the code and as the id found here.
        // The table is not filled by this class, so its rows must already exist.
        return c_.scalar(
            "SELECT ID_ECF_COD_QUALIFICACAO FROM ECF_COD_QUALIFICACAO WHERE CODIGO = :C",
            {{"C", codigo}});
    }

    // Inserts one computation of the head company for a full calendar year, with its partners, and
    // returns its id for the rows that hang from it. The closed flag sets the closing date and
    // user; consolidated sets only the indicator, and the caller must add the matching rows
    // through consolidation(). The key comes from the sequence, so advanceSequences() need not
    // handle this table.
    int64_t computation(int year, bool closed, bool consolidated) {
        int64_t id = c_.nextValue("SQ_APURACAO_CONTABIL");
        Row r = {{"ID_APURACAO_CONTABIL", id},
                 {"CODIGO_EMPRESA", kEmpresaMatriz},
                 {"DATA_INICIAL", Date(year, 1, 1)},
                 {"DATA_FINAL", Date(year, 12, 31)},
                 {"ECF_SIT_ESPECIAL", 0},
                 {"ECF_IND_SIT_INI_PER", 0},
                 {"ECF_RETIFICADORA", "N"},
                 {"ECF_ECD_TIPO", 0},
                 {"ECF_CONTADOR_NOME", kContadorNome},
                 {"ECF_CONTADOR_CNPJ_CPF", maskCpf(kContadorCpf)},
                 {"ECF_CONTADOR_COD_QUALIF", 900},
                 {"ECF_CONTADOR_CRC", kContadorCrc},
                 {"ECF_CONTADOR_EMAIL", "marta.albuquerque@contabilcedro.com.br"},
                 {"ECF_CONTADOR_FONE", "31988774411"},
                 {"ECF_CONTADOR_CRC_UF", "MG"},
                 {"ECF_CONTADOR_CRC_DATA", Date(y2_ + 1, 12, 31)},
                 {"ECF_CONTADOR_RESP_LEGAL", "N"},
                 {"ID_ECF_COD_QUALIFICACAO", qualificacao(900)},
                 {"ECF_PROCURADOR_NOME", kDiretorNome},
                 {"ECF_PROCURADOR_CNPJ_CPF", maskCpf(kDiretorCpf)},
                 {"ECF_PROCURADOR_COD_QUALIF", 205},
                 {"ECF_PROCURADOR_EMAIL", "diretoria@serradocedro.com.br"},
                 {"ECF_PROCURADOR_FONE", "31999125500"},
                 {"ECF_PROCURADOR_RESP_LEGAL", "S"},
                 {"ID_ECF_PROC_COD_QUALIFICACAO", qualificacao(205)},
                 {"ECF_ASSINANTE_COD_QUALIF", 205},
                 {"ECF_FORMA_TRIBUTACAO", 1},
                 {"ECF_FORMA_APURACAO", "A"},
                 {"ECF_COD_QUALIF_PJ", "01"},
                 {"ECF_FORMA_TRIB_PER", "E"},
                 {"ECF_MES_BAL_RED", "E"},
                 {"ECF_IND_ALIQ_CSLL", year >= 2015 ? "1" : "N"},  // 9%, or "no" before 2015
                 {"ECF_IND_AVAL_ESTOQ", 1},
                 {"ECF_IND_OP_EXT", "S"},
                 {"ECF_IND_REC_EXT", "S"},
                 {"ECF_IND_VEND_EXP", "N"},
                 {"ESCRITURACAO_CONSOLIDADA", consolidated ? 1 : 0},
                 {"ECD_FINALIDADE_ESCRITURACAO", "0"},
                 {"INDICADOR_MODALIDADE_ECD", 0},
                 {"INDICADOR_MUDANCA_PLANO_CONTAS", 0},
                 {"CODIGO_PLANO_REFERENCIAL", "1"},
                 {"USUARIO_CRIACAO", kUsuarioDemo},
                 {"DATA_CRIACAO", Date(year + 1, 3, 10)},
                 {"DATA_FECHAMENTO", closed ? Value(Date(year + 1, 7, 25)) : Value()},
                 {"USUARIO_FECHAMENTO", closed ? Value(kUsuarioDemo) : Value()}};
        // These indicators are written out as "N" instead of being left to a column default. They
        // are appended to the row, so a column already given a value above must not be named here
        // again.
        for (const char* flag : {"ECF_OPT_REFIS",       "ECF_OPT_PAES",       "ECF_OPT_EXT_RTT",
                                 "ECF_IND_ADM_FUN_CLU", "ECF_IND_PART_CONS",  "ECF_IND_OP_VINC",
                                 "ECF_IND_PJ_ENQUAD",   "ECF_IND_PART_EXT",   "ECF_IND_ATIV_RURAL",
                                 "ECF_IND_LUC_EXP",     "ECF_IND_RED_ISEN",   "ECF_IND_FIN",
                                 "ECF_IND_DOA_ELEIT",   "ECF_IND_PART_COLIG", "ECF_IND_ATIV_EXT",
                                 "ECF_IND_COM_EXP",     "ECF_IND_PGTO_EXT",   "ECF_IND_ECOM_TI",
                                 "ECF_IND_ROY_REC",     "ECF_IND_ROY_PAG",    "ECF_IND_REND_SERV",
                                 "ECF_IND_PGTO_REM",    "ECF_IND_INOV_TEC",   "ECF_IND_CAP_INF",
                                 "ECF_IND_PJ_HAB",      "ECF_IND_POLO_AM",    "ECF_IND_ZON_EXP",
                                 "ECF_IND_AREA_COM"})
            r.push_back({flag, "N"});
        // The names come from the schema's own lists, so an indicator added there is also filled
        // here.
        for (const auto* lista :
             {&schema::kIndicadoresProgramaAntigos, &schema::kIndicadoresProgramaNovos})
            for (const auto& flag : *lista) r.push_back({flag, "N"});
        // The computation goes in before its partners, which carry its id.
        insertRow(c_, "APURACAO_CONTABIL", r);
        partners(id, year);
        return id;
    }

    void partners(int64_t apuracao, int year) {
        Value brasil = c_.scalar("SELECT ID_PAIS FROM PAIS WHERE CODIGO_SISCOMEX = 105");
        struct Partner {
            const char* nome;
            // A reference, not a copy: it points to the strings at the top of the file, which live
            // as long as the program.
            const std::string& cpf;
            double perc;
            int64_t remuneracaoCents, lucrosCents;
        };
        // The two shares add up to 100 %, and the same percentage serves total and voting capital.
        // The director's pay varies with the last digit of the year: 2023 gives 18,000,000 + 3 x
        // 100,000 = 18,300,000 cents, or 183,000.00.
        const Partner list[] = {
            {kDiretorNome, kDiretorCpf, 60.0, 18'000'000 + year % 10 * 100'000, 45'000'000},
            {kSociaNome, kSociaCpf, 40.0, 0, 30'000'000}};
        for (const auto& p : list)
            insertRow(c_, "APURACAO_CONTABIL_SOCIOS",
                      {{"ID_APURACAO_CONTABIL_SOCIOS", c_.nextValue("SQ_APURACAO_CONTABIL_SOCIOS")},
                       {"ID_APURACAO_CONTABIL", apuracao},
                       {"DT_ALT_SOC", Date(2009, 6, 15)},
                       {"DT_FIM_SOC", Value()},
                       {"ID_PAIS", brasil},
                       {"IND_QUALIF", "PF"},
                       {"CPF_CNPJ", p.cpf},
                       {"NOM_EMP", p.nome},
                       {"QUALIF", "02"},
                       {"PERC_CAP_TOT", p.perc},
                       {"PERC_CAP_VOT", p.perc},
                       {"CPF_REP_LEG", Value()},
                       {"QUALIF_REP_LEG", Value()},
                       {"VL_REM_TRAB", money(p.remuneracaoCents)},
                       {"VL_LUC_DIV", money(p.lucrosCents)},
                       {"VL_JUR_CAP", money(0)},
                       {"VL_DEM_REND", money(0)},
                       {"VL_IR_RET", money(0)}});
    }

    // Adds what a consolidated computation needs: the participating company, the mapping between
    // the two charts and the amounts to eliminate. Both charts must have been built, since the ids
    // are taken from contas_.
    void consolidation(int64_t apuracao, int year) {
        insertRow(c_, "ECD_EMPRESA_CONSOLIDADA",
                  {{"ID_ECD_EMPRESA_CONSOLIDADA", c_.nextValue("SQ_ECD_EMPRESA_CONSOLIDADA")},
                   {"ID_APURACAO_CONTABIL", apuracao},
                   {"CODIGO_EMPRESA", kEmpresaConsolidada},
                   {"DATA_INICIAL", Date(year, 1, 1)},
                   {"DATA_FINAL", Date(year, 12, 31)},
                   {"PARTICIPACAO", 60.0},
                   {"PERCENTUAL_CONSOLIDACAO", 100.0}});
        // Every active analytic account mapped but two, left for the user to finish.
        const auto& own = contas_[kEmpresaMatriz];
        // Both companies were given the same chart, so one classification finds the pair of
        // accounts to join; at() would throw if the charts drifted apart.
        const auto& other = contas_[kEmpresaConsolidada];
        int skipped = 0;
        for (const auto& a : demoChart()) {
            // Having no referential code marks an account that has children, so this test leaves
            // just the active leaves.
            if (!a.ativa || !a.referencial) continue;
            std::string cls = a.classificacao;
            // Each of the two classifications occurs once in the chart, so both are passed over
            // and the counter ends at 2.
            if ((cls == conta::kServicos || cls == conta::kVendaExterna) && skipped < 2) {
                ++skipped;
                continue;
            }
            insertRow(c_, "ECD_CONTA_CONSOLIDADA",
                      {{"ID_ECD_CONTA_CONSOLIDADA", c_.nextValue("SQ_ECD_CONTA_CONSOLIDADA")},
                       {"ID_APURACAO_CONTABIL", apuracao},
                       {"CODIGO_CONTA_CONTABIL", own.at(cls)},
                       {"CODIGO_EMPRESA", kEmpresaConsolidada},
                       {"CONTA_CONSOLIDADA", other.at(cls)}});
        }
        // Sales between the two companies, eliminated on both sides.
        struct Elim {
            const char* conta;
            const char* contra;
            int64_t cents;
            const char* tipo;
        };
        // Amounts are in cents: 150,000.00 of sales against cost and 42,500.00 of receivables
        // against suppliers.
        const Elim list[] = {
            {conta::kVendaInterna, conta::kCpv, 15'000'000, "D"},
            {conta::kClientesRelacionadas, conta::kFornecedoresMp, 4'250'000, "C"}};
        // Account and counterpart are both taken from the head company's chart; the other company
        // appears as the participant only.
        for (const auto& e : list)
            insertRow(c_, "ECD_VALOR_ELIMINADO",
                      {{"ID_ECD_VALOR_ELIMINADO", c_.nextValue("SQ_ECD_VALOR_ELIMINADO")},
                       {"ID_APURACAO_CONTABIL", apuracao},
                       {"CODIGO_CONTA_CONTABIL", own.at(e.conta)},
                       {"EMPRESA_PARTICIPANTE", kEmpresaConsolidada},
                       {"CONTRA_PARTIDA", own.at(e.contra)},
                       {"VALOR", money(e.cents)},
                       {"TIPO", e.tipo}});
    }

    void computations() {
        namespace pac = routines::PkgApuracaoContabil;
        // The closed year has its annual LALUR, LACS and L210 books opened.
        int64_t closed = computation(y1_, true, false);
        pac::InserePeriodosLalur(c_, closed, 0, Date(y1_, 1, 1));
        pac::InserePeriodosLacs(c_, closed, 0, Date(y1_, 1, 1));
        pac::INSERE_PERIODOS_L210(c_, closed, 0, Date(y1_, 1, 1));
        // The open year is the consolidated one, so its indicator and the rows of consolidation()
        // are created together.
        int64_t open = computation(y2_, false, true);
        consolidation(open, y2_);
        // An invoice of the previous year booked late, reported with the open year.
        Value late = c_.scalar(
            "SELECT MIN(ID_LANCAMENTO_CONTABIL) FROM LANCAMENTO_CONTABIL "
            "WHERE CODIGO_EMPRESA = :E AND DATA >= :D AND ORIGEM <> 9",
            {{"E", kEmpresaMatriz}, {"D", Date(y2_, 1, 1)}});
        // MIN over no rows gives null, as when the second year received no entries, and then no
        // late entry is reported. Entries whose ORIGEM is null are not candidates either, because
        // in SQL the comparison with 9 is not true for them.
        if (!late.isNull())
            insertRow(
                c_, "LANCAMENTO_EXTEMPORANEO",
                {{"ID_LANCAMENTO_EXTEMPORANEO", c_.nextValue("SQ_LANCAMENTO_EXTEMPORANEO")},
                 {"ID_APURACAO_CONTABIL", open},
                 {"ID_LANCAMENTO_CONTABIL", late},
                 {"MOTIVO", "Nota fiscal de competência 12/" + std::to_string(y1_) +
                                " recebida após o encerramento do exercício.\n"
                                "Lançamento registrado em " +
                                std::to_string(y2_) + " e informado como \"extemporâneo\"."}});
    }

    // Sequences of the tables filled with keys of our own.
    void advanceSequences() {
        // Ties a sequence to the column it feeds. A table that gets keys counted by hand needs a
        // row here, or the next key drawn from its sequence may repeat one already stored. Tables
        // filled through nextValue() are not listed.
        struct Seq {
            const char *sequence, *table, *column;
        };
        const Seq list[] = {
            {"SQ_EMPRESA", "EMPRESA", "CODIGO_EMPRESA"},
            {"SQ_FILIAL", "FILIAL", "ID_FILIAL"},
            {"SQ_CIDADE", "CIDADE", "ID_CIDADE"},
            {"SQ_PLANO_CONTAS_REFERENCIAL", "PLANO_CONTAS_REFERENCIAL",
             "ID_PLANO_CONTAS_REFERENCIAL"},
            {"SQ_CONTA_CONTABIL", "CONTA_CONTABIL", "CODIGO_CONTA_CONTABIL"},
            {"SQ_CONTA_CONTABIL_REFERENCIAL", "CONTA_CONTABIL_REFERENCIAL",
             "ID_CONTA_CONTABIL_REFERENCIAL"},
            {"SQ_HISTORICO", "HISTORICO", "ID_HISTORICO"},
            {"SQ_OBJETO_CUSTO", "OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO"},
            {"SQ_LANCAMENTO_CONTABIL", "LANCAMENTO_CONTABIL", "ID_LANCAMENTO_CONTABIL"},
            {"SQ_ITEM_LANCAMENTO_CONTABIL", "ITEM_LANCAMENTO_CONTABIL", "ID_ITEM_LANCAMENTO"},
            {"SQ_CONFIGURACAO_EXERCICIO", "CONFIGURACAO_EXERCICIO", "ID_CONFIGURACAO_EXERCICIO"},
            {"SQ_ENCERRAMENTO_EXERCICIO", "ENCERRAMENTO_EXERCICIO", "ID_ENCERRAMENTO_EXERCICIO"},
        };
        for (const auto& s : list) {
            bool known = false;
            // A sequence the schema does not declare is skipped, so the list may name more than
            // the schema has.
            for (const auto& q : schema::sequences()) known = known || q.name == s.sequence;
            if (!known) continue;
            int64_t last =
                c_.scalar(std::string("SELECT COALESCE(MAX(") + s.column + "), 0) FROM " + s.table)
                    .asInt();
            // An empty table gives 0 and leaves its sequence untouched.
            if (last > 0) advanceSequence(c_, s.sequence, last);
        }
    }

    Connection& c_;
    const DemoOptions& o_;
    DemoRandom random_;
    // The first and second demo year. run() sets them before any step, and the second is the first
    // plus one.
    int y1_ = 0, y2_ = 0;
    DemoSummary summary_;
    // Referential code to its id, for the codes in force; the withdrawn one is kept apart below,
    // as it serves a single account.
    std::map<std::string, int64_t> referencial_;
    int64_t referencialAntigo_ = 0;
    // Company, then classification, to account id. It holds the added accounts as well as those of
    // the demo chart.
    std::map<int64_t, std::map<std::string, int64_t>> contas_;
    // Company, then account id, to the origin letter 'B', 'C' or 'F'. Accounts without a letter
    // are absent, so a lookup must allow for that.
    std::map<int64_t, std::map<int64_t, char>> origem_;
    // Company, then the classification of a model, to the classifications that may be posted to in
    // its place. It has no lists when no accounts were added.
    std::map<int64_t, std::map<std::string, std::vector<std::string>>> variantes_;
    std::map<int64_t, int64_t> historicos_;
    std::vector<int64_t> objetosCusto_;
};

}  // namespace

// Checks the options before touching the database, then builds everything or nothing. The caller
// gets the counts gathered by the journal step.
DemoSummary buildDemo(Connection& connection, const DemoOptions& options) {
    // An entry needs a debit and a credit, so one item alone cannot form one; 0 asks for a demo
    // without items.
    if (options.items < 0 || options.items == 1)
        throw UsageError("O número de itens de lançamento deve ser 0 ou pelo menos 2");
    // The two active branches are created in any case, hence the minimum of 2.
    if (options.branches < 2 || options.branches > 200)
        throw UsageError("O número de filiais deve ir de 2 a 200");
    auto build = [&] {
        DemoSummary summary = DemoBuilder(connection, options).run();
        // Both additions come after run(), when the companies and computations are in place, and
        // use the same connection and so the same transaction.
        addDemoEcfData(connection, options);
        addDemoLalurData(connection, options);
        return summary;
    };
    // Opened before the first insert. commit() is reached only when the builder and both additions
    // have returned, so an exception from any of them leaves without committing.
    TransactionScope transaction(connection);
    DemoSummary summary = build();
    transaction.commit();
    return summary;
}

}  // namespace hostdb::demo
