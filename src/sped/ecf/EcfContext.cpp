/*
 * Decides which taxation forms open the K030 and M030 lists, and closes blocks.
 */
#include "sped/ecf/EcfContext.h"

namespace sped::ecf {

bool EcfHeader::taxFormCondition() const {
    if (!formaTributacao) return false;
    switch (*formaTributacao) {
        case 1:
        case 2:
        case 3:
        case 4:
            return true;
        case 5:
        case 7:
        case 8:
        case 9:
            return tipEscPre == "C";
        default:
            return false;
    }
}

void EcfContext::closeBlock(char block, std::string_view reg) {
    // The closing line counts itself: 10 lines already written give 11.
    record(reg).set("QTD_LIN", out.blockCount(block) + 1).write(out);
}

}  // namespace sped::ecf
