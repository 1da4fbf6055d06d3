/*
 * Checks how a row of values becomes one delimited line ending in CR LF. LinhaSped returns the
 * line as text, while GravaLinhaSped writes it to a stream and reports failure by exception.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "hostdb/Errors.h"
#include "util/LinhaSped.h"

using namespace util;
using hostdb::Date;
using hostdb::Value;

// A positive count says how many values to write; a count of 0 writes up to the #FIM# marker,
// which is itself left out.
TEST(GravaLinhaSped, WritesTrimmedValuesUpToTheCountOrTheEndMarker) {
    struct Case {
        std::vector<Value> row;
        int count;
        const char* separator;
        const char* line;
    } cases[] = {
        {{"A", "B", "C"}, 3, "|", "|A|B|C|\r\n"},
        {{"0000", "  LECD ", "\t01012024\n", "x"}, 3, "|", "|0000|LECD|01012024|\r\n"},
        {{" M300 ", 5, "#FIM#", "depois"}, 0, "|", "|M300|5|\r\n"},
        {{"#FIM#", "x"}, 0, "|", "|\r\n"},
        {{Value(), 1.5, Date(2024, 1, 31), "#FIM#"}, 0, ";", ";;1.5;31/01/2024;\r\n"},
        {{"a", "b"}, 1, "|", "|a|\r\n"},
        {{" #FIM# ", "#FIM#"}, 0, "|", "|#FIM#|\r\n"},  // only the exact text ends the line
    };
    for (const auto& c : cases) EXPECT_EQ(LinhaSped(c.row, c.count, c.separator), c.line) << c.line;
}

TEST(GravaLinhaSped, RefusesRowsItCannotWriteWholeAndWritesNothing) {
    // The refused calls share this stream, so one check at the end shows that none left a partial
    // line. They cover a missing end marker, a count beyond the row and a negative count.
    std::ostringstream out;
    EXPECT_THROW(GravaLinhaSped({Value("A"), Value("B")}, 0, "|", out), hostdb::UsageError);
    EXPECT_THROW(GravaLinhaSped({Value("A")}, 2, "|", out), hostdb::UsageError);
    EXPECT_THROW(GravaLinhaSped({Value("A")}, -1, "|", out), hostdb::UsageError);
    EXPECT_EQ(out.str(), "");
}

TEST(GravaLinhaSped, WritesWindows1252AndFailsAtOnceOnAFailedWrite) {
    std::ostringstream out;
    GravaLinhaSped({Value("0000"), Value(" Razão "), Value("日"), Value("#FIM#")}, 0, "|", out);
    EXPECT_EQ(out.str(), "|0000|Raz\xE3o|?|\r\n");

    std::ofstream closed;  // never opened: every write fails
    EXPECT_THROW(GravaLinhaSped({Value("A")}, 1, "|", closed), std::ios_base::failure);
}
