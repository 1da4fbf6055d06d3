#include "sped/ecf/EcfStructure.h"

namespace sped::ecf {

const StructureRules& ecfStructure0010() {
    static const StructureRules rules = [] {
        StructureRules r;
        // Only the registers of the blocks this system writes (0, J, K, L, M,
        // V, W, Y and 9): any other in a written file is a fault as well.
        r.fieldCounts = {
            {"0000", 15}, {"0001", 2},  {"0010", 13}, {"0020", 31}, {"0021", 17}, {"0030", 12},
            {"0035", 3},  {"0930", 7},  {"0990", 2},  {"J001", 2},  {"J050", 8},  {"J051", 3},
            {"J100", 4},  {"J990", 2},  {"K001", 2},  {"K030", 4},  {"K155", 9},  {"K156", 8},
            {"K355", 5},  {"K356", 4},  {"K915", 18}, {"K935", 10}, {"K990", 2},  {"L001", 2},
            {"L030", 4},  {"L100", 13}, {"L200", 2},  {"L210", 4},  {"L300", 9},  {"L990", 2},
            {"M001", 2},  {"M010", 10}, {"M030", 4},  {"M300", 7},  {"M305", 4},  {"M310", 5},
            {"M312", 2},  {"M350", 7},  {"M355", 4},  {"M360", 5},  {"M362", 2},  {"M990", 2},
            {"V001", 2},  {"V990", 2},  {"W001", 2},  {"W990", 2},  {"Y001", 2},  {"Y600", 17},
            {"Y990", 2},  {"9001", 2},  {"9900", 5},  {"9990", 2},  {"9999", 2},
        };
        return r;
    }();
    return rules;
}

}  // namespace sped::ecf
