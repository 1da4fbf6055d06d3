#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostdb/Connection.h"
#include "hostdb/Date.h"

namespace sped::ecd {

// The items of the period (and of the late entries) whose history carries
// the item's number (HISTORICO.ENVIA_NUM_LANC_ECD = 1), in the text order of
// that number, each with the texts its I075 description is made of. Items of
// the selected branches only (scratch list 3).
//
// Nothing is sorted for the period: the items are read along their key, one
// stream per length of the number (numbers of one length are in text order
// when in numeric order), and matched to their entries by a cursor over the
// period's entries that moves forward with them — items are normally numbered
// in the order of their entries; an item whose entry lies behind the cursor is
// looked up on its own, so any numbering gives the same lines.
class ItemHistories {
  public:
    struct Period {
        int64_t company = 0;
        hostdb::Date start, end;                 // inclusive
        std::optional<int64_t> lateComputation;  // its late entries too
    };
    struct Line {
        std::string code;       // the item's number
        std::string history;    // the history's description
        std::string documento;  // the entry's
        std::string complLanc;  // the entry's text
        std::string complItem;  // the item's text
    };

    ItemHistories(hostdb::Connection& c, const Period& p);
    ~ItemHistories();

    // The next line in code order (codes repeat only if an item is both in the
    // period and a late entry); false at the end.
    bool next(Line& out);

  private:
    class Source;
    hostdb::Connection& c_;
    // History id -> description, for the histories that carry the number.
    std::unordered_map<int64_t, std::string> flagged_;
    std::vector<std::unique_ptr<Source>> sources_;
};

}  // namespace sped::ecd
