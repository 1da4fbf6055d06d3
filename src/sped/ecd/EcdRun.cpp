#include "sped/ecd/EcdRun.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "hostdb/StoredFile.h"
#include "hostdb/routines/Formatacao.h"
#include "hostdb/routines/PkgContaContabil.h"
#include "hostdb/routines/SqlFunctions.h"
#include "sped/NumberFormat.h"
#include "sped/ecd/ItemHistories.h"
#include "util/Encoding.h"
#include "util/Rotinas.h"
#include "util/Sha1.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

namespace {

// Items of a selected branch (the head office is 0 in the list). The list is
// read as integers: PostgreSQL would otherwise turn every item's branch into
// a numeric to compare it (a quarter of the time of a balance read).
constexpr const char* kInBranchList =
    "COALESCE(I.ID_FILIAL, 0) IN (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = 3)";

std::string upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::string twoDigits(int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string leftPad(std::string s, size_t width, char fill) {
    if (s.size() < width) s.insert(0, width - s.size(), fill);
    return s;
}

// An identification code (CNPJ, CPF, IE, IM, NIRE) without its mask: letters
// and digits only, as the layout asks.
std::string identCode(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

Decimal amountOf(const Value& v) {
    return v.isNull() ? Decimal() : Decimal::fromDouble(v.asDouble());
}

std::map<std::string, Value> rowOf(const Query& q) {
    std::map<std::string, Value> r;
    for (int i = 0; i < q.fieldCount(); ++i) r[upper(q.fieldName(i))] = q.field(i);
    return r;
}

// Blanks (space, TAB, CR, LF) trimmed from both ends, without copying.
std::string_view trimmedView(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Removes the blanks around the text, in place.
void trimInPlace(std::string& s) {
    std::string_view t = trimmedView(s);
    if (t.size() == s.size()) return;
    const size_t from = t.empty() ? 0 : static_cast<size_t>(t.data() - s.data());
    s.erase(from + t.size());
    s.erase(0, from);
}

// Appends `s` without the characters of `drop` and with those of `blank` as
// blanks; the spans between them are copied whole.
void appendCleaned(std::string& out, std::string_view s, std::string_view drop,
                   std::string_view blank) {
    const std::string set = std::string(drop).append(blank);
    size_t start = 0;
    for (;;) {
        const size_t k = s.find_first_of(set, start);
        out.append(s.substr(start, k == std::string_view::npos ? k : k - start));
        if (k == std::string_view::npos) return;
        if (blank.find(s[k]) != std::string_view::npos) out += ' ';
        start = k + 1;
    }
}

// History text of an item whose history asks for the entry's own text, built
// in `out` (a buffer reused line after line).
void historyText(std::string& out, std::string_view histDesc, std::string_view documento,
                 std::string_view complLanc, std::string_view complItem) {
    out.clear();
    out.append(trimmedView(histDesc)).append(" ").append(trimmedView(documento)).append(" ");
    // The entry's text without "<" and ">", its line breaks and TABs as blanks.
    appendCleaned(out, trimmedView(complLanc), "<>", "\r\n\t");
    out.append(" - ").append(trimmedView(complItem));
    trimInPlace(out);
}

std::string historyText(std::string_view histDesc, std::string_view documento,
                        std::string_view complLanc, std::string_view complItem) {
    std::string out;
    historyText(out, histDesc, documento, complLanc, complItem);
    return out;
}

// DESCR_HIST: at most 100 characters, no line breaks, "<", ">" or TAB; built
// in `out`.
void descrHist(std::string& out, std::string_view base) {
    size_t i = 0, count = 0;  // the first 100 UTF-8 characters
    while (i < base.size() && count < 100) {
        unsigned char b = static_cast<unsigned char>(base[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ++count;
    }
    out.clear();
    appendCleaned(out, base.substr(0, std::min(i, base.size())), "<>\t", "\r\n");
    trimInPlace(out);
}

std::string descrHist(std::string_view base) {
    std::string out;
    descrHist(out, base);
    return out;
}

const Value& field(const std::map<std::string, Value>& row, const std::string& name) {
    static const Value null;
    auto it = row.find(name);
    return it == row.end() ? null : it->second;
}

}  // namespace

// ---------------------------------------------------------------- scratch lists

void ScratchLists::clear(int key) {
    util::LimpaClausulaIn(c_, key);
}
void ScratchLists::add(int key, int64_t number) {
    util::GravaClausulaIn(c_, key, Value(number));
}
void ScratchLists::add(int key, const std::string& text) {
    util::GravaClausulaIn(c_, key, Value(text));
}

// ---------------------------------------------------------------- run

EcdRun::EcdRun(hostdb::Connection& c, const EcdOptions& options, const EcdLayout& layout,
               ScratchLists& lists, const util::OutputFile& target, util::WorkFile& workFile,
               const EcdProgress& progress)
    : c_(c),
      o_(options),
      layout_(layout),
      lists_(lists),
      s_(*options.start),
      e_(*options.end),
      company_(options.company),
      target_(target),
      progress_(progress) {
    out_ = std::make_unique<SpedWriter>(workFile);
    // The journal's lines written so far on its own session count too, so the
    // figure grows steadily instead of jumping when the journal is taken in.
    if (progress) out_->onProgress([this](int64_t n) { progress_(n + journalLines_.load()); }, 200);
}

EcdRun::~EcdRun() {
    if (journal_.valid()) {
        stopJournal_ = true;
        journalSession_->interrupt();
        journal_.wait();
    }
    journalOut_.reset();
    journalFile_.reset();  // removes the journal's work file
}

SpedRecord& EcdRun::rec(std::string_view reg) {
    auto it = records_.find(reg);
    if (it == records_.end())
        it = records_.emplace(std::string(reg), SpedRecord(reg, layout_.fields(reg))).first;
    return it->second;
}

std::string EcdRun::text(const Row& row, const std::string& column) const {
    return field(row, column).asString();
}

void EcdRun::loadRows() {
    // The columns the run reads; the stored files of earlier runs stay in the database.
    std::string columns =
        "CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, ESCRITURACAO_CONSOLIDADA,"
        " ECD_FINALIDADE_ESCRITURACAO, ECD_NOME_ARQUIVO_RTF,"
        " CODIGO_MOTIVO_SUBSTITUICAO, ID_ECF_COD_QUALIFICACAO, ID_ECF_PROC_COD_QUALIFICACAO,"
        " ID_ECD_RESP_TERMO_COD_QUALIF";
    for (const char* p : {"ECF_CONTADOR_", "ECF_PROCURADOR_", "ECD_RESP_TERMO_"})
        for (const char* f :
             {"NOME", "CNPJ_CPF", "COD_QUALIF", "CRC", "EMAIL", "FONE", "CRC_UF", "CRC_DATA"})
            columns += std::string(", ") + p + f;
    columns += ", ECF_CONTADOR_RESP_LEGAL, ECF_PROCURADOR_RESP_LEGAL";
    Query a(c_, "SELECT " + columns + " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", o_.computationId).open();
    if (!a.eof()) apuracao_ = rowOf(a);
    Query e(c_, "SELECT * FROM EMPRESA WHERE CODIGO_EMPRESA = :E");
    e.bind("E", company_).open();
    if (!e.eof()) empresa_ = rowOf(e);
    form_ = trimmed(text(empresa_, "FORMA_ESCRITURACAO_SPED"));
    consolidated_ = text(apuracao_, "ESCRITURACAO_CONSOLIDADA") == "1";

    // 7. The exercise configuration of the period (its accountant feeds I012).
    Query cfg(c_,
              "SELECT CONTADOR_NOME FROM CONFIGURACAO_EXERCICIO WHERE CODIGO_EMPRESA = :E"
              " AND DATA_INICIO >= :S AND DATA_INICIO <= :F AND DATA_FINAL >= :S"
              " AND DATA_FINAL <= :F");
    cfg.bind("E", company_).bind("S", s_).bind("F", e_).open();
    if (!cfg.eof()) contadorNome_ = cfg.field(0).asString();

    chart_ = std::make_unique<Chart>(c_, company_);
    Query cc(c_,
             "SELECT DISTINCT CODIGO_EMPRESA FROM ECD_EMPRESA_CONSOLIDADA"
             " WHERE ID_APURACAO_CONTABIL = :ID AND CODIGO_EMPRESA <> :E");
    cc.bind("ID", o_.computationId).bind("E", company_);
    for (cc.open(); !cc.eof(); cc.next()) consolidatedCompanies_.push_back(cc.field(0).asInt());
    Query cp(c_,
             "SELECT DISTINCT CONTRA_PARTIDA FROM ECD_VALOR_ELIMINADO"
             " WHERE ID_APURACAO_CONTABIL = :ID AND CONTRA_PARTIDA IS NOT NULL");
    cp.bind("ID", o_.computationId);
    for (cp.open(); !cp.eof(); cp.next()) counterparts_.insert(cp.field(0).asInt());
    Query ea(c_,
             "SELECT DISTINCT CODIGO_CONTA_CONTABIL FROM ECD_VALOR_ELIMINADO"
             " WHERE ID_APURACAO_CONTABIL = :ID");
    ea.bind("ID", o_.computationId);
    for (ea.open(); !ea.eof(); ea.next()) eliminatedAccounts_.insert(ea.field(0).asInt());
    if (layout_.lateEntries) {
        Query la(c_,
                 "SELECT DISTINCT I.CODIGO_CONTA_CONTABIL FROM LANCAMENTO_EXTEMPORANEO X"
                 " JOIN ITEM_LANCAMENTO_CONTABIL I"
                 "  ON I.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
                 " WHERE X.ID_APURACAO_CONTABIL = :ID");
        la.bind("ID", o_.computationId);
        for (la.open(); !la.eof(); la.next()) lateAccounts_.insert(la.field(0).asInt());
        loadLateEntries();
    }
}

// ---------------------------------------------------------------- balances

std::vector<BalanceIndex::Period> EcdRun::months() const {
    std::vector<Date> starts;
    if (layout_.monthsFromStart) starts.push_back(s_);
    for (int m = layout_.monthsFromStart ? 2 : 1; m <= 12; ++m) {
        Date d(s_.year(), m, 1);
        if (d >= s_ && d <= e_ && (starts.empty() || d > starts.back())) starts.push_back(d);
    }
    std::vector<BalanceIndex::Period> list;
    for (const Date& ms : starts) {
        Date me = ms.lastDayOfMonth();
        if (e_ < me) me = e_;
        list.push_back({ms, me});
    }
    return list;
}

std::vector<Date> EcdRun::closingDates() {
    Query q(c_,
            "SELECT DISTINCT E.DATA_BASE FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F ORDER BY E.DATA_BASE");
    q.bind("E", company_).bind("S", s_).bind("F", e_);
    std::vector<Date> dates;
    for (q.open(); !q.eof(); q.next()) dates.push_back(q.field(0).asDate());
    return dates;
}

void EcdRun::loadLateEntries() {
    // The computation's late entries of the company dated before the period
    // are written at its end (IND_LCTO "X"): their amounts leave the opening
    // balances, which the previous book already closed without them, and join
    // the movement of the month the file dates them in.
    Query q(c_,
            "SELECT I.CODIGO_CONTA_CONTABIL, I.TIPO, UNIDADES_VALOR(I.VALOR),"
            " COALESCE(I.ID_FILIAL, 0) FROM LANCAMENTO_EXTEMPORANEO X"
            " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
            " JOIN ITEM_LANCAMENTO_CONTABIL I"
            "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
            " WHERE X.ID_APURACAO_CONTABIL = :ID AND L.CODIGO_EMPRESA = :E"
            " AND L.DATA > :D1980 AND L.DATA < :S AND " +
                std::string(kInBranchList));
    q.bind("ID", o_.computationId)
        .bind("E", company_)
        .bind("D1980", Date(1980, 1, 1))
        .bind("S", s_);
    for (q.open(); !q.eof(); q.next()) {
        AccountBalance& m = lateMoves_[q.field(0).asInt()];
        const Decimal v = Decimal::fromUnits(q.field(2).asInt());
        const bool debit = trimmed(q.field(1).asString()) == "D";
        (debit ? m.debits : m.credits) += v;
        (q.field(3).asInt() == 0 ? m.headOpening : m.branchOpening) += debit ? v : -v;
    }
    q.close();
    // One dated inside the period is an ordinary entry of the journal: said so.
    Query in(c_,
             "SELECT L.ID_LANCAMENTO_CONTABIL, L.DATA FROM LANCAMENTO_EXTEMPORANEO X"
             " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
             " WHERE X.ID_APURACAO_CONTABIL = :ID AND L.CODIGO_EMPRESA = :E AND L.DATA >= :S"
             " AND L.DATA < :F1 ORDER BY L.DATA, L.ID_LANCAMENTO_CONTABIL");
    in.bind("ID", o_.computationId).bind("E", company_).bind("S", s_).bind("F1", e_.addDays(1));
    for (in.open(); !in.eof(); in.next())
        notes_.push_back("O lançamento extemporâneo " + in.field(0).asString() + ", de " +
                         in.field(1).asDate().toDmy() +
                         ", tem data dentro do período e foi escrito como lançamento comum.");
}

void EcdRun::moveLateEntries(BalanceIndex& b, const Date& start, const Date& end) const {
    if (lateMoves_.empty() || start < s_) return;
    std::unordered_map<int64_t, AccountBalance> deltas;
    for (const auto& [id, m] : lateMoves_) {
        AccountBalance d;
        d.headOpening = -m.headOpening;
        d.branchOpening = -m.branchOpening;
        if (start <= e_ && end >= e_) {
            d.debits = m.debits;
            d.credits = m.credits;
        }
        deltas.emplace(id, d);
    }
    b.add(deltas);
}

void EcdRun::loadPieces() {
    if (piecesLoaded_) return;
    piecesLoaded_ = true;
    // The period cut wherever a record needs a balance from: month starts and
    // ends (I150) and closing days (I350); read in one pass, merged on demand.
    std::set<Date> cuts = {s_, e_.addDays(1)};
    for (const auto& m : months()) {
        cuts.insert(m.start);
        cuts.insert(m.end.addDays(1));
    }
    for (const Date& d : closingDates()) cuts.insert(d);
    cuts_.assign(cuts.begin(), cuts.end());
    std::vector<BalanceIndex::Period> periods;
    for (size_t i = 0; i + 1 < cuts_.size(); ++i)
        periods.push_back({cuts_[i], cuts_[i + 1].addDays(-1)});
    pieces_ = BalanceIndex::consecutive(c_, {company_}, periods, kBranchList);
    for (size_t i = 0; i < pieces_.size(); ++i)
        moveLateEntries(pieces_[i], periods[i].start, periods[i].end);
}

std::optional<size_t> EcdRun::cutAt(const Date& d) const {
    auto it = std::lower_bound(cuts_.begin(), cuts_.end(), d);
    if (it == cuts_.end() || *it != d) return std::nullopt;
    return static_cast<size_t>(it - cuts_.begin());
}

const BalanceIndex& EcdRun::span(const Date& start, const Date& end,
                                 std::unique_ptr<BalanceIndex>& own) {
    loadPieces();
    auto from = cutAt(start), to = cutAt(end.addDays(1));
    if (from && to && *from < *to)
        own = std::make_unique<BalanceIndex>(BalanceIndex::merged(pieces_, *from, *to));
    else {
        own = std::make_unique<BalanceIndex>(c_, std::vector<int64_t>{company_}, start, end,
                                             kBranchList);
        moveLateEntries(*own, start, end);
    }
    return *own;
}

const BalanceIndex& EcdRun::periodBalances() {
    if (!period_) span(s_, e_, period_);
    return *period_;
}

const BalanceIndex& EcdRun::yearBalances(const Date& start, const Date& end,
                                         std::unique_ptr<BalanceIndex>& own) {
    // A fiscal year that is the period itself (the usual case) is already loaded.
    if (start == s_ && end == e_) return periodBalances();
    return span(start, end, own);
}

const BalanceIndex& EcdRun::consolidatedBalances() {
    if (!consPeriod_)
        consPeriod_ =
            std::make_unique<BalanceIndex>(c_, consolidatedCompanies_, s_, e_, kConsolidatedList);
    return *consPeriod_;
}

void EcdRun::writeFile() {
    loadRows();
    block0();
    blockI();
    blockJ();
    if (indEscCons_ == "S" && layout_.writes("K001")) blockK();
    block9();
    out_->close();
}

std::string EcdRun::numOrd() const {
    try {
        return formatGeneral(Decimal::parse(trimmed(o_.order)));
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("'" + trimmed(o_.order) + "' não é um número válido");
    }
}

std::string EcdRun::natLivr() const {
    if (form_ == "G") return "LIVRO DIÁRIO";
    if (form_ == "R") return "LIVRO DIÁRIO COM ESCRITURAÇÃO RESUMIDA";
    if (form_ == "A") return "LIVRO DIÁRIO AUXILIAR AO DIÁRIO COM ESCRITURAÇÃO RESUMIDA";
    if (form_ == "B") return "LIVRO BALANCETES DIÁRIOS E BALANÇO";
    if (form_ == "Z") return "RAZÃO AUXILIAR";
    return "";
}

// ---------------------------------------------------------------- block 0

void EcdRun::block0() {
    // 0000 from the computation, its company and the company's city; a
    // postal code without a city row gives no line.
    Query q(c_,
            "SELECT A.DATA_INICIAL, A.DATA_FINAL, A.ECF_SIT_ESPECIAL, A.ECD_DATA_SIT_ESP,"
            " A.ECF_IND_SIT_INI_PER, A.ECD_FINALIDADE_ESCRITURACAO,"
            " A.ECD_HASH_ESCRITU_SUBSTITUIDA, A.ECF_ECD_TIPO, A.ECF_ECD_COD_SCP,"
            " A.ESCRITURACAO_CONSOLIDADA, A.INDICADOR_MUDANCA_PLANO_CONTAS,"
            " A.CODIGO_PLANO_REFERENCIAL, E.RAZAO_SOCIAL, E.CGC, E.UF, E.INSCRICAO_ESTADUAL,"
            " E.INSCRICAO_MUNICIPAL, E.NUMERO_REGISTRO, E.EMPRESA_GRANDE_PORTE,"
            " CI.CODIGO_MUNICIPIO_IBGE"
            " FROM APURACAO_CONTABIL A"
            " JOIN EMPRESA E ON E.CODIGO_EMPRESA = A.CODIGO_EMPRESA"
            " JOIN CEP P ON P.CEP = E.CEP"
            " JOIN CIDADE CI ON CI.ID_CIDADE = P.CODIGO_CIDADE"
            " WHERE A.ID_APURACAO_CONTABIL = :ID");
    q.bind("ID", o_.computationId);
    for (q.open(); !q.eof(); q.next()) {
        Row r = rowOf(q);
        int64_t sit = field(r, "ECF_SIT_ESPECIAL").asInt();  // null read as 0
        std::string indSit;
        if (sit == 5 || sit == 6) indSit = "1";
        if (sit == 2) indSit = "2";
        if (sit == 3 || sit == 4) indSit = "3";
        if (sit == 1) indSit = "4";
        const Value& dtFin = sit != 0 ? field(r, "ECD_DATA_SIT_ESP") : field(r, "DATA_FINAL");
        std::string finalidade = trimmed(text(r, "ECD_FINALIDADE_ESCRITURACAO"));
        indEscCons_ = text(r, "ESCRITURACAO_CONSOLIDADA") == "1" ? "S" : "N";
        auto& l = rec("0000");
        l.set("LECD", "LECD");
        l.set("DT_INI", field(r, "DATA_INICIAL").isNull()
                            ? std::string()
                            : dateText(field(r, "DATA_INICIAL").asDate()));
        l.set("DT_FIN", dtFin.isNull() ? std::string() : dateText(dtFin.asDate()));
        l.set("NOME", util::utf8Left(text(r, "RAZAO_SOCIAL"), 100));
        l.set("CNPJ", identCode(text(r, "CGC")));
        l.set("UF", text(r, "UF"));
        l.set("IE", identCode(text(r, "INSCRICAO_ESTADUAL")));
        const Value& ibge = field(r, "CODIGO_MUNICIPIO_IBGE");
        l.set("COD_MUN", ibge.isNull() ? std::string() : leftPad(ibge.asString(), 7, '0'));
        l.set("IM", identCode(text(r, "INSCRICAO_MUNICIPAL")));
        l.set("IND_SIT_ESP", indSit);
        l.set("IND_SIT_INI_PER", text(r, "ECF_IND_SIT_INI_PER"));
        l.set("IND_NIRE", field(r, "NUMERO_REGISTRO").isNull() ? "0" : "1");
        l.set("IND_FIN_ESC", finalidade);
        l.set("COD_HASH_SUB",
              finalidade == "1" ? upper(trimmed(text(r, "ECD_HASH_ESCRITU_SUBSTITUIDA"))) : "");
        l.set("IND_GRANDE_PORTE", text(r, "EMPRESA_GRANDE_PORTE"));
        l.set("TIP_ECD", text(r, "ECF_ECD_TIPO"));
        l.set("COD_SCP", text(r, "ECF_ECD_COD_SCP"));
        l.set("IDENT_MF", "N");
        l.set("IND_ESC_CONS", indEscCons_);
        l.set("IND_CENTRALIZADA", "0");
        l.set("IND_MUDANC_PC", text(r, "INDICADOR_MUDANCA_PLANO_CONTAS"));
        l.set("COD_PLAN_REF", text(r, "CODIGO_PLANO_REFERENCIAL"));
        put(l);
    }

    put(rec("0001").set("IND_DAD", "0"));

    // 0007: the company and the companies registered as its selected branches.
    Query r7(c_,
             "SELECT 0 AS ORDEM, E.UF, E.INSCRICAO_ESTADUAL FROM EMPRESA E"
             " WHERE E.CODIGO_EMPRESA = :E"
             " UNION ALL"
             " SELECT 1, E2.UF, E2.INSCRICAO_ESTADUAL FROM FILIAL F"
             " JOIN EMPRESA EF ON EF.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL"
             " JOIN EMPRESA E2 ON TRIM(E2.CGC) = TRIM(EF.CGC)"
             "  AND TRIM(E2.INSCRICAO_ESTADUAL) = TRIM(EF.INSCRICAO_ESTADUAL)"
             " WHERE F.CODIGO_EMPRESA = :E AND F.ATIVO = 1 AND F.COLIGADA = 0"
             " AND F.ID_FILIAL IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = 3)");
    r7.bind("E", company_);
    std::set<std::pair<std::string, std::string>> seen;
    for (r7.open(); !r7.eof(); r7.next()) {
        std::string uf = r7.field(1).asString();
        std::string ie = r7.field(2).asString();
        std::string inscr = (r7.field(0).asInt() == 0 && trimmed(ie) == "ISENTO")
                                ? ie
                                : hostdb::routines::SO_NUMERO(ie);
        if (!seen.insert({uf, inscr}).second) continue;
        put(rec("0007").set("COD_ENT_REF", uf).set("COD_INSCR", inscr));
    }

    put(rec("0990").set("QTD_LIN_0", out_->blockCount('0') + 1));
}

// ---------------------------------------------------------------- block I

void EcdRun::natureCheck() {
    bool anyBook = false, anySummary = o_.natures[10] || o_.natures[11];
    for (int i = 0; i < 10; ++i) anyBook = anyBook || o_.natures[i];
    if (((form_ == "R" || form_ == "B") && !anyBook) ||
        ((form_ == "A" || form_ == "Z") && !anySummary))
        throw std::runtime_error("É necessário selecionar a Natureza do Livro!");
}

void EcdRun::blockI() {
    put(rec("I001").set("IND_DAD", "0"));
    put(rec("I010").set("IND_ESC", form_).set("COD_VER_LC", layout_.version));
    natureCheck();
    if (form_ == "G" || form_ == "R" || form_ == "A") startJournal();
    if (form_ != "G") writeI012();
    writeI030();
    prepareLists();
    writeI050();
    if (form_ != "B") writeI075();
    writeI100();
    writeI150();
    if (form_ == "G" || form_ == "R" || form_ == "A") writeI200();
    if (form_ == "B") writeI300();
    // Auxiliary books (A, Z) carry no result closings nor statements.
    if (!auxiliaryBook()) writeI350();
    if (form_ == "Z") writeI500();
    put(rec("I990").set("QTD_LIN_I", "QTD_LIN_I990"));
    blockILines_ = out_->blockCount('I');
}

void EcdRun::writeI012() {
    static const char* const kNature[12] = {"DIARIO GERAL",
                                            "RAZAO",
                                            "DIARIO AUXILIAR DE BANCOS",
                                            "DIARIO AUXILIAR DE CLIENTES",
                                            "DIARIO AUXILIAR DE FORNECEDORES",
                                            "REGISTRO DE ENTRADAS",
                                            "REGISTRO DE SAIDAS",
                                            "REGISTRO DE APURACAO DE ICMS",
                                            "REGISTRO DE DUPLICATAS",
                                            "REGISTRO DE INVENTARIO",
                                            "DIARIO COM ESCRITURACAO RESUMIDA",
                                            "LIVRO BALANCETE DIARIO"};
    std::string hash;
    if (form_ == "R" || form_ == "B")
        hash = upper(trimmed(util::DigestoHex(util::Sha1Texto(contadorNome_))));
    const bool withI015 = form_ == "A" || form_ == "R" || form_ == "Z";
    Query accounts(c_,
                   "SELECT DISTINCT C.CLASSIFICACAO, C.ORIGEM_ANALITICA FROM CONTA_CONTABIL C"
                   " WHERE C.ATIVA = 1"
                   " AND NOT EXISTS (SELECT 1 FROM CONTA_CONTABIL F"
                   "  WHERE F.SEQUENCIAL_PAI = C.CODIGO_CONTA_CONTABIL)"
                   " AND (C.CODIGO_EMPRESA = :E OR C.CODIGO_EMPRESA IN"
                   "  (SELECT F.CODIGO_EMPRESA_FILIAL FROM FILIAL F WHERE F.CODIGO_EMPRESA = :E"
                   "   AND F.ATIVO = 1 AND F.COLIGADA = 0"
                   "   AND F.ID_FILIAL IN (SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = 3)))"
                   " AND (:ORIGEM = '' OR C.ORIGEM_ANALITICA = :ORIGEM)"
                   " ORDER BY C.CLASSIFICACAO");
    int numOrd = 0;
    for (int box = 0; box < 12; ++box) {
        if (!o_.natures[box]) continue;
        auto& l = rec("I012");
        l.set("NUM_ORD", ++numOrd).set("NAT_LIVR", kNature[box]).set("TIPO", "0");
        l.set("COD_HASH_AUX", hash);
        put(l);
        if (!withI015) continue;
        const char* origem = box == 2 ? "B" : box == 3 ? "C" : box == 4 ? "F" : "";
        accounts.bind("E", company_).bind("ORIGEM", origem);
        for (accounts.open(); !accounts.eof(); accounts.next()) {
            // The account's code as I050 of the summarised book has it: the
            // validator compares the two, so no padding.
            put(rec("I015").set("COD_CTA_RES", trimmed(accounts.field(0).asString())));
        }
        accounts.close();
    }
}

void EcdRun::writeI030() {
    Value dtEx = c_.scalar(
        "SELECT MAX(E.DATA_BASE) FROM ENCERRAMENTO_EXERCICIO E"
        " JOIN CONFIGURACAO_EXERCICIO C"
        "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
        " WHERE C.CODIGO_EMPRESA = :E AND C.DATA_INICIO >= :S AND C.DATA_INICIO <= :F",
        {{"E", company_}, {"S", s_}, {"F", e_}});
    std::string cnpj = identCode(text(empresa_, "CGC"));
    auto& l = rec("I030");
    l.set("DNRC_ABERT", "TERMO DE ABERTURA");
    l.set("NUM_ORD", numOrd());
    l.set("NAT_LIVR", natLivr());
    l.set("QTD_LIN", "QTD_LIN_I030");
    l.set("NOME", text(empresa_, "RAZAO_SOCIAL"));
    l.set("NIRE", identCode(text(empresa_, "NUMERO_REGISTRO")).substr(0, 11));
    l.set("CNPJ", leftPad(cnpj, 14, '0'));
    const Value& dtArq = field(empresa_, "DATA_REGISTRO");
    l.set("DT_ARQ", dtArq.isNull() ? std::string() : dateText(dtArq.asDate()));
    l.set("DESC_MUN", text(empresa_, "CIDADE"));
    l.set("DT_EX_SOCIAL", dtEx.isNull() ? std::string() : dateText(dtEx.asDate()));
    put(l);
}

// ---------------------------------------------------------------- parent lists

const std::unordered_set<int64_t>& EcdRun::mappedToActiveConsolidated() {
    if (mappedToActive_) return *mappedToActive_;
    mappedToActive_.emplace();
    if (consolidatedCompanies_.empty()) return *mappedToActive_;
    // Classifications of the consolidated companies' accounts with activity
    // (consolidated branch list) or that are counterparts of eliminated values.
    std::set<std::string> activeCons;
    const BalanceIndex& cons = consolidatedBalances();
    for (int64_t company : consolidatedCompanies_) {
        Chart chart(c_, company);
        for (const Account& a : chart.accounts())
            if (cons.aggregated(a.id).hasActivity() || counterparts_.count(a.id))
                activeCons.insert(a.cls);
    }
    Query m(c_,
            "SELECT M.CODIGO_CONTA_CONTABIL, C.CLASSIFICACAO FROM ECD_CONTA_CONSOLIDADA M"
            " JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CONTA_CONSOLIDADA"
            " WHERE M.ID_APURACAO_CONTABIL = :ID");
    m.bind("ID", o_.computationId);
    for (m.open(); !m.eof(); m.next())
        if (activeCons.count(trimmed(m.field(1).asString())))
            mappedToActive_->insert(m.field(0).asInt());
    return *mappedToActive_;
}

std::vector<const Account*> EcdRun::k200Accounts() {
    const auto& mappedToActive = mappedToActiveConsolidated();
    const BalanceIndex& bal = periodBalances();
    std::vector<const Account*> rows;
    for (const Account& a : chart_->accounts()) {
        if (a.grupo < 1 || a.grupo > 4 || !a.levelOk()) continue;
        if (!layout_.inactiveAccounts && !a.ativa) continue;
        // An account with an eliminated value has a K300 even without
        // movement, and every K300 account must be in the consolidated chart.
        bool keep = bal.aggregated(a.id).hasActivity() || counterparts_.count(a.id) ||
                    eliminatedAccounts_.count(a.id) || mappedToActive.count(a.id) ||
                    parents5_.count(a.cls);
        if (keep) rows.push_back(&a);
    }
    return rows;
}

std::vector<const Account*> EcdRun::j150Accounts() const {
    std::vector<const Account*> rows;
    for (const Account& a : chart_->accounts())
        if (a.grupo == 4 && a.ativa && a.levelOk()) rows.push_back(&a);
    return rows;
}

std::vector<EcdRun::J005Row> EcdRun::j005Rows() {
    std::vector<J005Row> rows;
    Query q(c_,
            "SELECT C.DATA_INICIO, C.DATA_FINAL, E.DATA_BASE FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F"
            " ORDER BY E.DATA_BASE, C.DATA_INICIO, C.DATA_FINAL");
    q.bind("E", company_).bind("S", s_).bind("F", e_);
    for (q.open(); !q.eof(); q.next())
        rows.push_back({q.field(0).asDate(), q.field(1).asDate(), q.field(2).asDate(), false});
    q.close();
    if (layout_.previousPeriodJ005) {
        // The latest closing of the same period a year earlier.
        q.bind("E", company_).bind("S", s_.addMonths(-12)).bind("F", e_.addMonths(-12));
        std::optional<J005Row> last;
        for (q.open(); !q.eof(); q.next())
            last = J005Row{q.field(0).asDate(), q.field(1).asDate(), q.field(2).asDate(), true};
        if (last) rows.push_back(*last);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const J005Row& a, const J005Row& b) {
        if (a.encerramento != b.encerramento) return a.encerramento < b.encerramento;
        if (a.inicio != b.inicio) return a.inicio < b.inicio;
        return a.fim < b.fim;
    });
    return rows;
}

void EcdRun::prepareLists() {
    if (!layout_.parentAccountLists) return;
    // Parents and grandparents of the block-K accounts. The sets are only read
    // here, in memory: writing them to the scratch table cost one statement per
    // account and pass (tens of thousands of round trips on a server).
    parents5_.clear();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> found;
        for (const Account* a : k200Accounts())
            if (a->parentCls) found.push_back(*a->parentCls);
        parents5_.insert(found.begin(), found.end());
    }
    // DRE balances of every J005 row, each followed by a commit; the J150
    // accounts join key 5.
    if (layout_.dreBalances) {
        lists_.clear(kDreFinal);
        lists_.clear(kDreInitial);
        auto j150 = j150Accounts();
        for (const J005Row& row : j005Rows()) {
            hostdb::routines::PkgContaContabil::SALDO_CONTA_DRE(c_, row.inicio, row.fim, company_);
            // The run's own snapshot goes on to the end of the file.
            if (c_.inTransaction() && !inSnapshot_) c_.commit();
            for (const Account* a : j150) parents5_.insert(a->cls);
        }
    }
}

std::vector<const Account*> EcdRun::i050Accounts() {
    const BalanceIndex& bal = periodBalances();
    const auto& mappedToActive = mappedToActiveConsolidated();
    std::vector<const Account*> rows;
    for (const Account& a : chart_->accounts()) {
        if (!a.levelOk()) continue;
        if (!layout_.inactiveAccounts && !a.ativa) continue;
        bool keep = bal.aggregated(a.id).hasActivity() || counterparts_.count(a.id) ||
                    mappedToActive.count(a.id) ||
                    (a.ativa && (parents5_.count(a.cls) || parents6_.count(a.cls))) ||
                    lateAccounts_.count(a.id);
        if (keep) rows.push_back(&a);
    }
    return rows;
}

// ---------------------------------------------------------------- I050 .. I052

void EcdRun::writeI050() {
    std::vector<const Account*> rows;
    if (layout_.parentAccountLists) {
        parents6_.clear();
        for (int pass = 0; pass < 2; ++pass) {
            rows = i050Accounts();
            std::vector<std::string> found;
            for (const Account* a : rows)
                if (a->parentCls) found.push_back(*a->parentCls);
            parents6_.insert(found.begin(), found.end());
        }
    } else {
        rows = i050Accounts();
    }

    // The referential account of every account (chosen for the whole chart at
    // once), kept when it is analytic and valid in the period.
    std::unordered_multimap<int64_t, std::string> referential;
    {
        std::unordered_map<int64_t, std::string> codes;
        Query p(c_,
                "SELECT ID_PLANO_CONTAS_REFERENCIAL, CODIGO FROM PLANO_CONTAS_REFERENCIAL"
                " WHERE TIPO = 'A' AND DATA_INICIO_VALIDADE <= :S"
                " AND COALESCE(DATA_FIM_VALIDADE, :F) >= :S"
                " AND COALESCE(DATA_FIM_VALIDADE, :F) <= :F");
        p.bind("S", s_).bind("F", e_);
        for (p.open(); !p.eof(); p.next()) codes.emplace(p.field(0).asInt(), p.field(1).asString());
        for (const auto& [account, id] : referentialAccounts(c_, company_, s_))
            if (auto it = codes.find(id); it != codes.end())
                referential.emplace(account, it->second);
    }

    // I052: the fiscal years closed in the period, each with its balances.
    struct Year {
        Date inicio, fim;
        std::unique_ptr<BalanceIndex> own;
        const BalanceIndex* bal = nullptr;
    };
    std::vector<Year> years;
    Query y(c_,
            "SELECT C.DATA_INICIO, C.DATA_FINAL FROM ENCERRAMENTO_EXERCICIO E"
            " JOIN CONFIGURACAO_EXERCICIO C"
            "  ON C.ID_CONFIGURACAO_EXERCICIO = E.ID_CONFIGURACAO_EXERCICIO"
            " WHERE C.CODIGO_EMPRESA = :E AND E.DATA_CANCELAMENTO IS NULL"
            " AND E.DATA_BASE >= :S AND E.DATA_BASE <= :F"
            " ORDER BY C.DATA_INICIO, C.DATA_FINAL");
    y.bind("E", company_).bind("S", s_).bind("F", e_);
    // Auxiliary books (A, Z) carry no I052: they have no statements.
    if (!auxiliaryBook())
        for (y.open(); !y.eof(); y.next()) {
            Year yr{y.field(0).asDate(), y.field(1).asDate(), nullptr, nullptr};
            yr.bal = &yearBalances(yr.inicio, yr.fim, yr.own);
            years.push_back(std::move(yr));
        }

    for (const Account* a : rows) {
        auto& l = rec("I050");
        setAccountLine(l, *a, s_, e_);
        put(l);
        auto range = referential.equal_range(a->id);
        std::vector<std::string> codes;
        for (auto it = range.first; it != range.second; ++it) codes.push_back(it->second);
        std::sort(codes.begin(), codes.end());
        for (const auto& code : codes) put(rec("I051").set("COD_CTA_REF", code));
        for (const Year& yr : years) {
            bool result = a->grupo == 4 && a->ativa && !a->synthetic && a->levelOk();
            AccountBalance b = yr.bal->aggregated(a->id);
            bool balance = !a->synthetic && (!b.opening().isZero() || !b.closing().isZero());
            if (result || balance) {
                put(rec("I052").set("COD_AGL", a->cls));
                break;
            }
        }
    }
}

// ---------------------------------------------------------------- I075, I100

void EcdRun::writeI075() {
    const std::string byItem = layout_.historyByItem ? "COALESCE(H.ENVIA_NUM_LANC_ECD, 0)" : "0";
    // Plain histories are few: held in memory. Item histories are streamed in
    // code order and merged with them.
    // Each history is looked for among the period's entries through the
    // history index until one is found, so neither an unused history nor the
    // number of histories makes the journal be read in full; the late entries'
    // histories are one small set.
    const std::string inPeriod =
        "EXISTS (SELECT 1 FROM LANCAMENTO_CONTABIL L"
        " JOIN ITEM_LANCAMENTO_CONTABIL I ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
        " WHERE L.ID_HISTORICO = H.ID_HISTORICO AND L.CODIGO_EMPRESA = :E AND L.DATA >= :S"
        " AND L.DATA < :F1 AND " +
        std::string(kInBranchList) + ")";
    const std::string inLate =
        layout_.lateEntries
            ? " OR H.ID_HISTORICO IN (SELECT L.ID_HISTORICO FROM LANCAMENTO_EXTEMPORANEO X"
              " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
              " JOIN ITEM_LANCAMENTO_CONTABIL I"
              "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
              " WHERE X.ID_APURACAO_CONTABIL = :ID AND " +
                  std::string(kInBranchList) + ")"
            : std::string();
    Query plain(c_, "SELECT DISTINCT H.CODIGO_HISTORICO, H.DESCRICAO FROM HISTORICO H WHERE " +
                        byItem + " <> 1 AND (" + inPeriod + inLate + ")");
    std::vector<std::pair<std::string, std::string>> fixed;
    plain.bind("E", company_).bind("S", s_).bind("F1", e_.addDays(1));
    if (plain.hasParam("ID")) plain.bind("ID", o_.computationId);
    for (plain.open(); !plain.eof(); plain.next())
        fixed.emplace_back(plain.field(0).asString(), descrHist(plain.field(1).asString()));
    std::sort(fixed.begin(), fixed.end());
    fixed.erase(std::unique(fixed.begin(), fixed.end()), fixed.end());
    size_t next = 0;
    auto emitUpTo = [&](const std::pair<std::string, std::string>* limit) {
        while (next < fixed.size() && (!limit || fixed[next] < *limit)) {
            put(rec("I075")
                    .set("COD_HIST", fixed[next].first)
                    .set("DESCR_HIST", fixed[next].second));
            ++next;
        }
    };
    if (layout_.historyByItem) {
        ItemHistories::Period p{company_, s_, e_, std::nullopt};
        if (layout_.lateEntries) p.lateComputation = o_.computationId;
        ItemHistories byNumber(c_, p);
        SpedRecord& l = rec("I075");
        const int cod = l.indexOf("COD_HIST"), descr = l.indexOf("DESCR_HIST");
        ItemHistories::Line item;
        std::pair<std::string, std::string> line;
        std::string text;
        const std::string& prefix = itemPrefix();
        std::string code;
        while (byNumber.next(item)) {
            code.assign(prefix).append(item.code);
            if (code == line.first) continue;
            line.first = code;
            historyText(text, item.history, item.documento, item.complLanc, item.complItem);
            descrHist(line.second, text);
            emitUpTo(&line);
            put(l.setAt(cod, line.first).setAt(descr, line.second));
        }
    }
    emitUpTo(nullptr);
}

void EcdRun::writeI100() {
    Query q(c_,
            "SELECT DISTINCT CODIGO_OBJETO_CUSTO, DESCRICAO, DATA_CRIACAO FROM OBJETO_CUSTO"
            " ORDER BY CODIGO_OBJETO_CUSTO");
    for (q.open(); !q.eof(); q.next()) {
        auto& l = rec("I100");
        l.set("DT_ALT", dateText(s_));
        l.set("COD_CCUS", q.field(0).asString());
        l.set("CCUS", q.field(1).asString());
        put(l);
    }
}

// ---------------------------------------------------------------- I150/I155

void EcdRun::writeI150() {
    for (const auto& [ms, me] : months()) {
        put(rec("I150").set("DT_INI", dateText(ms)).set("DT_FIN", dateText(me)));
        std::unique_ptr<BalanceIndex> month;
        const BalanceIndex& bal = span(ms, me, month);
        for (const Account& a : chart_->accounts()) {
            if (a.synthetic || !a.levelOk()) continue;
            if (!layout_.inactiveAccounts && !a.ativa) continue;
            AccountBalance b = bal.aggregated(a.id);
            if (!b.hasActivity()) continue;
            if ((b.opening().abs() + b.debits + b.credits).units() <= 0) continue;
            auto& l = rec("I155");
            l.set("COD_CTA", a.cls);
            l.setBalance("VL_SLD_INI", "IND_DC_INI", b.opening());
            l.setAmount("VL_DEB", b.debits).setAmount("VL_CRED", b.credits);
            l.setBalance("VL_SLD_FIN", "IND_DC_FIN", b.closing());
            put(l);
        }
    }
}

// ---------------------------------------------------------------- I200/I250

JournalScope EcdRun::journalScope() {
    JournalScope scope{company_, s_, e_, std::nullopt, {}, itemPrefix()};
    if (layout_.lateEntries) scope.lateComputation = o_.computationId;
    Query q(c_, "SELECT NUMERO FROM CLAUSULA_IN WHERE CHAVE = 3");
    for (q.open(); !q.eof(); q.next()) scope.branches.insert(q.field(0).asInt());
    return scope;
}

void EcdRun::startJournal() {
    // Only a session given by the caller, on the same snapshot as this one;
    // without it the journal is written in turn, by this session.
    if (!o_.concurrentJournal || !journalReader_) return;
    std::unique_ptr<hostdb::Connection> reader = std::move(journalReader_);
    // The journal's query converts amounts with the database's own function.
    hostdb::routines::registerSqlFunctions(*reader);
    journalFile_ = target_.newWorkFile();
    journalOut_ = std::make_unique<SpedWriter>(*journalFile_);
    journalOut_->onProgress([this](int64_t n) { journalLines_ = n; }, 4096);
    journalSession_ = std::move(reader);
    journal_ = std::async(std::launch::async, [this, scope = journalScope()] {
        writeJournal(*journalSession_, scope, layout_, *chart_, *journalOut_, &stopJournal_);
        journalOut_->close();
    });
}

void EcdRun::writeI200() {
    if (!journal_.valid()) {
        writeJournal(c_, journalScope(), layout_, *chart_, *out_);
        return;
    }
    // The progress goes on showing the journal's lines while it is waited for.
    while (journal_.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (progress_) progress_(out_->records() + journalLines_.load());
    journal_.get();     // the journal's own failure, if any
    journalLines_ = 0;  // from here on they are the writer's own
    out_->append(*journalOut_);
    journalOut_.reset();
    journalFile_.reset();
}

// ---------------------------------------------------------------- I300/I310

void EcdRun::writeI300() {
    const BalanceIndex& bal = periodBalances();
    Query q(c_,
            "SELECT S.DATA, S.CODIGO_CONTA_CONTABIL,"
            " SUM(UNIDADES_VALOR(COALESCE(S.TOTAL_DEBITO, 0))),"
            " SUM(UNIDADES_VALOR(COALESCE(S.TOTAL_CREDITO, 0)))"
            " FROM SALDO_CONTA S JOIN CONTA_CONTABIL C"
            "  ON C.CODIGO_CONTA_CONTABIL = S.CODIGO_CONTA_CONTABIL"
            " WHERE C.CODIGO_EMPRESA = :E AND S.DATA >= :S AND S.DATA < :F1"
            " AND COALESCE(S.ID_FILIAL, 0) IN (SELECT CAST(NUMERO AS BIGINT) FROM CLAUSULA_IN WHERE CHAVE = 3)"
            " GROUP BY S.DATA, S.CODIGO_CONTA_CONTABIL ORDER BY S.DATA");
    q.bind("E", company_).bind("S", s_).bind("F1", e_.addDays(1));
    std::optional<Date> day;
    // One day's accounts, written in classification order.
    std::map<std::string, std::pair<Decimal, Decimal>> lines;
    auto flush = [&] {
        for (auto& [cls, v] : lines) {
            auto& l = rec("I310");
            l.set("COD_CTA", cls).setAmount("VAL_DEBD", v.first).setAmount("VAL_CRED", v.second);
            put(l);
        }
        lines.clear();
    };
    for (q.open(); !q.eof(); q.next()) {
        Date d = q.field(0).asDate();
        if (!day || d != *day) {
            flush();
            day = d;
            put(rec("I300").set("DT_BCTE", dateText(d)));
        }
        const Account* a = chart_->find(q.field(1).asInt());
        if (!a || a->synthetic || !a->levelOk()) continue;
        if (!layout_.inactiveAccounts && !a->ativa) continue;
        Decimal deb = Decimal::fromUnits(q.field(2).asInt());
        Decimal cred = Decimal::fromUnits(q.field(3).asInt());
        AccountBalance b = bal.aggregated(a->id);
        if (b.branchOpening.isZero() && b.headOpening.isZero() && deb.isZero() && cred.isZero())
            continue;
        auto& v = lines[a->cls];
        v.first += deb;
        v.second += cred;
    }
    flush();
}

// ---------------------------------------------------------------- I350/I355

void EcdRun::writeI350() {
    std::vector<Date> dates = closingDates();
    Query closed(c_,
                 "SELECT DISTINCT I.CODIGO_CONTA_CONTABIL FROM LANCAMENTO_CONTABIL L"
                 " JOIN ITEM_LANCAMENTO_CONTABIL I"
                 "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                 " WHERE L.CODIGO_EMPRESA = :E AND L.ORIGEM = 9 AND L.DATA >= :D AND L.DATA < :D1");
    Query moves(c_,
                "SELECT I.CODIGO_CONTA_CONTABIL, SUM(CASE WHEN I.TIPO = 'D'"
                "  THEN UNIDADES_VALOR(I.VALOR)"
                "  ELSE -UNIDADES_VALOR(I.VALOR) END)"
                " FROM LANCAMENTO_CONTABIL L JOIN ITEM_LANCAMENTO_CONTABIL I"
                "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                " WHERE L.CODIGO_EMPRESA = :E AND COALESCE(L.ORIGEM, 0) <> 9"
                " AND L.DATA >= :D AND L.DATA < :D1 GROUP BY I.CODIGO_CONTA_CONTABIL");
    for (const Date& d : dates) {
        put(rec("I350").set("DT_RES", dateText(d)));
        std::unordered_set<int64_t> inClosing;
        closed.bind("E", company_).bind("D", d).bind("D1", d.addDays(1));
        for (closed.open(); !closed.eof(); closed.next()) inClosing.insert(closed.field(0).asInt());
        closed.close();
        // Movement of the day by account, summed over each account's sub-accounts below.
        std::unordered_map<int64_t, Decimal> dayMove;
        moves.bind("E", company_).bind("D", d).bind("D1", d.addDays(1));
        for (moves.open(); !moves.eof(); moves.next())
            dayMove[moves.field(0).asInt()] = Decimal::fromUnits(moves.field(1).asInt());
        moves.close();
        // The balances before the day: the opening of the piece starting on it.
        loadPieces();
        auto cut = cutAt(d);
        std::optional<BalanceIndex> single;
        if (!cut || *cut >= pieces_.size()) {
            single.emplace(c_, std::vector<int64_t>{company_}, d, d.addDays(-1), kBranchList);
            moveLateEntries(*single, d, d.addDays(-1));
        }
        const BalanceIndex& opening = single ? *single : pieces_[*cut];
        const auto& accounts = chart_->accounts();
        for (size_t i = 0; i < accounts.size(); ++i) {
            const Account& a = accounts[i];
            if (a.grupo != 4 || a.synthetic || !a.levelOk() || !inClosing.count(a.id)) continue;
            if (!layout_.inactiveAccounts && !a.ativa) continue;
            Decimal value = opening.aggregated(a.id).opening();
            for (size_t j = i;
                 j < accounts.size() && accounts[j].cls.compare(0, a.cls.size(), a.cls) == 0; ++j) {
                auto it = dayMove.find(accounts[j].id);
                if (it != dayMove.end()) value += it->second;
                // Late entries are dated on the period's last day.
                auto late = lateMoves_.find(accounts[j].id);
                if (d == e_ && late != lateMoves_.end()) value += late->second.movement();
            }
            auto& l = rec("I355");
            l.set("COD_CTA", a.cls).setBalance("VL_CTA", "IND_DC", value);
            put(l);
        }
    }
}

// ---------------------------------------------------------------- I500 .. I555

void EcdRun::writeI500() {
    put(rec("I500").set("TAM_FONTE", "6"));
    // The declared sizes hold what the I550 lines carry: the classification
    // (at least 20), the date as DD/MM/YYYY, the counterpart cut at 50 and the
    // document cut at 20.
    size_t longest = 20;
    for (const Account& a : chart_->accounts()) longest = std::max(longest, a.clsRaw.size());
    struct Field {
        const char *nome, *desc, *tipo;
        int tam, dec, col;
    } const fields[] = {
        {"CONTA", "Conta", "C", static_cast<int>(longest), 0, 16},
        {"DATA", "Data", "C", 10, 0, 9},
        {"OBJETO_CUSTO", "O. custo", "N", 6, 0, 8},
        {"CONTRA_PARTIDA", "C.Partida", "C", 50, 0, 14},
        {"DOCUMENTO", "Documento", "C", 20, 0, 10},
        {"HISTORICO", "Histórico", "C", 100, 0, 50},
        {"DEBITO", "Débito", "N", 14, 2, 13},
        {"CREDITO", "Crédito", "N", 14, 2, 13},
        {"SALDO", "Saldo", "N", 14, 2, 13},
        {"TIPO", "Tipo", "C", 1, 0, 2},
    };
    for (const auto& f : fields) {
        auto& l = rec("I510");
        l.set("NM_CAMPO", f.nome).set("DESC_CAMPO", f.desc).set("TIPO_CAMPO", f.tipo);
        l.set("TAM_CAMPO", f.tam).set("DEC_CAMPO", f.dec).set("COL_CAMPO", f.col);
        put(l);
    }

    // The ledger balance covers the branch selection list (key 1 mirrors it).
    lists_.clear(kLedgerBranchList);
    c_.execute(
        "INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) SELECT 1, NUMERO FROM CLAUSULA_IN"
        " WHERE CHAVE = 3");
    util::ClausulaInPronta(c_);
    BalanceIndex ledger(c_, {company_}, e_.addDays(1), e_, kLedgerBranchList);

    Query q(c_,
            "SELECT I.CODIGO_CONTA_CONTABIL, L.DATA, I.CODIGO_OBJETO_CUSTO,"
            " CONTRA_PARTIDA(L.ID_LANCAMENTO_CONTABIL, I.ID_ITEM_LANCAMENTO), L.DOCUMENTO,"
            " H.DESCRICAO, L.COMPLEMENTO, I.COMPLEMENTO, I.TIPO, UNIDADES_VALOR(I.VALOR)"
            " FROM LANCAMENTO_CONTABIL L JOIN ITEM_LANCAMENTO_CONTABIL I"
            "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
            " LEFT JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO"
            " WHERE L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1 AND " +
                std::string(kInBranchList) +
                " ORDER BY I.CODIGO_CONTA_CONTABIL, L.DATA, L.SEQUENCIAL_DIA NULLS FIRST,"
                " L.ID_LANCAMENTO_CONTABIL, I.ID_ITEM_LANCAMENTO");
    q.bind("E", company_).bind("S", s_).bind("F1", e_.addDays(1));
    int64_t account = -1;
    Decimal deb, cred;
    auto total = [&] {
        if (account < 0) return;
        Decimal saldo = ledger.own(account).opening();
        auto& l = rec("I555");
        l.setAmount("DEBITO", deb).setAmount("CREDITO", cred);
        l.setAmount("SALDO", saldo.abs()).set("TIPO", saldo.isNegative() ? "C" : "D");
        put(l);
        deb = cred = Decimal();
    };
    for (q.open(); !q.eof(); q.next()) {
        int64_t id = q.field(0).asInt();
        if (id != account) {
            total();
            account = id;
        }
        const Account* a = chart_->find(id);
        Decimal v = Decimal::fromUnits(q.field(9).asInt());
        bool debit = q.field(8).asString() == "D";
        (debit ? deb : cred) += v;
        Decimal running = deb - cred;
        auto& l = rec("I550");
        l.set("CONTA", a ? a->clsRaw : std::string());
        l.set("DATA", q.field(1).asDate().toDmy());
        l.set("OBJETO_CUSTO", q.field(2).asString());
        l.set("CONTRA_PARTIDA", util::utf8Left(q.field(3).asString(), 50));
        l.set("DOCUMENTO", util::utf8Left(q.field(4).asString(), 20));
        l.set("HISTORICO", util::utf8Left(historyText(q.field(5).asString(), q.field(4).asString(),
                                                      q.field(6).asString(), q.field(7).asString()),
                                          100));
        if (debit)
            l.setAmount("DEBITO", v);
        else
            l.setAmount("CREDITO", v);
        l.setAmount("SALDO", running.abs()).set("TIPO", running.isNegative() ? "C" : "D");
        put(l);
    }
    total();
}

// ---------------------------------------------------------------- block J

void EcdRun::blockJ() {
    put(rec("J001").set("IND_DAD", "0"));

    // J005 rows with their J100 and J150 lines; the previous period's row
    // writes nothing but lends its final values as the next row's initial ones.
    struct Previous {
        Decimal value;
        std::string indicator;
    };
    std::map<std::pair<std::string, int>, Previous> saldoAnterior;  // (cls, position)
    // Auxiliary books (A, Z) carry no statements (J005, J100, J150).
    std::vector<J005Row> rows = auxiliaryBook() ? std::vector<J005Row>{} : j005Rows();
    const auto j150 = j150Accounts();
    Query dre(c_,
              "SELECT CARACTER, SUM(UNIDADES_VALOR(NUMERO)) FROM CLAUSULA_IN"
              " WHERE CHAVE = :CHAVE AND DATA = :D GROUP BY CARACTER");
    auto dreValues = [&](int key, const Date& d) {
        std::unordered_map<std::string, Decimal> v;
        dre.bind("CHAVE", key).bind("D", d);
        for (dre.open(); !dre.eof(); dre.next())
            v[trimmed(dre.field(0).asString())] +=
                Decimal::fromUnits(dre.field(1).asInt()).rounded(2);
        dre.close();
        return v;
    };
    int i = 1;
    for (const J005Row& row : rows) {
        const bool current = !row.anterior;
        if (current) {
            auto& h = rec("J005");
            h.set("DT_INI", dateText(row.inicio)).set("DT_FIN", dateText(row.fim));
            h.set("ID_DEM", "1").set("CAB_DEM", "");
            put(h);
            std::unique_ptr<BalanceIndex> own;
            const BalanceIndex& year = yearBalances(row.inicio, row.fim, own);
            for (const Account& a : chart_->accounts()) {
                if (a.grupo < 1 || a.grupo > 3) continue;
                if (!layout_.inactiveAccounts && !a.ativa) continue;
                AccountBalance b = year.aggregated(a.id);
                if (!a.synthetic && (b.opening().abs() + b.closing().abs()).isZero()) continue;
                auto dot = a.cls.rfind('.');
                auto& l = rec("J100");
                l.set("COD_AGL", a.cls).set("IND_COD_AGL", a.synthetic ? "T" : "D");
                l.set("NIVEL_AGL", a.nivel);
                l.set("COD_AGL_SUP", dot == std::string::npos ? "" : a.cls.substr(0, dot));
                l.set("IND_GRP_BAL", !a.cls.empty() && a.cls[0] == '1' ? "A" : "P");
                l.set("DESCR_COD_AGL", trimmed(a.descricao));
                l.setBalance("VL_CTA_INI", "IND_DC_BAL_INI", b.opening());
                l.setBalance("VL_CTA", "IND_DC_BAL", b.closing());
                l.set("NOTA_EXP_REF", "");
                put(l);
            }
        }
        auto finals = dreValues(kDreFinal, row.encerramento);
        auto initials = dreValues(kDreInitial, row.encerramento);
        int nuOrdem = 0;
        for (const Account* a : j150) {
            Decimal fin = finals.count(a->cls) ? finals[a->cls] : Decimal();
            Decimal ini = initials.count(a->cls) ? initials[a->cls] : Decimal();
            saldoAnterior[{a->cls, i}] = {fin, indicatorOf(fin)};
            Decimal chosen = fin;
            std::string chosenInd = indicatorOf(fin);
            if (i == 1) {
                if (rows.size() > 2) {
                    chosen = ini;
                    chosenInd = indicatorOf(ini);
                }
            } else {
                auto prev = saldoAnterior.find({a->cls, i - 1});
                if (prev != saldoAnterior.end()) {
                    chosen = prev->second.value;
                    chosenInd = prev->second.indicator;
                }
            }
            ++nuOrdem;
            if (!current) continue;
            auto& l = rec("J150");
            l.set("NU_ORDEM", nuOrdem).set("COD_AGL", a->cls);
            l.set("IND_COD_AGL", a->synthetic ? "T" : "D").set("NIVEL_AGL", a->nivel);
            l.set("COD_AGL_SUP", a->parentCls.value_or(""));
            l.set("DESCR_COD_AGL", a->descricao);
            l.setAmount("VL_CTA_INI", chosen.abs()).set("IND_DC_CTA_INI", chosenInd);
            l.setBalance("VL_CTA_FIN", "IND_DC_CTA_FIN", fin);
            l.set("IND_GRP_DRE", trimmed(a->tipoClassificacao) == "R" ? "R" : "D");
            l.set("NOTA_EXP_REF", "");
            put(l);
        }
        ++i;
    }

    const bool substitute = trimmed(text(apuracao_, "ECD_FINALIDADE_ESCRITURACAO")) == "1";
    if (substitute && layout_.writes("J801")) {
        std::string bytes;
        hostdb::readStoredFile(c_, o_.computationId, hostdb::StoredFileKind::Termo,
                               [&](const unsigned char* data, size_t size) {
                                   bytes.append(reinterpret_cast<const char*>(data), size);
                               });
        const std::string rtf = util::fromWindows1252(bytes);
        std::string name = text(apuracao_, "ECD_NOME_ARQUIVO_RTF");
        auto slash = name.find_last_of("/\\");
        if (slash != std::string::npos) name = name.substr(slash + 1);
        auto& l = rec("J801");
        l.set("TIPO_DOC", "001").set("DESC_RTF", name);
        l.set("COD_MOT_SUBS", text(apuracao_, "CODIGO_MOTIVO_SUBSTITUICAO"));
        l.setMultiline("ARQ_RTF", rtf).set("IND_FIM_RTF", "J801FIM");
        put(l);
    }

    auto& j900 = rec("J900");
    j900.set("DNRC_ENCER", "TERMO DE ENCERRAMENTO");
    j900.set("NUM_ORD", numOrd());
    j900.set("NAT_LIVR", natLivr()).set("NOME", text(empresa_, "RAZAO_SOCIAL"));
    j900.set("QTD_LIN", "QTD_LIN_J900");
    j900.set("DT_INI_ESCR", dateText(s_)).set("DT_FIN_ESCR", dateText(e_));
    put(j900);

    // J930 signatories: accountant and attorney (without duplicates), then the
    // person responsible for the verification term of a substitute book.
    Query qualif(c_,
                 "SELECT DESCRICAO FROM V_ECF_COD_QUALIFICACAO"
                 " WHERE ID_ECF_COD_QUALIFICACAO = :ID");
    auto qualification = [&](const std::string& idColumn) -> std::optional<std::string> {
        const Value& id = field(apuracao_, idColumn);
        if (id.isNull()) return std::nullopt;
        qualif.bind("ID", id).open();
        std::optional<std::string> r;
        if (!qualif.eof()) r = qualif.field(0).asString();
        qualif.close();
        return r;
    };
    auto dateOf = [&](const std::string& column) {
        const Value& v = field(apuracao_, column);
        return v.isNull() ? std::string() : dateText(v.asDate());
    };
    auto yearOf = [&](const std::string& column) {
        const Value& v = field(apuracao_, column);
        return v.isNull() ? std::string() : std::to_string(v.asDate().year());
    };
    std::vector<std::vector<std::string>> signers;
    auto signer = [&](const std::string& p, const std::string& idColumn, bool contador) {
        if (field(apuracao_, p + "NOME").isNull()) return;
        auto q = qualification(idColumn);
        if (!q) return;
        std::string cod = text(apuracao_, p + "COD_QUALIF");
        std::string seq = (cod == "900" || cod == "910")
                              ? text(apuracao_, p + "CRC_UF") + "/" + yearOf(p + "CRC_DATA") + "/" +
                                    text(apuracao_, p + "CRC")
                              : "";
        // The window may keep the number with its edit mask: without it.
        std::vector<std::string> f = {text(apuracao_, p + "NOME"),
                                      identCode(text(apuracao_, p + "CNPJ_CPF")),
                                      *q,
                                      cod,
                                      text(apuracao_, p + "CRC"),
                                      text(apuracao_, p + "EMAIL"),
                                      text(apuracao_, p + "FONE"),
                                      text(apuracao_, p + "CRC_UF"),
                                      seq,
                                      dateOf(p + "CRC_DATA"),
                                      contador ? text(apuracao_, p + "RESP_LEGAL") : "N"};
        if (!contador || std::find(signers.begin(), signers.end(), f) == signers.end())
            signers.push_back(f);
    };
    signer("ECF_CONTADOR_", "ID_ECF_COD_QUALIFICACAO", true);
    signer("ECF_PROCURADOR_", "ID_ECF_PROC_COD_QUALIFICACAO", true);
    // The term's signatory follows even when equal to one above; one who signs
    // as the term's accountant or auditor (910, 920) signs the term only
    // (J932): J930 has no such qualification.
    const std::string termCode = trimmed(text(apuracao_, "ECD_RESP_TERMO_COD_QUALIF"));
    if (substitute && termCode != "910" && termCode != "920")
        signer("ECD_RESP_TERMO_", "ID_ECD_RESP_TERMO_COD_QUALIF", false);
    static const char* const kJ930[] = {
        "IDENT_NOM", "IDENT_CPF_CNPJ", "IDENT_QUALIF", "COD_ASSIN", "IND_CRC",       "EMAIL",
        "FONE",      "UF_CRC",         "NUM_SEQ_CRC",  "DT_CRC",    "IND_RESP_LEGAL"};
    for (const auto& f : signers) {
        auto& l = rec("J930");
        for (size_t k = 0; k < f.size(); ++k) l.set(kJ930[k], f[k]);
        put(l);
    }

    if (substitute && layout_.writes("J932")) {
        if (auto q = qualification("ID_ECD_RESP_TERMO_COD_QUALIF")) {
            const std::string p = "ECD_RESP_TERMO_";
            auto& l = rec("J932");
            l.set("IDENT_NOM_T", text(apuracao_, p + "NOME"));
            l.set("IDENT_CPF_CNPJ_T", identCode(text(apuracao_, p + "CNPJ_CPF")));
            l.set("IDENT_QUALIF_T", *q).set("COD_ASSIN_T", text(apuracao_, p + "COD_QUALIF"));
            l.set("IND_CRC_T", text(apuracao_, p + "CRC"));
            l.set("EMAIL_T", text(apuracao_, p + "EMAIL"))
                .set("FONE_T", text(apuracao_, p + "FONE"));
            l.set("UF_CRC_T", text(apuracao_, p + "CRC_UF"));
            l.set("NUM_SEQ_CRC_T", text(apuracao_, p + "CRC_UF") + yearOf(p + "CRC_DATA") +
                                       text(apuracao_, p + "CRC"));
            l.set("DT_CRC_T", dateOf(p + "CRC_DATA"));
            put(l);
        }
    }

    put(rec("J990").set("QTD_LIN_J", out_->blockCount('J') + 1));
}

// ---------------------------------------------------------------- block K

void EcdRun::blockK() {
    Value hasCompanies =
        c_.scalar("SELECT COUNT(*) FROM ECD_EMPRESA_CONSOLIDADA WHERE ID_APURACAO_CONTABIL = :ID",
                  {{"ID", o_.computationId}});
    put(rec("K001").set("IND_DAD", hasCompanies.asInt() > 0 ? "0" : "1"));

    // Mappings of the company's accounts to the consolidated companies' accounts.
    struct Mapping {
        int64_t empresa;
        int64_t conta;
        std::string cls;
    };
    std::unordered_multimap<int64_t, Mapping> mappings;
    Query m(c_,
            "SELECT M.CODIGO_CONTA_CONTABIL, M.CODIGO_EMPRESA, M.CONTA_CONSOLIDADA,"
            " C.CLASSIFICACAO FROM ECD_CONTA_CONSOLIDADA M"
            " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = M.CONTA_CONSOLIDADA"
            " WHERE M.ID_APURACAO_CONTABIL = :ID ORDER BY M.ID_ECD_CONTA_CONSOLIDADA");
    m.bind("ID", o_.computationId);
    for (m.open(); !m.eof(); m.next())
        mappings.emplace(m.field(0).asInt(), Mapping{m.field(1).asInt(), m.field(2).asInt(),
                                                     trimmed(m.field(3).asString())});

    if (consolidated_) {
        auto& k030 = rec("K030");
        const Value& di = field(apuracao_, "DATA_INICIAL");
        const Value& df = field(apuracao_, "DATA_FINAL");
        k030.set("DT_INI", di.isNull() ? std::string() : dateText(di.asDate()));
        k030.set("DT_FIN", df.isNull() ? std::string() : dateText(df.asDate()));
        put(k030);

        // The declarant heads the list (the validator wants its CNPJ in K100,
        // and its own accounts appear in K210), then the consolidated companies.
        Query declarant(c_,
                        "SELECT P.CODIGO_BACEN, E.CODIGO_EMPRESA, E.CGC, E.RAZAO_SOCIAL"
                        " FROM EMPRESA E JOIN PAIS P ON P.ID_PAIS = E.ID_PAIS"
                        " WHERE E.CODIGO_EMPRESA = :E");
        declarant.bind("E", company_);
        Query k100(c_,
                   "SELECT P.CODIGO_BACEN, C.CODIGO_EMPRESA, E.CGC, E.RAZAO_SOCIAL,"
                   " C.PARTICIPACAO, C.PERCENTUAL_CONSOLIDACAO, C.DATA_INICIAL, C.DATA_FINAL"
                   " FROM ECD_EMPRESA_CONSOLIDADA C"
                   " JOIN EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
                   " JOIN PAIS P ON P.ID_PAIS = E.ID_PAIS"
                   " WHERE C.ID_APURACAO_CONTABIL = :ID AND C.CODIGO_EMPRESA <> :E"
                   " ORDER BY C.CODIGO_EMPRESA");
        k100.bind("ID", o_.computationId).bind("E", company_);
        for (Query* q : {&declarant, &k100}) {
            const bool own = q == &declarant;
            for (q->open(); !q->eof(); q->next()) {
                auto& l = rec("K100");
                l.set("COD_PAIS", leftPad(q->field(0).asString(), 5, '0'));
                l.set("EMP_COD", q->field(1).asString());
                l.set("CNPJ", hostdb::routines::SO_NUMERO(q->field(2).asString()).substr(0, 8));
                l.set("NOME", q->field(3).asString());
                const Value hundred(100.0);
                l.setFixed("PER_PART", amountOf(own ? hundred : q->field(4)), 4);
                l.set("EVENTO", "N");
                l.setFixed("PER_CONS", amountOf(own ? hundred : q->field(5)), 4);
                const Value& ini = own ? di : q->field(6);
                const Value& fin = own ? df : q->field(7);
                l.set("DATA_INI_EMP", ini.isNull() ? std::string() : dateText(ini.asDate()));
                l.set("DATA_FIN_EMP", fin.isNull() ? std::string() : dateText(fin.asDate()));
                put(l);
            }
        }

        for (const Account* a : k200Accounts()) {
            auto& l = rec("K200");
            l.set("COD_NAT", twoDigits(a->grupo)).set("IND_CTA", a->synthetic ? "S" : "A");
            l.set("NIVEL", a->nivel).set("COD_CTA", a->cls);
            l.set("COD_CTA_SUP", a->parentCls.value_or("")).set("CTA", trimmed(a->descricao));
            put(l);
            std::vector<Mapping> own;
            auto range = mappings.equal_range(a->id);
            for (auto it = range.first; it != range.second; ++it) own.push_back(it->second);
            std::sort(own.begin(), own.end(), [](const Mapping& x, const Mapping& y) {
                return x.empresa != y.empresa ? x.empresa < y.empresa : x.cls < y.cls;
            });
            // Only companies listed in K100 may appear in K210.
            for (const Mapping& mp : own)
                if (std::find(consolidatedCompanies_.begin(), consolidatedCompanies_.end(),
                              mp.empresa) != consolidatedCompanies_.end())
                    put(rec("K210").set("COD_EMP", mp.empresa).set("COD_CTA", mp.cls));
            if (!a->synthetic && a->grupo >= 1 && a->grupo <= 4)
                put(rec("K210").set("COD_EMP", company_).set("COD_CTA", a->cls));
        }
    }

    // K300: balances at the end of E, own (branch selection list) and mapped
    // (consolidated branch list), less the eliminations of each type.
    struct Eliminated {
        int64_t participante;
        std::string contraCls;
        Decimal valor;
        std::string tipo;
    };
    std::unordered_map<int64_t, std::vector<Eliminated>> eliminated;
    Query el(c_,
             "SELECT V.CODIGO_CONTA_CONTABIL, V.EMPRESA_PARTICIPANTE, C.CLASSIFICACAO, V.VALOR,"
             " V.TIPO FROM ECD_VALOR_ELIMINADO V"
             " LEFT JOIN CONTA_CONTABIL C ON C.CODIGO_CONTA_CONTABIL = V.CONTRA_PARTIDA"
             " WHERE V.ID_APURACAO_CONTABIL = :ID ORDER BY V.ID_ECD_VALOR_ELIMINADO");
    el.bind("ID", o_.computationId);
    for (el.open(); !el.eof(); el.next())
        eliminated[el.field(0).asInt()].push_back(
            {el.field(1).asInt(), trimmed(el.field(2).asString()), amountOf(el.field(3)).rounded(2),
             trimmed(el.field(4).asString())});
    BalanceIndex ownAtEnd(c_, {company_}, e_.addDays(1), e_, kBranchList);
    BalanceIndex mappedAtEnd(c_, consolidatedCompanies_, e_.addDays(1), e_, kConsolidatedList);
    const std::string parte = text(apuracao_, "CODIGO_EMPRESA");
    for (const Account& a : chart_->accounts()) {
        if (a.synthetic || a.grupo < 1 || a.grupo > 4) continue;
        if (!layout_.inactiveAccounts && !a.ativa) continue;
        Decimal aggregated = ownAtEnd.own(a.id).opening();
        auto range = mappings.equal_range(a.id);
        for (auto it = range.first; it != range.second; ++it)
            aggregated += mappedAtEnd.own(it->second.conta).opening();
        auto found = eliminated.find(a.id);
        std::vector<std::string> types;
        if (found == eliminated.end()) {
            types.push_back("D");
        } else {
            for (const auto& v : found->second)
                if (std::find(types.begin(), types.end(), v.tipo) == types.end())
                    types.push_back(v.tipo);
            std::sort(types.begin(), types.end());
        }
        for (const std::string& t : types) {
            // The balance enters each group once, however many values it has.
            Decimal total;
            if (found != eliminated.end())
                for (const auto& v : found->second)
                    if (v.tipo == t) total += v.valor;
            Decimal consolidatedValue = aggregated - (t == "C" ? -total : total);
            if (consolidatedValue.rounded(2).isZero() && !counterparts_.count(a.id)) continue;
            auto& l = rec("K300");
            l.set("COD_CTA", a.cls);
            l.setFixed("VAL_AG", aggregated.abs(), 2).set("IND_VAL_AG", indicatorOf(aggregated));
            l.setFixed("VAL_EL", total, 2).set("IND_VAL_EL", t);
            l.setFixed("VAL_CS", consolidatedValue.abs(), 2);
            l.set("IND_VAL_CS", indicatorOf(consolidatedValue));
            put(l);
            if (found == eliminated.end()) continue;
            for (const auto& v : found->second) {
                if (v.tipo != t) continue;
                auto& k310 = rec("K310");
                k310.set("EMP_COD_PARTE", parte).setFixed("VALOR", v.valor, 2);
                k310.set("IND_VALOR", v.tipo);
                put(k310);
                for (const auto& w : found->second) {
                    if (w.participante != v.participante) continue;
                    auto& k315 = rec("K315");
                    k315.set("EMP_COD_CONTRA", w.participante).set("COD_CONTRA", w.contraCls);
                    k315.setFixed("VALOR", w.valor, 2);
                    k315.set("IND_VALOR", w.tipo == "D" ? "C" : "D");
                    put(k315);
                }
            }
        }
    }

    put(rec("K990").set("QTD_LIN_K", out_->blockCount('K') + 1));
}

// ---------------------------------------------------------------- block 9

void EcdRun::block9() {
    put(rec("9001").set("IND_DAD", "0"));
    std::vector<std::pair<std::string, int64_t>> counts;
    for (const auto& r : layout_.records) {
        if (r.reg == "9900") break;
        int64_t n = out_->count(r.reg);
        if (n > 0) counts.emplace_back(std::string(r.reg), n);
    }
    lines9900_ = static_cast<int64_t>(counts.size()) + 3;
    for (const auto& [reg, n] : counts) put(rec("9900").set("REG_BLC", reg).set("QTD_REG_BLC", n));
    put(rec("9900").set("REG_BLC", "9900").set("QTD_REG_BLC", lines9900_));
    put(rec("9900").set("REG_BLC", "9990").set("QTD_REG_BLC", "1"));
    put(rec("9900").set("REG_BLC", "9999").set("QTD_REG_BLC", "1"));
    put(rec("9990").set("QTD_LIN_9", out_->blockCount('9') + 2));
    totalLines_ = out_->records() + 1;
    put(rec("9999").set("QTD_LIN", totalLines_));
}

}  // namespace sped::ecd
