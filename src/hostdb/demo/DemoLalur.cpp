// The LALUR and LACS books of the demo's closed computation: Part B accounts
// of both taxes (one without a standard code, which the windows and the file
// leave out), and for the year and two months the lines of the four kinds a
// line can be: Part B entries only, accounts only, both, neither.
#include <map>
#include <string>
#include <vector>

#include "hostdb/demo/DemoChart.h"
#include "hostdb/demo/DemoSql.h"
#include "hostdb/demo/DemoTaxBooks.h"
#include "hostdb/routines/LalurLacs.h"

namespace hostdb::demo {
namespace {

struct StandardCode {
    const char* codigo;
    const char* descricao;
    const char* tributo;
};

struct PartBAccount {
    const char* codigo;
    const char* descricao;
    int standard;  // index into the standard codes, -1 for none
    const char* tributo;
    int criacaoMes;  // month of the creation date, 0 for 31/12 of the year before
    int limiteAnos;  // years after the computation's year, 0 for no limit
    int64_t saldoCents;
    const char* tipo;
};

// Codes of our own making: the host ships the table empty.
const StandardCode kStandardCodes[] = {
    {"10.001", "Prejuízo fiscal de períodos de apuração anteriores", "I"},
    {"10.002", "Base de cálculo negativa da CSLL de períodos de apuração anteriores", "C"},
    {"20.001", "Provisões temporariamente indedutíveis", "A"},
};

const PartBAccount kPartB[] = {
    {"PF-2019", "PREJUÍZO FISCAL DO ANO-CALENDÁRIO DE 2019", 0, "I", 0, 0, 8'500'000, "D"},
    {"PROV-TRAB", "PROVISÃO PARA CONTINGÊNCIAS TRABALHISTAS", 2, "I", 3, 5, 0, "D"},
    {"BCN-2019", "BASE DE CÁLCULO NEGATIVA DA CSLL DE 2019", 1, "C", 0, 0, 8'500'000, "D"},
    {"PROV-TRAB-CS", "PROVISÃO PARA CONTINGÊNCIAS TRABALHISTAS - CSLL", 2, "C", 3, 5, 0, "D"},
    // Typed by the user but never given its standard code.
    {"AJ-PENDENTE", "AJUSTE AINDA SEM CÓDIGO PADRÃO", -1, "I", 6, 0, 0, "C"},
};

// Names of one book's tables and sequences; fixed texts, never input.
struct Book {
    std::string tax;         // LALUR or LACS
    std::string parteBLink;  // column of a Part B entry naming its account
    const char* prejuizo;    // Part B account of the losses of earlier years
    const char* provisao;    // Part B account of the provision
};

class LalurBuilder {
  public:
    LalurBuilder(Connection& c, const DemoOptions& o) : c_(c), year_(o.firstYear) {}

    void run() {
        Value id = c_.scalar(
            "SELECT MIN(ID_APURACAO_CONTABIL) FROM APURACAO_CONTABIL"
            " WHERE CODIGO_EMPRESA = :E AND DATA_INICIAL = :D AND DATA_FECHAMENTO IS NOT NULL",
            {{"E", kEmpresaMatriz}, {"D", Date(year_, 1, 1)}});
        if (id.isNull()) return;
        computation_ = id.asInt();
        partB();
        const Book books[] = {
            {"LALUR", "ID_APURACAO_LALUR_C_PARTEB", "PF-2019", "PROV-TRAB"},
            {"LACS", "ID_APURACAO_LACS_CONTAS_PARTEB", "BCN-2019", "PROV-TRAB-CS"}};
        // The year (its rows exist already) and the months A03 and A06, which
        // hold only the lines given here.
        for (const Book& b : books) {
            lines(b, Date(year_, 1, 1), Date(year_, 12, 31), 12);
            lines(b, Date(year_, 1, 1), Date(year_, 3, 31), 3);
            lines(b, Date(year_, 1, 1), Date(year_, 6, 30), 6);
        }
        // The year's automatic lines, as "Atualiza Totais" leaves them.
        namespace ll = routines::LalurLacs;
        ll::AtualizaTotalizadoresLaLur(c_, kEmpresaMatriz, Date(year_, 1, 1), Date(year_, 12, 31),
                                       computation_);
        ll::AtualizaTotalizadoresLacs(c_, kEmpresaMatriz, Date(year_, 1, 1), Date(year_, 12, 31),
                                      computation_);
    }

