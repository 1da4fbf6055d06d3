#pragma once
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sped {

// What a file kind's layout publishes about its lines, for the structural
// check of a written file. Field counts include the register code itself, as
// the layouts number their fields (REG is field 1).
struct StructureRules {
    std::map<std::string, int, std::less<>> fieldCounts;
    // Registers whose fields are declared by the lines of another register
    // (the ECD's parameterised ledger: I550 and I555 have one field per I510
    // line): 1 + the number of lines of that register written before.
    std::map<std::string, std::string, std::less<>> fieldsDeclaredBy;
    // Registers whose text field may span physical lines, with the last
    // field's value that ends the record (the ECD's J801 ends with "J801FIM").
    std::map<std::string, std::string, std::less<>> spanningEnd;
    // Fields (register, field number as in the layout) that carry the file's
    // total line count (the ECD's I030 and J900).
    std::vector<std::pair<std::string, int>> totalLineFields;
};

// A structural fault of a written file; line() is the physical line (from 1)
// of the record at fault.
class SpedStructureError : public std::runtime_error {
  public:
    SpedStructureError(int64_t line, const std::string& text);
    int64_t line() const { return line_; }

  private:
    int64_t line_;
};

struct StructureSummary {
    int64_t records = 0;  // a record spanning several lines counts once
    std::map<std::string, int64_t, std::less<>> perRegister;
};

// Reads the file once and checks: every record starts with "|" and ends with
// "|" CR LF; its register is in the rules with its number of fields; the
// file opens with 0000 and closes with 9999; each block is one run of lines,
// and its closing register (X990) holds the block's line count; the 9900
// lines list every register present, once, with its count and nothing else;
// 9999 and the total-line fields hold the file's line count. Throws
// SpedStructureError at the first fault.
StructureSummary checkSpedStructure(const std::string& path, const StructureRules& rules);

}  // namespace sped
