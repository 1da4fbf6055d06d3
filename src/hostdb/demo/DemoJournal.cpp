/*
 * Generates a demo ledger: random but balanced entries for a year, the entry that closes its
 * result accounts, and daily totals per account and branch. writeYear picks a day, an entry and a
 * branch, and passes them to write, which inserts the rows and updates the running balances, the
 * daily totals and the year's result. Later entries read the running balances back to limit
 * payments, so the order of writing matters. writeBalances comes last, after every year, because
 * the daily totals exist only in memory until then.
 */
#include "hostdb/demo/DemoJournal.h"

#include <algorithm>

#include "hostdb/demo/DemoChart.h"

namespace hostdb::demo {

namespace {

bool isBusinessDay(const Date& d) {
    // Day 0 gives 11 % 7 = 4, a Thursday, and day 3 gives 14 % 7 = 0, a Sunday. Adding 11 instead
    // of 4 keeps the sum positive for days before 1970, where the C++ remainder can go down to -6.
    int64_t weekday = (d.toDays() % 7 + 11) % 7;  // 0 = Sunday; 1970-01-01 was a Thursday
    if (weekday == 0 || weekday == 6) return false;
    if (d.month() == 1 && d.day() == 1) return false;
    if (d.month() == 12 && d.day() == 25) return false;
    return true;
}

std::string twoDigits(int n) {
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string competencia(const Date& d) {
    return twoDigits(d.month()) + "/" + std::to_string(d.year());
}

// The day takes the low 20 bits, the branch the next 8 and the account the rest. A branch must
// therefore lie in 0..255 and a day in 0..1'048'575, or they would spill into the neighbouring
// field. Account 5, branch 2, day 20'000 gives 1'344'294'432. With the account on top, sorting the
// keys orders by account, then branch, then day. writeBalances unpacks the same layout, so change
// both together.
uint64_t balanceKey(int64_t conta, int64_t filial, int64_t day) {
    return (static_cast<uint64_t>(conta) << 28) | (static_cast<uint64_t>(filial) << 20) |
           static_cast<uint64_t>(day);
}

const std::vector<std::string> kClientes = {
    "Padaria Pão Dourado Ltda.",           "Construtora Ipê-Amarelo S.A.",
    "Oficina Mecânica D'Ávila & Filhos",   "Serralheria \"Ferro e Arte\" ME",
    "Comércio de Máquinas Araújo Neto",    "Agropecuária São Jerônimo Ltda.",
    "Indústria de Móveis Jacarandá Ltda.",
};

const std::vector<std::string> kFornecedores = {
    "Siderúrgica Vale do Aço Mineiro S.A.", "Transportadora Rápido Cerrado Ltda.",
    "Distribuidora de Parafusos União",     "Eletrotécnica Conceição & Cia.",
    "Tintas Arco-Íris Indústria Ltda.",
};

const std::vector<std::string> kDespesasDiversas = {
    conta::kEnergia, conta::kTelefone, conta::kAlugueis,
    conta::kFretes,  conta::kTarifas,  conta::kComissoes,
};

}  // namespace

// The connection and the random source are held by reference and must outlive the writer; the two
// lookup collections are copied.
JournalWriter::JournalWriter(Connection& connection, DemoRandom& random,
                             const std::map<int64_t, int64_t>& historicos,
                             const std::vector<int64_t>& objetosCusto, bool bulk)
    : connection_(connection),
      bulk_(bulk),
      random_(random),
      historicos_(historicos),
      objetosCusto_(objetosCusto) {
    // write fills its rows by position, so the column order in these two lists must match the
    // indexes e[0]..e[8] and r[0]..r[9] there.
    entryInsert_ = std::make_unique<Inserter>(
        connection, "LANCAMENTO_CONTABIL",
        std::vector<std::string>{"ID_LANCAMENTO_CONTABIL", "CODIGO_EMPRESA", "DATA", "ORIGEM",
                                 "DOCUMENTO", "COMPLEMENTO", "ID_HISTORICO", "SEQUENCIAL_DIA",
                                 "VALOR"},
        bulk);
    // ID_FILIAL, CODIGO_OBJETO_CUSTO, COMPLEMENTO and the two analytic columns may stay null;
    // write sets them only when it has a value.
    itemInsert_ = std::make_unique<Inserter>(
        connection, "ITEM_LANCAMENTO_CONTABIL",
        std::vector<std::string>{"ID_ITEM_LANCAMENTO", "ID_LANCAMENTO_CONTABIL",
                                 "CODIGO_CONTA_CONTABIL", "ID_FILIAL", "TIPO", "VALOR",
                                 "CODIGO_OBJETO_CUSTO", "COMPLEMENTO", "ORIGEM_ANALITICA",
                                 "CODIGO_ANALITICO"},
        bulk);
    // Keys continue after whatever the database already holds.
    nextEntryId_ =
        connection
            .scalar("SELECT COALESCE(MAX(ID_LANCAMENTO_CONTABIL), 0) FROM LANCAMENTO_CONTABIL")
            .asInt() +
        1;
    nextItemId_ = connection
                      .scalar(
                          "SELECT COALESCE(MAX(ID_ITEM_LANCAMENTO), 0) FROM "
                          "ITEM_LANCAMENTO_CONTABIL")
                      .asInt() +
                  1;
}

JournalWriter::~JournalWriter() = default;

std::string JournalWriter::cliente() {
    return random_.pick(kClientes);
}
std::string JournalWriter::fornecedor() {
    return random_.pick(kFornecedores);
}

JournalWriter::Entry JournalWriter::openingEntry() {
    Entry e;
    e.historico = 1;
    e.documento = "ABERTURA";
    e.complemento = "Implantação dos saldos iniciais conforme balanço de abertura";
    // Capital is whatever balances the entry: assets of 1'766'500'000 less the loan of 400'000'000
    // leave 1'366'500'000 cents. Changing an asset here needs no other edit.
    int64_t caixa = 1'500'000, banco1 = 180'000'000, banco2 = 95'000'000, estoque = 240'000'000,
            maquinas = 1'250'000'000, financiamento = 400'000'000;
    // These items also seed the running balances. The loan is credited nowhere else, so without
    // this entry available() finds nothing to repay and loan instalments turn into bank fees.
    e.items = {
        {conta::kCaixa, 'D', caixa},
        {conta::kBancoCooperativo, 'D', banco1},
        {conta::kBancoCerrado, 'D', banco2},
        {conta::kMateriaPrima, 'D', estoque},
        {conta::kMaquinas, 'D', maquinas},
        {conta::kFinanciamento, 'C', financiamento, false, "Contrato FINAME nº 40.2211-7"},
        {conta::kCapitalSocial, 'C', caixa + banco1 + banco2 + estoque + maquinas - financiamento,
         false, "Capital integralizado pelos sócios"},
    };
    return e;
}

// Builds exactly count items: count - 1 random expense debits and one bank credit for their sum. A
// count of 5 gives four debits and one credit. It needs at least 2, since a single item could not
// balance.
JournalWriter::Entry JournalWriter::splitEntry(int64_t count, const Date& day) {
    Entry e;
    e.origem = 3;
    e.historico = 50;
    e.documento = "Recibo nº " + std::to_string(++documentNumber_);
    e.complemento = "Pagamento de despesas diversas\nConforme relação de " + competencia(day);
    int64_t total = 0;
    for (int64_t i = 0; i + 1 < count; ++i) {
        int64_t cents = random_.between(5'000, 900'000);
        total += cents;
        e.items.push_back({random_.pick(kDespesasDiversas), 'D', cents, true});
    }
    e.items.push_back({conta::kBancoCooperativo, 'C', total});
    return e;
}

// Running balances are kept debit positive, so the sign is turned for accounts whose
// classification doesn't start with '1'. A supplier account credited with 300'000 stands at
// -300'000 and yields 300'000 available. An account not yet posted to yields 0, and one that
// stands on its opposite side yields a negative figure.
int64_t JournalWriter::available(int64_t company, const std::string& conta) const {
    auto it = running_.find({company, conta});
    int64_t balance = it == running_.end() ? 0 : it->second;
    return conta[0] == '1' ? balance : -balance;
}

// One draw from 1 to 100 chooses the kind of entry, and each branch's upper bound less the
// previous one is its percentage: sales on credit take 22, cash sales 5. Branches that settle or
// consume a balance go through upTo; a zero from it marks the entry as unusable, and the check at
// the end replaces it.
JournalWriter::Entry JournalWriter::randomEntry(int64_t company, int64_t maxItems,
                                                const Date& day) {
    Entry e;
    // Up to what the account holds; 0 when too little is left to be worth an entry.
    auto upTo = [&](const std::string& conta, int64_t wanted) {
        // With 7'500 left the result is 0, not 7'500; a negative balance ends up as 0 too. A wish
        // of 50'000 against 30'000 held gives 30'000.
        int64_t v = std::min(wanted, available(company, conta));
        return v < 10'000 ? 0 : v;
    };
    std::string doc = std::to_string(++documentNumber_);
    std::string comp = competencia(day);
    const char* banco = random_.percent(70) ? conta::kBancoCooperativo : conta::kBancoCerrado;
    int64_t kind = random_.between(1, 100);
    if (kind <= 22) {  // sale on credit with ICMS, sometimes with PIS and COFINS
        int64_t gross = random_.between(50'000, 8'000'000);
        // Integer division drops the fraction: 123'456 gives 22'222. The same figure is debited
        // and credited, so rounding cannot unbalance the entry.
        int64_t icms = gross * 18 / 100;
        std::string c = cliente();
        e.origem = 2;
        e.historico = 10;
        if (random_.percent(30)) {
            e.documento = "NF-e " + doc + " / pedido \"P-" + doc + "\"";
            e.complemento = "Venda conforme pedido \"P-" + doc + "\" – " + c;
        } else {
            e.documento = "NF-e " + doc;
            e.complemento = "Venda de peças usinadas – " + c;
        }
        e.items = {{conta::kClientes, 'D', gross, false, c},
                   {conta::kVendaInterna, 'C', gross},
                   {conta::kIcmsVendas, 'D', icms},
                   {conta::kIcmsRecolher, 'C', icms}};
        // The taxes raise the entry from four to eight items, the largest any branch builds, hence
        // the limit.
        if (maxItems >= 8 && random_.percent(40)) {
            // The rates are in ten-thousandths, 1.65% and 7.60%, to stay in integers: 123'456
            // gives 2'037 and 9'382.
            int64_t pis = gross * 165 / 10'000, cofins = gross * 760 / 10'000;
            e.items.push_back({conta::kPisFaturamento, 'D', pis});
            e.items.push_back({conta::kPisRecolher, 'C', pis});
            e.items.push_back({conta::kCofinsFaturamento, 'D', cofins});
            e.items.push_back({conta::kCofinsRecolher, 'C', cofins});
        }
    } else if (kind <= 27) {  // cash sale
        int64_t v = random_.between(5'000, 300'000);
        e.origem = 2;
        e.historico = 10;
        e.documento = "NFC-e " + doc;
        e.complemento = "Venda à vista no balcão";
        e.items = {{conta::kCaixa, 'D', v}, {conta::kVendaInterna, 'C', v}};
    } else if (kind <= 31) {  // services
        int64_t v = random_.between(20'000, 2'500'000);
        std::string c = cliente();
        e.origem = 2;
        e.historico = 11;
        e.documento = "NFS-e " + doc;
        e.complemento = "Serviço de usinagem sob encomenda – " + c;
        e.items = {{conta::kClientes, 'D', v, false, c}, {conta::kServicos, 'C', v}};
    } else if (kind <= 33) {  // export
        int64_t v = random_.between(1'000'000, 9'000'000);
        e.origem = 2;
        e.historico = 10;
        e.documento = "RE " + doc;
        e.complemento = "Exportação de flanges – contrato de câmbio nº " + doc;
        e.items = {{banco, 'D', v}, {conta::kVendaExterna, 'C', v}};
    } else if (kind <= 50) {  // customer pays
        int64_t v = upTo(conta::kClientes, random_.between(50'000, 6'000'000));
        std::string c = cliente();
        e.origem = 3;
        e.historico = 20;
        e.documento = "DUP " + doc + "/" + std::to_string(random_.between(1, 4));
        e.complemento = random_.percent(25)
                            ? "Recebimento parcial de " + c + "\nSaldo a receber em 30 dias"
                            : "Recebimento da duplicata " + doc + " de " + c;
        e.items = {{banco, 'D', v}, {conta::kClientes, 'C', v}};
    } else if (kind <= 60) {  // raw material bought on credit
        int64_t gross = random_.between(100'000, 5'000'000);
        // Stock is booked net of the tax and the supplier is owed the gross: 100'000 splits into
        // 88'000 of material and 12'000 recoverable. Taking stock as the difference keeps the sum
        // exact after rounding.
        int64_t icms = gross * 12 / 100;
        std::string f = fornecedor();
        e.origem = 4;
        e.historico = 30;
        e.documento = "NF-e " + doc;
        e.complemento = "Compra de aço carbono SAE 1020\nFornecedor: " + f;
        e.items = {{conta::kMateriaPrima, 'D', gross - icms},
                   {conta::kIcmsRecuperar, 'D', icms},
                   {conta::kFornecedoresMp, 'C', gross, false, f}};
    } else if (kind <= 70) {  // supplier paid
        int64_t v = upTo(conta::kFornecedoresMp, random_.between(100'000, 4'000'000));
        std::string f = fornecedor();
        e.origem = 3;
        e.historico = 31;
        e.documento = "BOLETO " + doc;
        e.complemento = "Pagamento a " + f;
        e.items = {{conta::kFornecedoresMp, 'D', v, false, f}, {banco, 'C', v}};
    } else if (kind <= 74 && maxItems >= 6) {  // payroll and charges
        int64_t sal = random_.between(3'000'000, 12'000'000);
        int64_t inss = sal * 20 / 100, fgts = sal * 8 / 100;
        e.origem = 5;
        e.historico = 40;
        e.documento = "FOLHA " + comp;
        e.complemento = "Folha de pagamento competência " + comp;
        e.items = {{conta::kSalarios, 'D', sal, true},      {conta::kSalariosPagar, 'C', sal},
                   {conta::kInssPatronal, 'D', inss, true}, {conta::kInssRecolher, 'C', inss},
                   {conta::kFgts, 'D', fgts, true},         {conta::kFgtsRecolher, 'C', fgts}};
    } else if (kind <= 77) {  // wages and charges paid
        const char* which = random_.pick(std::vector<const char*>{
            conta::kSalariosPagar, conta::kInssRecolher, conta::kFgtsRecolher, conta::kIcmsRecolher,
            conta::kPisRecolher, conta::kCofinsRecolher, conta::kFornecedoresServicos});
        // Payroll, sales and service purchases build up these payables. Early in the books the
        // chosen one may still be empty, and the entry then becomes a bank fee.
        int64_t v = upTo(which, random_.between(1'000'000, 9'000'000));
        e.origem = 3;
        e.historico = 60;
        e.documento = "GUIA " + comp;
        e.complemento = "Recolhimento/pagamento ref. " + comp;
        e.items = {{which, 'D', v}, {banco, 'C', v}};
    } else if (kind <= 84) {  // general expense paid from the bank
        int64_t v = random_.between(20'000, 2'000'000);
        const char* which = random_.pick(
            std::vector<const char*>{conta::kEnergia, conta::kAlugueis, conta::kTelefone});
        e.origem = 3;
        e.historico = 50;
        e.documento = "FAT " + doc;
        e.complemento = random_.percent(40)
                            ? "Pagamento ref. contrato \"Manutenção Preventiva\" – " + comp
                            : "Conta do mês " + comp + " – unidade fabril";
        e.items = {{which, 'D', v, true}, {banco, 'C', v}};
    } else if (kind <= 87) {  // bank fees
        int64_t v = random_.between(1'500, 60'000);
        e.origem = 3;
        e.historico = 51;
        e.documento = "EXTRATO " + comp;
        e.complemento = "Tarifa de manutenção de conta\nExtrato de " + comp;
        e.items = {{conta::kTarifas, 'D', v}, {banco, 'C', v}};
    } else if (kind <= 92) {  // cost of goods sold and production
        bool sold = random_.percent(50);
        // The limit comes from the account that is credited below, finished goods for a sale and
        // raw material for production. Production debits finished goods, which is what later sales
        // can draw on.
        int64_t v = upTo(sold ? conta::kProdutosAcabados : conta::kMateriaPrima,
                         random_.between(100'000, 4'000'000));
        e.origem = 6;
        e.historico = 10;
        e.documento = "OP " + doc;
        if (sold) {
            e.complemento = "Baixa de estoque – custo dos produtos vendidos";
            e.items = {{conta::kCpv, 'D', v, true}, {conta::kProdutosAcabados, 'C', v}};
        } else {
            e.complemento = "Requisição de matéria-prima para a ordem de produção " + doc;
            e.items = {{conta::kProdutosAcabados, 'D', v}, {conta::kMateriaPrima, 'C', v}};
        }
    } else if (kind <= 94) {  // depreciation
        int64_t v = random_.between(500'000, 1'500'000);
        e.origem = 7;
        e.historico = 70;
        e.documento = "DEPR " + comp;
        e.complemento = "Depreciação de máquinas – " + comp;
        e.items = {{conta::kDepreciacao, 'D', v, true}, {conta::kDepreciacaoAcumulada, 'C', v}};
    } else if (kind <= 96) {  // freight or commission owed to a service supplier
        int64_t v = random_.between(20'000, 800'000);
        std::string f = fornecedor();
        e.origem = 4;
        e.historico = 50;
        e.documento = "CT-e " + doc;
        e.complemento = "Frete sobre vendas – " + f;
        e.items = {{random_.percent(70) ? conta::kFretes : conta::kComissoes, 'D', v, true},
                   {conta::kFornecedoresServicos, 'C', v, false, f}};
    } else if (kind <= 98) {  // investment and its income
        int64_t v = random_.between(100'000, 5'000'000);
        e.origem = 3;
        e.historico = 80;
        e.documento = "APL " + doc;
        if (random_.percent(50)) {
            e.complemento = "Aplicação em CDB";
            e.items = {{conta::kAplicacao, 'D', v}, {banco, 'C', v}};
        } else {
            e.complemento = "Rendimento de aplicação financeira – " + comp;
            // Both sides use the same v / 20, so the truncated fraction is lost equally. As v is
            // at least 100'000, the income is at least 5'000 and doesn't trigger the zero check.
            e.items = {{conta::kAplicacao, 'D', v / 20}, {conta::kRendimentos, 'C', v / 20}};
        }
    } else {  // loan instalment with interest
        // Only the principal is limited by the loan balance; interest of 9% comes on top, so
        // 1'000'000 takes 1'090'000 from the bank. A principal of 0 makes all three items zero and
        // the entry is replaced.
        int64_t principal = upTo(conta::kFinanciamento, random_.between(500'000, 2'000'000));
        int64_t juros = principal * 9 / 100;
        e.origem = 3;
        e.historico = 51;
        e.documento = "PARC " + doc;
        e.complemento = "Parcela do financiamento FINAME – " + comp;
        e.items = {{conta::kFinanciamento, 'D', principal},
                   {conta::kJuros, 'D', juros},
                   {banco, 'C', principal + juros}};
    }
    bool nothingLeft =
        std::any_of(e.items.begin(), e.items.end(), [](const Item& it) { return it.cents == 0; });
    if (e.items.empty() ||
        nothingLeft) {  // nothing left to pay or write off: the bank's fee instead
        int64_t v = random_.between(1'500, 60'000);
        // Starting from a fresh Entry drops the items and texts of the failed one. The document
        // number it took is not given back, so numbers may have gaps.
        e = Entry();
        e.origem = 3;
        e.historico = 51;
        e.documento = "EXTRATO " + comp;
        e.complemento = "Tarifa de manutenção de conta\nExtrato de " + comp;
        e.items = {{conta::kTarifas, 'D', v}, {banco, 'C', v}};
    }
    return e;
}

// Stores one entry with its items and updates every total kept in memory. The entry must already
// balance, as only the debits are summed for VALOR and nothing compares them with the credits. A
// non-null result marks an ordinary entry; closing passes null. An unknown historico or
// classification makes at() throw.
void JournalWriter::write(const JournalCompany& company, const Date& day,
                          const std::optional<int64_t>& filial, const Entry& entry,
                          std::map<std::pair<int64_t, int64_t>, int64_t>* result) {
    int64_t total = 0;
    for (const auto& it : entry.items)
        if (it.tipo == 'D') total += it.cents;
    int64_t dayNumber = day.toDays();
    // A missing key starts at 0, so the first entry of a company's day gets 1. The count goes on
    // if the same day is written to again.
    int64_t seq = ++sequencialDia_[{company.codigoEmpresa, dayNumber}];
    int64_t entryId = nextEntryId_++;
    // Rows are filled in place: the same vectors serve every insert.
    std::vector<Value>& e = entryRow_;
    // Resetting all cells to null keeps the previous entry's texts from showing up in a row that
    // leaves them unset.
    e.assign(9, Value());
    e[0] = entryId;
    e[1] = company.codigoEmpresa;
    e[2] = day;
    e[3] = entry.origem;
    if (!entry.documento.empty()) e[4] = entry.documento;
    if (!entry.complemento.empty()) e[5] = entry.complemento;
    e[6] = historicos_.at(entry.historico);
    e[7] = seq;
    e[8] = money(total);
    entryInsert_->insert(e);
    ++entries_;
    // Branch 0 stands for the head office in the packed key and in result, while the row itself
    // keeps a null ID_FILIAL. A real branch must therefore not have the id 0.
    int64_t filialKey = filial ? *filial : 0;
    for (const auto& it : entry.items) {
        // Ordinary items go to the account or one of its added siblings;
        // closing items (no result map) settle exactly the accounts named.
        const std::string* cls = &it.conta;
        if (result && !company.variantes.empty())
            if (auto v = company.variantes.find(it.conta); v != company.variantes.end())
                cls = &random_.pick(v->second);
        int64_t conta = company.contas.at(*cls);
        std::vector<Value>& r = itemRow_;
        r.assign(10, Value());
        r[0] = nextItemId_++;
        r[1] = entryId;
        r[2] = conta;
        if (filial) r[3] = *filial;
        r[4] = std::string(1, it.tipo);
        r[5] = money(it.cents);
        if (it.custo && !objetosCusto_.empty()) r[6] = random_.pick(objetosCusto_);
        if (!it.complemento.empty()) r[7] = it.complemento;
        // Only accounts listed in origemAnalitica get the letter and a code from 1 to 40; the
        // lookup uses the account actually posted to, after any switch to a sibling.
        if (auto o = company.origemAnalitica.find(conta); o != company.origemAnalitica.end()) {
            r[8] = std::string(1, o->second);
            r[9] = std::to_string(random_.between(1, 40));
        }
        itemInsert_->insert(r);
        ++items_;
        // This uses the classification named in the entry, not the sibling chosen above, so
        // available() sees the whole group as one balance. The daily totals below use the real
        // account.
        running_[{company.codigoEmpresa, it.conta}] += it.tipo == 'D' ? it.cents : -it.cents;
        auto& totals = balances_[balanceKey(conta, filialKey, dayNumber)];
        (it.tipo == 'D' ? totals.debit : totals.credit) += it.cents;
        // Accounts starting with '4' gather their yearly balance here, debit positive, per real
        // account and branch. A credit of 100'000 is held as -100'000 and is later closed with a
        // debit.
        if (result && it.conta[0] == '4')
            (*result)[{conta, filialKey}] += it.tipo == 'D' ? it.cents : -it.cents;
    }
}

void JournalWriter::writeClosing(const JournalCompany& company, const Date& day,
                                 const std::map<std::pair<int64_t, int64_t>, int64_t>& result) {
    std::map<int64_t, std::string> classificacao;
    // The result holds account ids, but items name classifications, so the map is turned round.
    // Each id should appear under one classification only; otherwise the last one read wins.
    for (const auto& [c, id] : company.contas) classificacao[id] = c;
    // One closing entry per branch, so every branch's result accounts end at zero.
    std::map<int64_t, Entry> porFilial;
    for (const auto& [key, balance] : result) {
        if (balance == 0) continue;
        Entry& e = porFilial[key.second];
        // Each balance is closed from its opposite side: 300 in debit gets a credit of 300, and
        // 500 in credit gets a debit of 500.
        e.items.push_back({classificacao.at(key.first), balance > 0 ? 'C' : 'D',
                           balance > 0 ? balance : -balance});
    }
    for (auto& [filialKey, e] : porFilial) {
        int64_t net = 0;
        // With those two items net is 500 - 300 = 200, so retained earnings are credited with 200,
        // the profit, and the entry balances. A net of zero needs no such item.
        for (const auto& it : e.items) net += it.tipo == 'D' ? it.cents : -it.cents;
        if (net != 0)
            e.items.push_back(
                {conta::kLucrosAcumulados, net > 0 ? 'C' : 'D', net > 0 ? net : -net});
        e.origem = 9;
        e.historico = 99;
        e.documento = "ENC/" + std::to_string(day.year());
        e.complemento = "Encerramento do exercício de " + std::to_string(day.year()) +
                        " – transferência do resultado para \"Lucros ou Prejuízos Acumulados\"";
        std::optional<int64_t> filial;
        if (filialKey != 0) filial = filialKey;
        // The null result keeps write from spreading items over siblings, which would leave the
        // real accounts open, and from changing the map that these balances came from.
        write(company, day, filial, e, nullptr);
    }
}

// Closing items come on top of the requested count. The result map is new for each call, whereas
// running balances carry over, so write a company's years in ascending order.
void JournalWriter::writeYear(const JournalCompany& company, int year, int64_t items,
                              bool opening) {
    std::vector<Date> days;
    for (Date d(year, 1, 1); d.year() == year; d = d.addDays(1))
        if (isBusinessDay(d)) days.push_back(d);
    std::map<std::pair<int64_t, int64_t>, int64_t> result;
    int64_t done = 0;
    // The opening entry takes seven items, so it is left out when the year is too small to hold it
    // and some ordinary entries.
    if (opening && items >= 20) {
        Entry e = openingEntry();
        write(company, days.front(), std::nullopt, e, &result);
        done += static_cast<int64_t>(e.items.size());
    }
    int64_t weightTotal = 0;
    for (int w : company.pesoFiliais) weightTotal += w;
    while (done < items) {
        int64_t remaining = items - done;
        // Progress through the items is scaled to the list of days, so dates never go backwards:
        // with 250 days, item 500 of 1'000 falls on index 125. As done is below items, the index
        // stays inside the list.
        const Date& day =
            days[static_cast<size_t>(done * static_cast<int64_t>(days.size()) / items)];
        // Near the end the last entry takes exactly what is left, so the count is exact.
        Entry e = remaining <= 10 ? splitEntry(remaining, day)
                                  : randomEntry(company.codigoEmpresa, remaining - 2, day);
        int64_t pick = random_.between(1, weightTotal);
        // Walks down the weights until the draw fits: with 60 and 40, a draw of 75 exceeds 60,
        // becomes 15 and lands on the second branch. The weights need a positive sum, though not
        // 100, and filiais needs an entry for each weight.
        size_t branch = 0;
        while (pick > company.pesoFiliais[branch]) pick -= company.pesoFiliais[branch++];
        write(company, day, company.filiais[branch], e, &result);
        done += static_cast<int64_t>(e.items.size());
    }
    writeClosing(company, Date(year, 12, 31), result);
}

// Call this once, after the last writeYear: the totals are not cleared, so another call would
// insert the same rows again.
int64_t JournalWriter::writeBalances() {
    std::vector<uint64_t> keys;
    keys.reserve(balances_.size());
    for (const auto& [k, v] : balances_) keys.push_back(k);
    // The hash map has no useful order; sorting the packed keys makes the rows come out by
    // account, branch and day.
    std::sort(keys.begin(), keys.end());
    Inserter insert(connection_, "SALDO_CONTA",
                    {"CODIGO_CONTA_CONTABIL", "DATA", "ID_FILIAL", "TOTAL_DEBITO", "TOTAL_CREDITO"},
                    bulk_);
    for (uint64_t k : keys) {
        const Totals& t = balances_[k];
        // Reverses balanceKey: 1'344'294'432 gives back account 5, branch 2 and day 20'000.
        int64_t conta = static_cast<int64_t>(k >> 28);
        int64_t filial = static_cast<int64_t>((k >> 20) & 0xFF);
        int64_t day = static_cast<int64_t>(k & 0xFFFFF);
        std::vector<Value>& r = itemRow_;
        // The item row buffer is reused with five cells instead of ten, which is fine once no more
        // items are being written; write sets its size again anyway.
        r.assign(5, Value());
        r[0] = conta;
        r[1] = Date::fromDays(day);
        if (filial) r[2] = filial;
        r[3] = money(t.debit);
        r[4] = money(t.credit);
        insert.insert(r);
    }
    return static_cast<int64_t>(keys.size());
}

}  // namespace hostdb::demo
