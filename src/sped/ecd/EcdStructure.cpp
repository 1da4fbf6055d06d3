#include "sped/ecd/EcdStructure.h"

namespace sped::ecd {

const StructureRules& ecdStructure900() {
    static const StructureRules rules = [] {
        StructureRules r;
        // Registers this system never writes (block C, 0150, I020, I053 ...)
        // are left out: one of them in a written file is a fault as well.
        r.fieldCounts = {
            {"0000", 23}, {"0001", 2}, {"0007", 3},  {"0020", 8},  {"0035", 3},  {"0990", 2},
            {"I001", 2},  {"I010", 3}, {"I012", 5},  {"I015", 2},  {"I030", 12}, {"I050", 8},
            {"I051", 3},  {"I052", 3}, {"I075", 3},  {"I100", 4},  {"I150", 3},  {"I155", 9},
            {"I200", 6},  {"I250", 9}, {"I300", 2},  {"I310", 5},  {"I350", 2},  {"I355", 5},
            {"I500", 2},  {"I510", 7}, {"I990", 2},  {"J001", 2},  {"J005", 5},  {"J100", 12},
            {"J150", 13}, {"J801", 7}, {"J900", 8},  {"J930", 12}, {"J932", 11}, {"J990", 2},
            {"K001", 2},  {"K030", 3}, {"K100", 10}, {"K200", 7},  {"K210", 3},  {"K300", 8},
            {"K310", 4},  {"K315", 5}, {"K990", 2},  {"9001", 2},  {"9900", 3},  {"9990", 2},
            {"9999", 2},
        };
        // The parameterised ledger: one field per I510 line.
        r.fieldsDeclaredBy = {{"I550", "I510"}, {"I555", "I510"}};
        // The verification term carries the document's own lines.
        r.spanningEnd = {{"J801", "J801FIM"}};
        // QTD_LIN of the opening and closing terms.
        r.totalLineFields = {{"I030", 5}, {"J900", 6}};
        return r;
    }();
    return rules;
}

}  // namespace sped::ecd
