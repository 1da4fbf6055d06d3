#include "sped/ecd/ItemHistories.h"

#include <algorithm>
#include <climits>

#include "hostdb/Query.h"
#include "hostdb/ScratchKeys.h"

namespace sped::ecd {

using hostdb::Query;
using hostdb::Value;

namespace {

const std::string kInBranchList =
    hostdb::scratch::inIntegerList("COALESCE(I.ID_FILIAL, 0)", hostdb::scratch::kBranches);
constexpr const char* kFlagged = "COALESCE(H.ENVIA_NUM_LANC_ECD, 0) = 1";
constexpr int64_t kLargest = 999'999'999'999'999'999;  // 18 digits

// Text into a string kept from line to line (its storage reused).
void assign(std::string& to, const Value& v) {
    if (const std::string* t = v.textIf())
        to.assign(*t);
    else
        to = v.asString();
}

// Item number, history, document, entry text, item text; one row per item.
const std::string kJoinedColumns =
    "SELECT I.ID_ITEM_LANCAMENTO, L.ID_HISTORICO, L.DOCUMENTO, L.COMPLEMENTO, I.COMPLEMENTO";

}  // namespace

// One ordered run of lines: either a single query carrying every column, or
// the items of one number length matched to the period's entries.
class ItemHistories::Source {
  public:
    // A query that gives the five joined columns in code order.
    explicit Source(std::unique_ptr<Query> joined) : items_(std::move(joined)) {}
    // Items (number, entry, text) of one length, and the period's entries.
    // The entries query reads the entries numbered from `first` to `last`.
    Source(std::unique_ptr<Query> items, std::unique_ptr<Query> entries,
           std::unique_ptr<Query> lookup, int64_t first, int64_t last, const ItemHistories& owner)
        : items_(std::move(items)),
          entries_(std::move(entries)),
          lookup_(std::move(lookup)),
          owner_(&owner),
          first_(first),
          last_(last) {}

    void start() {
        items_->open();
        if (entries_) entries_->open();
        settle();
    }
    bool done() const { return items_->eof(); }
    const std::string& head() const { return head_; }

    void fill(Line& out) const {
        const Query& e = entries_ ? *entry_ : *items_;
        out.code = head_;
        assign(out.documento, e.field(2));
        assign(out.complLanc, e.field(3));
        assign(out.complItem, items_->field(entries_ ? 2 : 4));
    }
    int64_t historyId() const { return (entries_ ? entry_ : items_.get())->field(1).asInt(); }

    void advance() {
        items_->next();
        settle();
    }

  private:
    // Moves to the first item, from the current one, that has a line.
    void settle() {
        for (; !items_->eof(); items_->next())
            if (!entries_ || matchEntry()) {
                head_ = std::to_string(items_->field(0).asInt());
                return;
            }
    }

    // Finds the current item's entry among the period's entries whose history
    // carries the number.
    bool matchEntry() {
        const int64_t e = items_->field(1).asInt();
        if (e >= floor_ && e >= first_ && e <= last_) {
            floor_ = e;
            while (!entries_->eof() && entries_->field(0).asInt() < e) entries_->next();
            entry_ = entries_.get();
            return !entries_->eof() && entries_->field(0).asInt() == e &&
                   owner_->flagged_.count(entries_->field(1).asInt());
        }
        // Numbered out of order: the cursor has passed this entry, or never
        // reads it.
        lookup_->bind("ID", e).open();
        entry_ = lookup_.get();
        return !lookup_->eof() && owner_->flagged_.count(lookup_->field(1).asInt());
    }

