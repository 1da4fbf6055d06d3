/*
 * Closes the file with its own tallies: a 9900 line per record type already written, then the
 * block and file totals. The counts come from ctx.out, so the other blocks must be in it by now.
 */
#include "sped/ecd/EcdContext.h"

namespace sped::ecd {

void writeBlock9(EcdContext& ctx) {
    ctx.put(ctx.rec("9001").set("IND_DAD", "0"));
    std::vector<std::pair<std::string, int64_t>> counts;
    for (const auto& r : ctx.layout.records) {
        if (r.reg == "9900") break;
        int64_t n = ctx.out.count(r.reg);
        if (n > 0) counts.emplace_back(std::string(r.reg), n);
    }
    // The three added are the 9900 lines for 9900, 9990 and 9999: five counted types give 8.
    ctx.lines9900 = static_cast<int64_t>(counts.size()) + 3;
    for (const auto& [reg, n] : counts)
        ctx.put(ctx.rec("9900").set("REG_BLC", reg).set("QTD_REG_BLC", n));
    ctx.put(ctx.rec("9900").set("REG_BLC", "9900").set("QTD_REG_BLC", ctx.lines9900));
    ctx.put(ctx.rec("9900").set("REG_BLC", "9990").set("QTD_REG_BLC", "1"));
    ctx.put(ctx.rec("9900").set("REG_BLC", "9999").set("QTD_REG_BLC", "1"));
    // Adds 9990 itself and the 9999 still to come.
    ctx.put(ctx.rec("9990").set("QTD_LIN_9", ctx.out.blockCount('9') + 2));
    ctx.totalLines = ctx.out.records() + 1;
    ctx.put(ctx.rec("9999").set("QTD_LIN", ctx.totalLines));
}

}  // namespace sped::ecd
