// Block 9 of the ECF: one 9900 line per register present, in the layout's
// order, then the closing counts.
#include <string>
#include <utility>
#include <vector>

#include "sped/ecf/EcfContext.h"

namespace sped::ecf {

void writeBlock9(EcfContext& ctx) {
    ctx.record("9001").set("IND_DAD", "0").write(ctx.out);

    // The registers of block 9 itself are counted ahead: 9900 lists its own
    // lines, 9990 and 9999 come once each.
    std::vector<std::pair<std::string, int64_t>> lines;
    size_t self = 0;
    for (const auto& rec : ctx.layout.records) {
        int64_t n = 0;
        if (rec.reg == "9900") {
            n = -1;  // filled in below
        } else if (rec.reg == "9990" || rec.reg == "9999") {
            n = 1;
        } else {
            n = ctx.out.count(rec.reg);
        }
        if (n == 0) continue;
        if (n < 0) self = lines.size();
        lines.emplace_back(std::string(rec.reg), n);
    }
    if (self < lines.size() && lines[self].second < 0)
        lines[self].second = static_cast<int64_t>(lines.size());
    for (const auto& [reg, n] : lines) {
        auto r = ctx.record("9900");
        r.set("REG_BLC", reg);
        r.set("QTD_REG_BLC", n);
        r.write(ctx.out);
    }

    // 9990 counts block 9 with itself and 9999; 9999 the whole file.
    ctx.record("9990").set("QTD_LIN", ctx.out.blockCount('9') + 2).write(ctx.out);
    ctx.record("9999").set("QTD_LIN", ctx.out.records() + 1).write(ctx.out);
}

}  // namespace sped::ecf