  private:
    void partB() {
        std::vector<int64_t> standard;
        for (const auto& s : kStandardCodes) {
            int64_t id = c_.nextValue("SQ_APURACAO_LALUR_TABELA_RFB");
            insertRow(c_, "APURACAO_LALUR_TABELA_RFB",
                      {{"ID_APURACAO_LALUR_TABELA_RFB", id},
                       {"CODIGO_TABELA_RFB", s.codigo},
                       {"DESCRICAO", s.descricao},
                       {"TRIBUTO", s.tributo},
                       {"DATA_INICIO_VIGENCIA", Date(2014, 1, 1)},
                       {"DATA_FIM_VIGENCIA", Value()}});
            standard.push_back(id);
        }
        for (const auto& a : kPartB) {
            // The accounts share their sequence with the accounts of the lines.
            int64_t id = c_.nextValue("SQ_APURACAO_LALUR_CONTAS");
            insertRow(c_, "APURACAO_LALUR_CONTAS_PARTEB",
                      {{"ID_LALUR_CONTAS_PARTEB", id},
                       {"ID_APURACAO_CONTABIL", computation_},
                       {"CODIGO_CONTA", a.codigo},
                       {"DESCRICAO", a.descricao},
                       {"DATA_CRIACAO",
                        a.criacaoMes ? Date(year_, a.criacaoMes, 1) : Date(year_ - 1, 12, 31)},
                       {"ID_APURACAO_LALUR_TABELA_RFB",
                        a.standard >= 0 ? Value(standard[a.standard]) : Value()},
                       {"DATA_LIMITE",
                        a.limiteAnos ? Value(Date(year_ + a.limiteAnos, 12, 31)) : Value()},
                       {"SALDO_INICIAL", money(a.saldoCents)},
                       {"TIPO", a.tipo},
                       {"CNPJ", Value()},
                       {"TIPO_TRIBUTO", a.tributo}});
            partB_[a.codigo] = id;
        }
    }

    int64_t account(const char* classificacao) {
        return c_
            .scalar(
                "SELECT CODIGO_CONTA_CONTABIL FROM CONTA_CONTABIL"
                " WHERE CODIGO_EMPRESA = :E AND CLASSIFICACAO = :C",
                {{"E", kEmpresaMatriz}, {"C", classificacao}})
            .asInt();
    }

    // The row of a line in a period, made when the period has none.
    int64_t lineRow(const Book& b, const char* code, const Date& ini, const Date& fin) {
        const std::string table = "APURACAO_" + b.tax;
        const std::string type = "TIPO_LANCAMENTO_" + b.tax;
        int64_t typeId =
            c_.scalar("SELECT ID_" + type + " FROM " + type + " WHERE CODIGO_LANCAMENTO = :C",
                      {{"C", code}})
                .asInt();
        Value row = c_.scalar("SELECT ID_" + table + " FROM " + table +
                                  " WHERE ID_APURACAO_CONTABIL = :A AND DATA_INICIAL = :I"
                                  " AND DATA_FINAL = :F AND ID_" +
                                  type + " = :T",
                              {{"A", computation_}, {"I", ini}, {"F", fin}, {"T", typeId}});
        if (!row.isNull()) return row.asInt();
        int64_t id = c_.nextValue("SQ_" + table);
        insertRow(c_, table,
                  {{"ID_" + table, id},
                   {"ID_APURACAO_CONTABIL", computation_},
                   {"DATA_INICIAL", ini},
                   {"DATA_FINAL", fin},
                   {"ID_" + type, typeId},
                   {"VALOR", money(0)}});
        return id;
    }

