/*
 * Holds the state of one run and fills it from the database for the block writers. loadRows reads
 * the computation, the company, the chart and the account sets, and calls loadLateEntries where
 * the layout has late entries. books refers to two of the containers filled there, so balances may
 * be asked for only afterwards. The remaining methods hand out records and derive header texts
 * from the loaded rows and the options.
 */
#include "sped/ecd/EcdContext.h"

#include <stdexcept>

#include "hostdb/Query.h"
#include "sped/NumberFormat.h"
#include "sped/ecd/EcdText.h"
#include "util/Rotinas.h"
#include "util/Text.h"

namespace sped::ecd {

using hostdb::Date;
using hostdb::Query;
using hostdb::Value;

// ---------------------------------------------------------------- scratch lists

void ScratchLists::clear(int key) {
    // The items are kept under their key through the connection, not in this object, so queries on
    // the same connection can join against them.
    util::LimpaClausulaIn(c_, key);
}
void ScratchLists::add(int key, int64_t number) {
    util::GravaClausulaIn(c_, key, Value(number));
}
void ScratchLists::add(int key, const std::string& text) {
    util::GravaClausulaIn(c_, key, Value(text));
}

// books gets references to consolidatedCompanies and lateMoves while both are still empty and sees
// what loadRows puts in them later. Both options dates must be set, as they are dereferenced here
// without a check.
EcdContext::EcdContext(hostdb::Connection& connection, SpedWriter& writer,
                       const EcdLayout& ecdLayout, const EcdOptions& options,
                       ScratchLists& scratchLists)
    : c(connection),
      out(writer),
      layout(ecdLayout),
      o(options),
      lists(scratchLists),
      s(*options.start),
      e(*options.end),
      company(options.company),
      books(connection, ecdLayout, options.company, *options.start, *options.end,
            consolidatedCompanies, lateMoves) {}

// Creates the record at its first use and returns the same object from then on, so two callers
// using one reg share its fields. Adding other records doesn't move those already in the map, so
// references stay valid.
SpedRecord& EcdContext::rec(std::string_view reg) {
    auto it = records_.find(reg);
    if (it == records_.end())
        it = records_.emplace(std::string(reg), SpedRecord(reg, layout.fields(reg))).first;
    return it->second;
}

std::string EcdContext::text(const Row& row, const std::string& column) const {
    return field(row, column).asString();
}

// Must run only once: consolidatedCompanies is appended to and lateMoves is summed up, so a second
// call would double them. With a layout that has late entries, the branch list must be filled
// beforehand, because loadLateEntries filters by it.
void EcdContext::loadRows() {
    // The columns the run reads; the stored files of earlier runs stay in the database.
    std::string columns =
        "CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, ESCRITURACAO_CONSOLIDADA,"
        " ECD_FINALIDADE_ESCRITURACAO, ECD_NOME_ARQUIVO_RTF,"
        " CODIGO_MOTIVO_SUBSTITUICAO, ID_ECF_COD_QUALIFICACAO, ID_ECF_PROC_COD_QUALIFICACAO,"
        " ID_ECD_RESP_TERMO_COD_QUALIF";
    // Builds 24 column names from three prefixes and eight endings, such as ECF_CONTADOR_NOME. The
    // RESP_LEGAL columns are added apart because only two of the prefixes have one.
    for (const char* p : {"ECF_CONTADOR_", "ECF_PROCURADOR_", "ECD_RESP_TERMO_"})
        for (const char* f :
             {"NOME", "CNPJ_CPF", "COD_QUALIF", "CRC", "EMAIL", "FONE", "CRC_UF", "CRC_DATA"})
            columns += std::string(", ") + p + f;
    columns += ", ECF_CONTADOR_RESP_LEGAL, ECF_PROCURADOR_RESP_LEGAL";
    Query a(c, "SELECT " + columns + " FROM APURACAO_CONTABIL WHERE ID_APURACAO_CONTABIL = :ID");
    a.bind("ID", o.computationId).open();
    // A computation that isn't found leaves the map empty; nothing is raised at this point.
    if (!a.eof()) apuracao = rowOf(a);
    Query emp(c, "SELECT * FROM EMPRESA WHERE CODIGO_EMPRESA = :E");
    emp.bind("E", company).open();
    if (!emp.eof()) empresa = rowOf(emp);
    form = util::trim(text(empresa, "FORMA_ESCRITURACAO_SPED"));
    consolidated = text(apuracao, "ESCRITURACAO_CONSOLIDADA") == "1";

    // 7. The exercise configuration of the period (its accountant feeds I012).
    Query cfg(c,
              "SELECT CONTADOR_NOME FROM CONFIGURACAO_EXERCICIO WHERE CODIGO_EMPRESA = :E"
              " AND DATA_INICIO >= :S AND DATA_INICIO <= :F AND DATA_FINAL >= :S"
              " AND DATA_FINAL <= :F");
    cfg.bind("E", company).bind("S", s).bind("F", e).open();
    if (!cfg.eof()) contadorNome = cfg.field(0).asString();

    // Loaded once for the whole run, so changes made to accounts in the database afterwards aren't
    // seen.
    chart = std::make_unique<Chart>(c, company);
    Query cc(c,
             "SELECT DISTINCT CODIGO_EMPRESA FROM ECD_EMPRESA_CONSOLIDADA"
             " WHERE ID_APURACAO_CONTABIL = :ID AND CODIGO_EMPRESA <> :E");
    cc.bind("ID", o.computationId).bind("E", company);
    for (cc.open(); !cc.eof(); cc.next()) consolidatedCompanies.push_back(cc.field(0).asInt());
    Query cp(c,
             "SELECT DISTINCT CONTRA_PARTIDA FROM ECD_VALOR_ELIMINADO"
             " WHERE ID_APURACAO_CONTABIL = :ID AND CONTRA_PARTIDA IS NOT NULL");
    cp.bind("ID", o.computationId);
    for (cp.open(); !cp.eof(); cp.next()) counterparts.insert(cp.field(0).asInt());
    Query ea(c,
             "SELECT DISTINCT CODIGO_CONTA_CONTABIL FROM ECD_VALOR_ELIMINADO"
             " WHERE ID_APURACAO_CONTABIL = :ID");
    ea.bind("ID", o.computationId);
    for (ea.open(); !ea.eof(); ea.next()) eliminatedAccounts.insert(ea.field(0).asInt());
    // Without this, lateMoves stays empty and EcdBooks leaves the balances as read. lateAccounts
    // takes the accounts of every late entry of the computation, whatever its date or branch,
    // while the amounts are limited to those before the period.
    if (layout.lateEntries) {
        Query la(c,
                 "SELECT DISTINCT I.CODIGO_CONTA_CONTABIL FROM LANCAMENTO_EXTEMPORANEO X"
                 " JOIN ITEM_LANCAMENTO_CONTABIL I"
                 "  ON I.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
                 " WHERE X.ID_APURACAO_CONTABIL = :ID");
        la.bind("ID", o.computationId);
        for (la.open(); !la.eof(); la.next()) lateAccounts.insert(la.field(0).asInt());
        loadLateEntries();
    }
}

void EcdContext::loadLateEntries() {
    // The computation's late entries of the company dated before the period
    // are written at its end (IND_LCTO "X"): their amounts leave the opening
    // balances, which the previous book already closed without them, and join
    // the movement of the month the file dates them in.
    Query q(c,
            "SELECT I.CODIGO_CONTA_CONTABIL, I.TIPO, UNIDADES_VALOR(I.VALOR),"
            " COALESCE(I.ID_FILIAL, 0) FROM LANCAMENTO_EXTEMPORANEO X"
            " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
            " JOIN ITEM_LANCAMENTO_CONTABIL I"
            "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
            " WHERE X.ID_APURACAO_CONTABIL = :ID AND L.CODIGO_EMPRESA = :E"
            " AND L.DATA > :D1980 AND L.DATA < :S AND " +
                std::string(kInBranchList));
    q.bind("ID", o.computationId).bind("E", company).bind("D1980", Date(1980, 1, 1)).bind("S", s);
    for (q.open(); !q.eof(); q.next()) {
        // The first item of an account creates a zeroed balance and later ones add to it. Openings
        // are signed with debits positive: a head office debit of 100 and a branch credit of 30
        // give debits 100, credits 30, headOpening 100 and branchOpening -30. EcdBooks subtracts
        // these openings again. A TIPO other than "D" counts as a credit.
        AccountBalance& m = lateMoves[q.field(0).asInt()];
        const Decimal v = Decimal::fromUnits(q.field(2).asInt());
        const bool debit = util::trim(q.field(1).asString()) == "D";
        (debit ? m.debits : m.credits) += v;
        (q.field(3).asInt() == 0 ? m.headOpening : m.branchOpening) += debit ? v : -v;
    }
    q.close();
    // One dated inside the period is an ordinary entry of the journal: said so.
    Query in(c,
             "SELECT L.ID_LANCAMENTO_CONTABIL, L.DATA FROM LANCAMENTO_EXTEMPORANEO X"
             " JOIN LANCAMENTO_CONTABIL L ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
             " WHERE X.ID_APURACAO_CONTABIL = :ID AND L.CODIGO_EMPRESA = :E AND L.DATA >= :S"
             " AND L.DATA < :F1 ORDER BY L.DATA, L.ID_LANCAMENTO_CONTABIL");
    in.bind("ID", o.computationId).bind("E", company).bind("S", s).bind("F1", e.addDays(1));
    for (in.open(); !in.eof(); in.next())
        notes.push_back("O lançamento extemporâneo " + in.field(0).asString() + ", de " +
                        in.field(1).asDate().toDmy() +
                        ", tem data dentro do período e foi escrito como lançamento comum.");
}

// Turns the parser's exception into an error that quotes the trimmed input, so the user can see
// which value was refused.
std::string EcdContext::numOrd() const {
    try {
        return formatGeneral(Decimal::parse(util::trim(o.order)));
    } catch (const std::invalid_argument&) {
        throw std::runtime_error("'" + util::trim(o.order) + "' não é um número válido");
    }
}

// Depends on form, which loadRows sets; an unknown or still empty form gives an empty text, not an
// error.
std::string EcdContext::natLivr() const {
    if (form == "G") return "LIVRO DIÁRIO";
    if (form == "R") return "LIVRO DIÁRIO COM ESCRITURAÇÃO RESUMIDA";
    if (form == "A") return "LIVRO DIÁRIO AUXILIAR AO DIÁRIO COM ESCRITURAÇÃO RESUMIDA";
    if (form == "B") return "LIVRO BALANCETES DIÁRIOS E BALANÇO";
    if (form == "Z") return "RAZÃO AUXILIAR";
    return "";
}

}  // namespace sped::ecd