    std::unique_ptr<Query> items_;
    std::unique_ptr<Query> entries_;
    std::unique_ptr<Query> lookup_;
    const ItemHistories* owner_ = nullptr;
    const Query* entry_ = nullptr;
    int64_t first_ = INT64_MIN, last_ = INT64_MAX;
    int64_t floor_ = INT64_MIN;
    std::string head_;
};

ItemHistories::ItemHistories(hostdb::Connection& c, const Period& p) : c_(c) {
    {
        Query h(c_, "SELECT H.ID_HISTORICO, H.DESCRICAO FROM HISTORICO H WHERE " +
                        std::string(kFlagged));
        for (h.open(); !h.eof(); h.next())
            flagged_.emplace(h.field(0).asInt(), h.field(1).asString());
    }
    const hostdb::Date after = p.end.addDays(1);
    auto withPeriod = [&](Query& q) -> Query& {
        if (q.hasParam("E")) q.bind("E", p.company).bind("S", p.start).bind("F1", after);
        if (q.hasParam("ID")) q.bind("ID", *p.lateComputation);
        return q;
    };
    if (!flagged_.empty()) {
        // The items of the period's entries lie between the smallest and the
        // largest item of the entries numbered like them.
        Value entryLo, entryHi, lo, hi;
        {
            Query w(c_,
                    "SELECT MIN(ID_LANCAMENTO_CONTABIL), MAX(ID_LANCAMENTO_CONTABIL)"
                    " FROM LANCAMENTO_CONTABIL WHERE CODIGO_EMPRESA = :E AND DATA >= :S"
                    " AND DATA < :F1");
            withPeriod(w).open();
            entryLo = w.field(0);
            entryHi = w.field(1);
        }
        if (!entryLo.isNull()) {
            Query w(c_,
                    "SELECT MIN(ID_ITEM_LANCAMENTO), MAX(ID_ITEM_LANCAMENTO)"
                    " FROM ITEM_LANCAMENTO_CONTABIL"
                    " WHERE ID_LANCAMENTO_CONTABIL >= :A AND ID_LANCAMENTO_CONTABIL <= :B");
            w.bind("A", entryLo).bind("B", entryHi).open();
            lo = w.field(0);
            hi = w.field(1);
        }
        // A unary "+" keeps SQLite reading along the key instead of the
        // company/date index (which would need a sort); the server plans alone.
        const std::string plus = c_.backend() == hostdb::Backend::Sqlite ? "+" : "";
        const std::string entryColumns =
            "SELECT L.ID_LANCAMENTO_CONTABIL, L.ID_HISTORICO, L.DOCUMENTO, L.COMPLEMENTO"
            " FROM LANCAMENTO_CONTABIL L WHERE " +
            plus + "L.CODIGO_EMPRESA = :E AND " + plus + "L.DATA >= :S AND " + plus +
            "L.DATA < :F1";
        if (!lo.isNull() && lo.asInt() >= 1 && hi.asInt() <= kLargest) {
            const int64_t from = lo.asInt(), to = hi.asInt();
            for (int64_t first = 1; first <= to && first <= kLargest; first *= 10) {
                const int64_t last = first * 10 - 1;
                if (last < from) continue;
                auto items = std::make_unique<Query>(
                    c_,
                    "SELECT I.ID_ITEM_LANCAMENTO, I.ID_LANCAMENTO_CONTABIL, I.COMPLEMENTO"
                    " FROM ITEM_LANCAMENTO_CONTABIL I"
                    " WHERE I.ID_ITEM_LANCAMENTO >= :LO AND I.ID_ITEM_LANCAMENTO <= :HI"
                    " AND " +
                        plus + "I.ID_LANCAMENTO_CONTABIL >= :A AND " + plus +
                        "I.ID_LANCAMENTO_CONTABIL <= :B AND " + std::string(kInBranchList) +
                        " ORDER BY I.ID_ITEM_LANCAMENTO");
                const int64_t lo = std::max(first, from), hi = std::min(last, to);
                items->bind("LO", lo).bind("HI", hi);
                items->bind("A", entryLo).bind("B", entryHi);
                // Items are numbered along with their entries: the entries of
                // this length lie between those of its first and last items.
                // Reading only them spares the server a sort of the whole
                // period for each length; an entry outside is looked up alone.
                auto entryOf = [&](const char* order) {
                    Value v = c_.scalar(std::string("SELECT ID_LANCAMENTO_CONTABIL FROM "
                                                    "ITEM_LANCAMENTO_CONTABIL WHERE "
                                                    "ID_ITEM_LANCAMENTO >= :LO AND "
                                                    "ID_ITEM_LANCAMENTO <= :HI ORDER BY "
                                                    "ID_ITEM_LANCAMENTO ") +
                                            order + " LIMIT 1",
                                        {{"LO", lo}, {"HI", hi}});
                    return std::clamp(v.isNull() ? entryLo.asInt() : v.asInt(), entryLo.asInt(),
                                      entryHi.asInt());
                };
                const int64_t a = entryOf("ASC"), b = entryOf("DESC");
                const int64_t rangeLo = std::min(a, b), rangeHi = std::max(a, b);
                // Only entries whose history carries the number: an item of
                // another finds none and is passed over.
                auto entries = std::make_unique<Query>(
                    c_, entryColumns +
                            " AND L.ID_LANCAMENTO_CONTABIL >= :A AND L.ID_LANCAMENTO_CONTABIL <= :B"
                            " AND " +
                            plus +
                            "L.ID_HISTORICO IN (SELECT H.ID_HISTORICO FROM HISTORICO H WHERE " +
                            kFlagged + ") ORDER BY L.ID_LANCAMENTO_CONTABIL");
                withPeriod(*entries).bind("A", rangeLo).bind("B", rangeHi);
                auto lookup = std::make_unique<Query>(
                    c_, entryColumns + " AND L.ID_LANCAMENTO_CONTABIL = :ID");
                // :ID here is the entry, not the computation.
                lookup->bind("E", p.company).bind("S", p.start).bind("F1", after);
                sources_.push_back(std::make_unique<Source>(std::move(items), std::move(entries),
                                                            std::move(lookup), rangeLo, rangeHi,
                                                            *this));
            }
        } else if (!lo.isNull()) {  // numbers out of that range: the database sorts them
            auto q = std::make_unique<Query>(
                c_, kJoinedColumns +
                        " FROM LANCAMENTO_CONTABIL L"
                        " JOIN ITEM_LANCAMENTO_CONTABIL I"
                        "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                        " JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO"
                        " WHERE L.CODIGO_EMPRESA = :E AND L.DATA >= :S AND L.DATA < :F1 AND " +
                        kInBranchList + " AND " + kFlagged +
                        " ORDER BY CAST(I.ID_ITEM_LANCAMENTO AS VARCHAR(20))");
            withPeriod(*q);
            sources_.push_back(std::make_unique<Source>(std::move(q)));
        }
        if (p.lateComputation) {
            auto q = std::make_unique<Query>(
                c_, kJoinedColumns +
                        " FROM LANCAMENTO_EXTEMPORANEO X"
                        " JOIN LANCAMENTO_CONTABIL L"
                        "  ON L.ID_LANCAMENTO_CONTABIL = X.ID_LANCAMENTO_CONTABIL"
                        " JOIN ITEM_LANCAMENTO_CONTABIL I"
                        "  ON I.ID_LANCAMENTO_CONTABIL = L.ID_LANCAMENTO_CONTABIL"
                        " JOIN HISTORICO H ON H.ID_HISTORICO = L.ID_HISTORICO"
                        " WHERE X.ID_APURACAO_CONTABIL = :ID AND " +
                        kInBranchList + " AND " + kFlagged +
                        " ORDER BY CAST(I.ID_ITEM_LANCAMENTO AS VARCHAR(20))");
            withPeriod(*q);
            sources_.push_back(std::make_unique<Source>(std::move(q)));
        }
    }
    for (auto& s : sources_) s->start();
}

ItemHistories::~ItemHistories() = default;

bool ItemHistories::next(Line& out) {
    Source* best = nullptr;
    for (auto& s : sources_)
        if (!s->done() && (!best || s->head() < best->head())) best = s.get();
    if (!best) return false;
    best->fill(out);
    auto d = flagged_.find(best->historyId());
    if (d == flagged_.end())
        out.history.clear();
    else
        out.history.assign(d->second);
    best->advance();
    return true;
}

}  // namespace sped::ecd