    void setLine(const Book& b, int64_t row, int64_t cents, const char* historico) {
        const std::string table = "APURACAO_" + b.tax;
        c_.execute(
            "UPDATE " + table + " SET VALOR = :V, HISTORICO = :H WHERE ID_" + table + " = :ID",
            {{"V", money(cents)}, {"H", historico}, {"ID", row}});
    }

    // A line with a breakdown valued as its window values it.
    void valueLine(const Book& b, int64_t row, const char* historico) {
        setLine(b, row, 0, historico);
        if (b.tax == "LALUR")
            routines::LalurLacs::AtualizaValorM300(c_, row);
        else
            routines::LalurLacs::AtualizaValorM350(c_, row);
    }

    // A Part B entry of a line; its signed amount (debit +).
    int64_t parteBEntry(const Book& b, int64_t row, const char* conta, int64_t cents,
                        const char* tipo) {
        const std::string table = "APURACAO_" + b.tax + "_LANC_PARTEB";
        insertRow(c_, table,
                  {{"ID_" + table, c_.nextValue("SQ_" + table)},
                   {"ID_APURACAO_" + b.tax, row},
                   {b.parteBLink, partB_.at(conta)},
                   {"VALOR", money(cents)},
                   {"TIPO", tipo}});
        return std::string(tipo) == "C" ? -cents : cents;
    }

    // An account of a line with the period's movement and every entry behind
    // it, as the line window adds one.
    void accountEntry(const Book& b, int64_t row, const char* classificacao, const Date& ini,
                      const Date& fin) {
        namespace ll = routines::LalurLacs;
        const std::string table = "APURACAO_" + b.tax + "_CONTAS";
        int64_t conta = account(classificacao);
        ll::Movimento m =
            ll::ValorMovimentadoPorContaContabilPeriodo(c_, kEmpresaMatriz, conta, ini, fin);
        int64_t id = c_.nextValue("SQ_" + table);
        insertRow(c_, table,
                  {{"ID_" + table, id},
                   {"ID_APURACAO_" + b.tax, row},
                   {"CODIGO_CONTA_CONTABIL", conta},
                   {"VALOR", m.valor},
                   {"TIPO", m.sigla}});
        if (b.tax == "LALUR")
            ll::InsereLancamentosM312(c_, kEmpresaMatriz, conta, ini, fin, id);
        else
            ll::InsereLancamentosM362(c_, kEmpresaMatriz, conta, ini, fin, id);
    }

    // The four kinds of line in one period; `months` scales the typed values.
    // A line with a breakdown is valued from it, as its window does.
    void lines(const Book& b, const Date& ini, const Date& fin, int months) {
        auto scaled = [&](int64_t cents) { return cents * months / 12; };
        // Accounts only: non-deductible parts of two expenses.
        int64_t row = lineRow(b, "6", ini, fin);
        accountEntry(b, row, conta::kTarifas, ini, fin);
        accountEntry(b, row, conta::kComissoes, ini, fin);
        valueLine(b, row, "Parcela indedutível de tarifas e comissões");
        // Both: the depreciation booked as a provision, kept in Part B until it is deductible.
        row = lineRow(b, "7", ini, fin);
        accountEntry(b, row, conta::kDepreciacao, ini, fin);
        parteBEntry(b, row, b.provisao, scaled(1'200'000), "D");
        valueLine(b, row, "Provisão para contingências trabalhistas do período");
        // Neither: a value typed by the user.
        row = lineRow(b, "20", ini, fin);
        setLine(b, row, scaled(350'000), "Doação a entidade sem certificação");
        // Part B only: losses of earlier years used against this period's profit.
        row = lineRow(b, "173", ini, fin);
        parteBEntry(b, row, b.prejuizo, scaled(2'400'000), "C");
        valueLine(b, row, "Compensação limitada a 30% do lucro ajustado");
    }

    Connection& c_;
    int year_;
    int64_t computation_ = 0;
    std::map<std::string, int64_t> partB_;
};

}  // namespace

void addDemoLalurData(Connection& connection, const DemoOptions& options) {
    LalurBuilder(connection, options).run();
}

}  // namespace hostdb::demo
