#include "sped/ecd/Journal.h"

#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Query.h"
#include "sped/NumberFormat.h"
#include "sped/SpedRecord.h"
#include "sped/SqlAmounts.h"

namespace sped::ecd {

using hostdb::Query;

std::string itemHistoryPrefix(hostdb::Connection& c) {
    std::vector<std::string> codes;
    Query q(c, "SELECT CODIGO_HISTORICO FROM HISTORICO WHERE CODIGO_HISTORICO IS NOT NULL");
    for (q.open(); !q.eof(); q.next()) codes.push_back(q.field(0).asString());
    std::string prefix = "L";
    for (;;) {
        bool taken = false;
        for (const auto& code : codes)
            if (code.compare(0, prefix.size(), prefix) == 0) taken = true;
        if (!taken) return prefix;
        prefix += 'L';
    }
}

void writeJournal(hostdb::Connection& c, const JournalScope& scope, const EcdLayout& layout,
                  const Chart& chart, SpedWriter& out, const std::atomic<bool>* cancel) {
    // The few histories are held in memory rather than joined to every item,
    // and the branch selection is checked here, so the query needs nothing
    // of the session that asked for the journal.
    // Amounts in units: the server converts its exact numerics; SQLite's
    // doubles are converted here, which spares a function call per item.
    const bool lite = c.backend() == hostdb::Backend::Sqlite;
    auto columns = [lite](const std::string& ext, const std::string& motivo) {
        return "SELECT L.ID_LANCAMENTO_CONTABIL, L.DATA, L.ORIGEM, L.DOCUMENTO, " + ext +
               " AS EXT, " + motivo +
               " AS MOTIVO, I.CODIGO_CONTA_CONTABIL, I.CODIGO_OBJETO_CUSTO, " +
               (lite ? "I.VALOR" : "UNIDADES_VALOR(I.VALOR)") +
               " AS VALOR, I.TIPO,"
               " I.ID_ITEM_LANCAMENTO, L.ID_HISTORICO, I.ID_FILIAL"
               " FROM LANCAMENTO_CONTABIL L"
               " JOIN ITEM_LANCAMENTO_CONTABIL I"
               "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL";
    };
    struct History {
        std::string codigo;
        bool byItem;
    };
    std::unordered_map<int64_t, History> histories;
    Query hq(c, "SELECT ID_HISTORICO, CODIGO_HISTORICO, ENVIA_NUM_LANC_ECD FROM HISTORICO");
    for (hq.open(); !hq.eof(); hq.next())
        histories.emplace(hq.field(0).asInt(),
                          History{hq.field(1).asString(), hq.field(2).asInt() == 1});
    std::string sql = columns("0", "CAST(NULL AS VARCHAR(10))") +
                      " WHERE L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1";
    if (scope.lateComputation)
        // Late entries of the computation, placed by their own date; one that
        // falls inside the period is already written above.
        sql += " UNION ALL " + columns("1", "X.MOTIVO") +
               " JOIN LANCAMENTO_EXTEMPORANEO X"
               "  ON X.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
               " WHERE X.ID_APURACAO_CONTABIL = :ID AND L.DATA > :D1980"
               " AND NOT (L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1)";
    // The item breaks ties inside an entry, so its items keep their order.
    sql += " ORDER BY 2, 4, 1, 11";
    Query q(c, sql);
    q.bind("E", scope.company).bind("S", scope.start).bind("F1", scope.end.addDays(1));
    if (scope.lateComputation)
        q.bind("ID", *scope.lateComputation).bind("D1980", hostdb::Date(1980, 1, 1));

    // One entry's items at a time; the slots are reused from entry to entry.
    struct Item {
        const std::string* cls;
        std::string ccus;
        std::string valor;
        std::string tipo;
        std::string codHist;
        std::string hist;
    };
    std::vector<Item> items;
    size_t used = 0;
    int64_t entry = -1;
    hostdb::Date entryDate;
    bool late = false;
    int64_t origem = 0;
    Decimal debits;

    SpedRecord h("I200", layout.fields("I200"));
    SpedRecord l("I250", layout.fields("I250"));
    const int hNum = h.indexOf("NUM_LCTO"), hDate = h.indexOf("DT_LCTO"),
              hValue = h.indexOf("VL_LCTO"), hInd = h.indexOf("IND_LCTO"),
              hExt = h.indexOf("DT_LCTO_EXT");
    const int lCta = l.indexOf("COD_CTA"), lCcus = l.indexOf("COD_CCUS"),
              lValue = l.indexOf("VL_DC"), lInd = l.indexOf("IND_DC"),
              lHist = l.indexOf("COD_HIST_PAD"), lText = l.indexOf("HIST");
    const std::string periodEnd = scope.end.toDDMMYYYY();
    auto flush = [&] {
        if (entry < 0) return;
        if (used > 0 && debits.units() > 0) {
            h.setAt(hNum, std::to_string(entry));
            h.setAt(hDate, late ? periodEnd : entryDate.toDDMMYYYY());
            h.setAt(hValue, formatGeneral(debits));
            h.setAt(hInd, late ? "X" : origem == 9 ? "E" : "N");
            h.setAt(hExt, late ? entryDate.toDDMMYYYY() : "");
            h.write(out);
            for (size_t k = 0; k < used; ++k) {
                const Item& it = items[k];
                l.setAt(lCta, *it.cls).setAt(lCcus, it.ccus).setAt(lValue, it.valor);
                l.setAt(lInd, it.tipo).setAt(lHist, it.codHist);
                l.setAt(lText, it.hist);
                l.write(out);
            }
        }
        used = 0;
        debits = Decimal();
    };

    int64_t rows = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (cancel && (++rows & 0xFFF) == 0 && cancel->load(std::memory_order_relaxed))
            throw std::runtime_error("Geração interrompida");
        const int64_t id = q.field(0).asInt();
        if (id != entry) {
            flush();
            entry = id;
            entryDate = q.field(1).asDate();
            origem = q.field(2).asInt();
            late = q.field(4).asInt() == 1;
        }
        // Items of a branch out of the selection count nowhere, not even in
        // the entry's value.
        if (!scope.branches.count(q.field(12).isNull() ? 0 : q.field(12).asInt())) continue;
        const std::string tipo = q.field(9).asString();
        const int64_t units = lite ? unitsOf(q.field(8)) : q.field(8).asInt();  // null read as 0
        if (tipo == "D") debits += Decimal::fromUnits(units);
        const Account* a = chart.find(q.field(6).asInt());
        if (!a || !a->levelOk()) continue;
        if (!layout.inactiveAccounts && !a->ativa) continue;
        if (used == items.size()) items.emplace_back();
        Item& it = items[used++];
        it.cls = &a->clsRaw;  // as stored
        it.ccus = q.field(7).asString();
        it.valor = formatGeneral(Decimal::fromUnits(units));
        it.tipo = tipo;
        it.codHist.clear();
        auto hist = q.field(11).isNull() ? histories.end() : histories.find(q.field(11).asInt());
        if (hist != histories.end())
            it.codHist = (layout.historyByItem && hist->second.byItem)
                             ? scope.itemCodePrefix + std::to_string(q.field(10).asInt())
                             : hist->second.codigo;
        it.hist = late ? q.field(5).asString() : std::string();
    }
    flush();
}

}  // namespace sped::ecd
