/*
 * Writes small files through SpedWriter and compares them with the exact bytes expected: fields
 * between pipes, records ended by CR LF, text in Windows-1252. A record is built field by field
 * between begin and end, or in one step by line or by an SpedRecord that writes itself into the
 * writer. The file is read back only after close. The record counters and the progress callback
 * are checked on the writer itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SpedTestUtil.h"
#include "sped/SpedRecord.h"
#include "sped/SpedWriter.h"

using sped::SpedWriter;

TEST(SpedWriter, LineFormatCleaningAndCodePage) {
    TempDir dir;
    std::string path = dir.file("out.txt");
    {
        SpedWriter w(path);
        w.begin("I075");
        w.text("H1");
        w.text("Pagto ação | nota\r\nlinha 2 € ☃");  // "|", CR, LF cleaned; ☃ not in cp1252
        w.end();
        // Numbers go out in their shortest form: 1234,50 becomes 1234,5, and 0.1 + 0.2, which is
        // not exactly 0.3 in binary, becomes 0,3. A null value still takes its place as an empty
        // field.
        w.begin("I155");
        w.empty();
        w.amount(sped::Decimal::parse("1234,50"));
        w.value(hostdb::Value());
        w.value(hostdb::Value(hostdb::Date(2024, 1, 5)));
        w.value(hostdb::Value(0.1 + 0.2));
        w.value(hostdb::Value(int64_t{7}));
        w.value(hostdb::Value(" "));  // blanks only: no information, an empty field
        w.end();
        w.close();
    }
    std::string bytes = readFile(path);
    std::string expected =
        "|I075|H1|Pagto a\xE7\xE3o   nota  linha 2 \x80 ?|\r\n"
        "|I155||1234,5||05012024|0,3|7||\r\n";
    EXPECT_EQ(bytes, expected);
}

// What reaches a field: no control character (the layout allows none), the
// accents typed decomposed joined to their letter before the code page, and
// blanks alone written as an empty field.
TEST(SpedWriter, FieldTextsTheLayoutAccepts) {
    // Some literals are split in two because a hex escape takes every hex digit after it: unsplit,
    // the letter a after \xA7 would become part of the escape.
    const struct {
        const char* in;
        const char* out;  // Windows-1252 bytes
    } cases[] = {
        {"M\x61\xCC\x81quinas", "M\xE1quinas"},  // a + U+0301
        {"Ac\xCC\xA7"
         "a\xCC\x83o",
         "A\xE7\xE3o"},           // c + U+0327, a + U+0303
        {"\xCC\x81x", "x"},       // an accent with nothing to join
        {"q\xCC\x81", "q"},       // one the code page cannot join
        {"col\tuna", "col una"},  // TAB
        {"a\x01"
         "b\x1F",
         "a b "},  // other control characters
        {" ", ""},
        {"   ", ""},
        {"\t", ""},
        {" a ", " a "},        // text keeps its blanks
        {"\xC3\xA9", "\xE9"},  // composed already
    };
    TempDir dir;
    std::string path = dir.file("out.txt");
    {
        SpedWriter w(path);
        for (const auto& c : cases) w.line("I075", {c.in});
        w.close();
    }
    std::string expected;
    for (const auto& c : cases) expected += std::string("|I075|") + c.out + "|\r\n";
    EXPECT_EQ(readFile(path), expected);
}

TEST(SpedWriter, MultilineFieldKeepsItsLinesAndCountsOnce) {
    TempDir dir;
    std::string path = dir.file("out.txt");
    SpedWriter w(path);
    w.line("J001", {"0"});
    w.begin("J801");
    w.text("001");
    // The pipe turns into a blank as in any text, but line breaks stay: the lone LF becomes CR LF,
    // and one more CR LF is added after the last line. J801 thus fills four physical lines and
    // still counts as one record, so block J has 3.
    w.multiline("{\\rtf1 a|b\r\nsegunda\nterceira");
    w.text("J801FIM");
    w.end();
    w.line("J990", {"3"});
    w.close();
    EXPECT_EQ(readFile(path),
              "|J001|0|\r\n|J801|001|{\\rtf1 a b\r\nsegunda\r\nterceira\r\n|J801FIM|\r\n"
              "|J990|3|\r\n");
    EXPECT_EQ(w.count("J801"), 1);
    EXPECT_EQ(w.blockCount('J'), 3);
    EXPECT_EQ(w.records(), 3);
}

TEST(SpedWriter, CountsPerRegisterAndBlockAndReportsProgress) {
    TempDir dir;
    SpedWriter w(dir.file("out.txt"));
    std::vector<int64_t> progress;
    // With a step of 2 the callback receives the running total after every second record, so six
    // records report 2, 4 and 6.
    w.onProgress([&](int64_t n) { progress.push_back(n); }, 2);
    for (const char* reg : {"0000", "0001", "I001", "I050", "I050", "I990"}) w.line(reg, {"x"});
    w.close();
    EXPECT_EQ(w.count("I050"), 2);
    EXPECT_EQ(w.count("J100"), 0);
    EXPECT_EQ(w.blockCount('0'), 2);
    EXPECT_EQ(w.blockCount('I'), 4);
    EXPECT_EQ(progress, (std::vector<int64_t>{2, 4, 6}));
}

TEST(SpedWriter, RecordByFieldNamesSkipsFieldsTheLayoutLacks) {
    TempDir dir;
    std::string path = dir.file("out.txt");
    std::vector<std::string_view> full{"COD_AGL", "VL_CTA", "IND_DC", "NOTA"};
    std::vector<std::string_view> older{"COD_AGL", "VL_CTA", "IND_DC"};
    SpedWriter w(path);
    // Both records get the same calls. NOTA is ignored where the layout lacks it, and its blank
    // value leaves an empty last field where it exists. The balance -10,50 is split into the
    // amount 10,5 and the indicator C.
    sped::SpedRecord a("J100", full), b("J100", older);
    for (auto* r : {&a, &b}) {
        r->set("COD_AGL", "1.1").set("NOTA", " ");
        r->setBalance("VL_CTA", "IND_DC", sped::Decimal::parse("-10,50"));
        r->write(w);
    }
    w.close();
    EXPECT_EQ(readFile(path), "|J100|1.1|10,5|C||\r\n|J100|1.1|10,5|C|\r\n");
}

TEST(SpedWriter, UnwritableFileIsAnError) {
    // The constructor itself must throw, so a bad path is known before any record is built.
    EXPECT_THROW(SpedWriter("/nonexistent-dir/x/out.txt"), std::runtime_error);
}
