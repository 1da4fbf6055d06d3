#include "sped/StructureCheck.h"

#include <gtest/gtest.h>

#include <fstream>

#include "SpedTestUtil.h"
#include "sped/ecd/EcdLayout.h"
#include "sped/ecd/EcdStructure.h"

namespace {

// A small file kind: blocks 0, A and 9; A100 spans lines up to "FIM"; A200's
// fields are declared by the A150 lines; A010 carries the file's line count.
sped::StructureRules rules() {
    sped::StructureRules r;
    r.fieldCounts = {{"0000", 3}, {"0001", 2}, {"0990", 2}, {"A001", 2}, {"A010", 3}, {"A100", 4},
                     {"A150", 2}, {"A990", 2}, {"9001", 2}, {"9900", 3}, {"9990", 2}, {"9999", 2}};
    r.fieldsDeclaredBy = {{"A200", "A150"}};
    r.spanningEnd = {{"A100", "FIM"}};
    r.totalLineFields = {{"A010", 3}};
    return r;
}

// A sound file of that kind, line by line (without CR LF).
std::vector<std::string> goodLines() {
    return {"|0000|X|Y|",     "|0001|0|",      "|0990|3|",
            "|A001|0|",       "|A010|X|26|",   "|A100|doc|first line\r\nsecond line|FIM|",
            "|A150|c1|",      "|A150|c2|",     "|A200|1|2|",
            "|A990|7|",       "|9001|0|",      "|9900|0000|1|",
            "|9900|0001|1|",  "|9900|0990|1|", "|9900|A001|1|",
            "|9900|A010|1|",  "|9900|A100|1|", "|9900|A150|2|",
            "|9900|A200|1|",  "|9900|A990|1|", "|9900|9001|1|",
            "|9900|9900|13|", "|9900|9990|1|", "|9900|9999|1|",
            "|9990|16|",      "|9999|26|"};
}

std::string write(const TempDir& dir, const std::vector<std::string>& lines) {
    std::string path = dir.file("f.txt");
    std::ofstream out(path, std::ios::binary);
    for (const auto& l : lines) out << l << "\r\n";
    return path;
}

}  // namespace

TEST(StructureCheck, SoundFileCountsEachRecordOnce) {
    TempDir dir;
    auto s = sped::checkSpedStructure(write(dir, goodLines()), rules());
    EXPECT_EQ(s.records, 26);
    EXPECT_EQ(s.perRegister.at("A150"), 2);
    EXPECT_EQ(s.perRegister.at("9900"), 13);
}

TEST(StructureCheck, EachFaultNamesItsLine) {
    struct Case {
        const char* what;
        size_t index;        // line replaced (from 0)
        const char* text;    // new text; nullptr removes the line
        int64_t faultLine;   // physical line reported
        const char* phrase;  // part of the message
    };
    // The A100 record spans two physical lines: lines after it are one lower
    // in records than in the file.
    const Case cases[] = {
        {"a field too many", 1, "|0001|0|x|", 2, "tem 3 campos; o leiaute pede 2"},
        {"a field missing", 8, "|A200|1|", 10, "tem 2 campos; o leiaute pede 3"},
        {"no leading pipe", 3, "A001|0|", 4, "deve começar com"},
        {"unknown register", 6, "|A151|c1|", 8, "fora do leiaute"},
        {"block count", 9, "|A990|6|", 11, "o bloco A tem 7"},
        {"9900 count", 17, "|9900|A150|1|", 19, "informa 1; o arquivo tem 2"},
        {"9900 of another register", 14, "|9900|A011|1|", 27, "A001 não consta"},
        {"9900 twice", 15, "|9900|A001|1|", 17, "aparece em mais de um 9900"},
        {"9999 count", 25, "|9999|27|", 27, "o arquivo tem 26"},
        {"total line field", 4, "|A010|X|25|", 5, "informa 25 linhas"},
        {"block not closed", 9, nullptr, 11, "não foi encerrado"},
        {"block without opening", 3, "|A010|X|26|", 4, "deve começar com o registro A001"},
        {"declared before its declaration", 6, "|A200|1|", 8, "vem antes"},
        {"record after the end", 25, "|9999|26|\r\n|0001|0|", 28, "depois do registro 9999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        auto lines = goodLines();
        if (c.text)
            lines[c.index] = c.text;
        else
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(c.index));
        try {
            sped::checkSpedStructure(write(dir, lines), rules());
            ADD_FAILURE() << "accepted";
        } catch (const sped::SpedStructureError& e) {
            EXPECT_EQ(e.line(), c.faultLine) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.phrase), std::string::npos) << e.what();
        }
    }
}

TEST(StructureCheck, SpanningRecordWithoutItsEnd) {
    TempDir dir;
    auto lines = goodLines();
    lines[5] = "|A100|doc|text|";
    EXPECT_THROW(sped::checkSpedStructure(write(dir, lines), rules()), sped::SpedStructureError);
}

// The generator's field lists and the layout's published counts are kept
// apart; they must agree for every register the generator writes (the
// ledger's own columns aside, declared by I510).
TEST(StructureCheck, EcdGeneratorFieldsAgreeWithThePublishedLayout) {
    const auto& published = sped::ecd::ecdStructure900();
    for (const auto& r : sped::ecd::layout900().records) {
        SCOPED_TRACE(std::string(r.reg));
        if (published.fieldsDeclaredBy.count(r.reg)) continue;
        auto it = published.fieldCounts.find(r.reg);
        ASSERT_NE(it, published.fieldCounts.end());
        EXPECT_EQ(static_cast<int>(r.fields.size()) + 1, it->second);
    }
}
