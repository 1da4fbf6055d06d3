#include "sped/Block9.h"

#include <string>
#include <utility>
#include <vector>

#include "sped/SpedRecord.h"

namespace sped {

Block9Counts writeBlock9(SpedWriter& out, const Layout& layout) {
    auto record = [&](std::string_view reg) { return SpedRecord(reg, layout.fields(reg)); };
    record("9001").set("IND_DAD", "0").write(out);

    // The registers of block 9 itself are counted ahead: 9900 lists its own
    // lines, 9990 and 9999 come once each.
    std::vector<std::pair<std::string, int64_t>> lines;
    size_t self = 0;
    for (const auto& rec : layout.records) {
        int64_t n = 0;
        if (rec.reg == "9900") {
            n = -1;  // filled in below
        } else if (rec.reg == "9990" || rec.reg == "9999") {
            n = 1;
        } else {
            n = out.count(rec.reg);
        }
        if (n == 0) continue;
        if (n < 0) self = lines.size();
        lines.emplace_back(std::string(rec.reg), n);
    }
    Block9Counts counts;
    if (self < lines.size() && lines[self].second < 0)
        lines[self].second = counts.lines9900 = static_cast<int64_t>(lines.size());
    for (const auto& [reg, n] : lines)
        record("9900").set("REG_BLC", reg).set("QTD_REG_BLC", n).write(out);

    // 9990 counts block 9 with itself and 9999; 9999 the whole file. The one
    // field of 9990 is named differently in each file.
    record("9990").setAt(0, std::to_string(out.blockCount('9') + 2)).write(out);
    counts.totalLines = out.records() + 1;
    record("9999").set("QTD_LIN", counts.totalLines).write(out);
    return counts;
}

}  // namespace sped
