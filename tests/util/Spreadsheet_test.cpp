/*
 * Checks the spreadsheet writers by reading their files back with separate Perl scripts, so a
 * writer is not judged by its own code. A test fills a SpreadsheetTable, writes it to a temporary
 * path and passes that path to readBack, which runs a script and turns its tab-separated output
 * into a map of cells. The content tests run once per format through the Format parameter. The
 * others cover limits, the choice of format by extension and the compound file container, whose
 * content is compared by length and SHA-1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include <openssl/sha.h>

#include <fstream>

#include "util/CompoundFile.h"
#include "util/Spreadsheet.h"

using namespace util;
using hostdb::Date;
using hostdb::DateTime;

namespace {

struct ReadCell {
    std::string type;  // Text, Numeric or Date as the reader classifies the cell
    std::string raw;   // the text, or the number (a date's serial day)
    std::string format;
    std::string shown;  // the text the reader displays (legacy format only)
};

// Cells are keyed by row and column, both from zero. Row 0 holds the captions, so data row i of a
// table is found at row i + 1.
struct ReadSheet {
    std::string name;
    std::map<std::pair<int, int>, ReadCell> cells;
};

// Returns all that the command prints. A nonzero exit status fails the test but the output is
// still returned; if the command cannot be started, the result is empty.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

ReadSheet readBack(const std::string& script, const std::string& path) {
    ReadSheet sheet;
    // The shell runs this command, so the path stands in single quotes and must not contain one
    // itself.
    std::istringstream lines(run("perl " UTIL_TEST_READERS "/" + script + " '" + path + "'"));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string x; std::getline(fields, x, '\t');) f.push_back(x);
        // getline yields no field after a final tab, and sheet lines are short, so missing fields
        // are filled with empty strings before f[1] to f[5] are read.
        f.resize(std::max<size_t>(f.size(), 6));
        if (f[0] == "sheet") {
            sheet.name = f[1];
        } else if (!f[0].empty()) {
            // A cell line holds row, column, type, raw value, format and shown text, in that
            // order. A tab or line break inside a cell text would shift these fields.
            sheet.cells[{std::stoi(f[0]), std::stoi(f[1])}] = {f[2], f[3], f[4], f[5]};
        }
    }
    return sheet;
}

class TempFile {
  public:
    // Picks a name without creating the file. Tests that expect a refused write to leave nothing
    // behind rely on this.
    explicit TempFile(const std::string& ext) {
        std::random_device rd;
        path_ =
            (std::filesystem::temp_directory_path() / ("kalvo_util_" + std::to_string(rd()) + ext))
                .string();
    }
    // Removing a path that does not exist is no error, so this also works after a refused write.
    ~TempFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

struct Format {
    const char* ext;
    void (*write)(const SpreadsheetTable&, const std::string&);
    const char* reader;
};

class SpreadsheetTest : public ::testing::TestWithParam<Format> {};

}  // namespace

TEST_P(SpreadsheetTest, ReaderSeesCaptionsTextNumbersAndDates) {
    SpreadsheetTable t;
    t.sheetName = "Apurações";
    t.captions = {"Código", "Descrição", "Data Inicial", "Valor", "Gerado em"};
    t.rows = {
        {1.0, "Apuração 2024", Date(2024, 1, 31), 1234.5, DateTime(Date(2024, 2, 1), 12, 30)},
        {2.0, "", {}, -0.01},
        {3.0, "日本 & <x> \"q\"", Date(1900, 3, 1), 1e15, {}},
        {std::nan(""), Date(1900, 2, 28), Date(1899, 12, 31)},
    };
    TempFile file(GetParam().ext);
    GetParam().write(t, file.path());
    ReadSheet s = readBack(GetParam().reader, file.path());

    EXPECT_EQ(s.name, "Apurações");
    struct Expect {
        int row, col;
        const char* type;
        const char* raw;
        const char* format;
        const char* shown;
    } expected[] = {
        {0, 0, "Text", "Código", "", ""},
        {0, 4, "Text", "Gerado em", "", ""},
        {1, 0, "Numeric", "1", "", ""},
        {1, 1, "Text", "Apuração 2024", "", ""},
        {1, 2, "Date", "45322", "dd/mm/yyyy", "31/01/2024"},
        {1, 3, "Numeric", "1234.5", "", ""},
        {1, 4, "Date", "45323.5208333333", "dd/mm/yyyy hh:mm:ss", "01/02/2024 12:30:00"},
        {2, 3, "Numeric", "-0.01", "", ""},
        {3, 1, "Text", "日本 & <x> \"q\"", "", ""},
        {3, 2, "Date", "61", "dd/mm/yyyy", "01/03/1900"},
        {3, 3, "Numeric", "1e+15", "", ""},
        {4, 1, "Date", "59", "dd/mm/yyyy", "28/02/1900"},  // before the phantom 29/02/1900
        {4, 2, "Text", "31/12/1899", "", ""},              // no serial day before 1900
    };
    const bool legacy = std::string(GetParam().ext) == ".xls";
    for (const auto& e : expected) {
        auto it = s.cells.find({e.row, e.col});
        ASSERT_NE(it, s.cells.end()) << e.row << "," << e.col;
        EXPECT_EQ(it->second.type, e.type) << e.row << "," << e.col;
        if (std::string(e.type) == "Text") {
            EXPECT_EQ(it->second.raw, e.raw);
        } else {
            // Numbers are compared by value with a small tolerance, since the expected day
            // fraction is itself rounded.
            EXPECT_NEAR(std::stod(it->second.raw), std::stod(e.raw), 1e-9) << e.row << "," << e.col;
        }
        if (*e.format) {
            EXPECT_EQ(it->second.format, e.format);
        }
        if (legacy && *e.shown) {
            EXPECT_EQ(it->second.shown, e.shown);
        }
    }
    // Empty texts and empty cells are left out.
    for (auto rc : {std::pair{2, 1}, {2, 2}, {2, 4}, {3, 4}, {4, 0}})  // NaN too
        EXPECT_EQ(s.cells.count(rc), 0u);
    // Cells per row, captions first: the second data row keeps its number and -0.01, and the last
    // keeps its two dates, giving 18 in total. An extra cell anywhere would break this sum.
    EXPECT_EQ(s.cells.size(), 5u + 5u + 2u + 4u + 2u);
}

TEST_P(SpreadsheetTest, ManyAndLongTextsReadBackWhole) {
    // Enough text to split the shared string table across several records,
    // with long strings of both widths cut at record boundaries.
    SpreadsheetTable t;
    t.captions = {"Texto", "Número"};
    for (int i = 0; i < 3000; ++i) t.rows.push_back({"linha ção " + std::to_string(i), double(i)});
    std::string longLatin, longWide;
    // Half the 20000 characters take two bytes in UTF-8, so this text is 30000 bytes long.
    for (int i = 0; i < 20000; ++i) longLatin += i % 2 ? "ã" : "x";
    for (int i = 0; i < 9000; ++i) longWide += i % 3 ? "日" : "a";
    t.rows.push_back({longLatin, 1.0});
    t.rows.push_back({longWide, 2.0});
    TempFile file(GetParam().ext);
    GetParam().write(t, file.path());
    ReadSheet s = readBack(GetParam().reader, file.path());
    // Two columns for 3002 data rows plus the captions make 6006 cells.
    ASSERT_EQ(s.cells.size(), 2 * (t.rows.size() + 1));
    // A missing cell reads as an empty string, so the comparison fails instead of throwing.
    auto at = [&](int row, int col) { return s.cells[std::pair{row, col}].raw; };
    for (int i = 0; i < 3000; i += 7) EXPECT_EQ(at(i + 1, 0), "linha ção " + std::to_string(i));
    // Compared whole without printing 30000 characters on a failure.
    EXPECT_TRUE(at(3001, 0) == longLatin) << at(3001, 0).size() << " bytes read";
    EXPECT_TRUE(at(3002, 0) == longWide) << at(3002, 0).size() << " bytes read";
    EXPECT_EQ(at(3000, 1), "2999");
}

// Test names may not contain a dot, so the suffix is the extension without its first character.
INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetTest,
                         ::testing::Values(Format{".xls", writeXls, "read_xls.pl"},
                                           Format{".xlsx", writeXlsx, "read_xlsx.pl"}),
                         [](const auto& info) { return std::string(info.param.ext + 1); });

TEST(Spreadsheet, XlsRefusesTablesBeyondItsLimitsAndUnwritablePaths) {
    SpreadsheetTable wide;
    // An .xls sheet holds at most 256 columns; 257 is the first count beyond that.
    wide.captions.resize(257, "c");
    TempFile file(".xls");
    EXPECT_THROW(writeXls(wide, file.path()), std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    SpreadsheetTable small;
    small.captions = {"a"};
    EXPECT_THROW(writeXls(small, "/nonexistent-dir/x.xls"), std::runtime_error);
    EXPECT_THROW(writeXlsx(small, "/nonexistent-dir/x.xlsx"), std::runtime_error);
}

TEST(Spreadsheet, FormatFollowsTheExtensionInAnyCase) {
    SpreadsheetTable t;
    t.captions = {"a"};
    struct Case {
        const char* ext;
        const char* signature;  // first bytes of the file; null when refused
    } cases[] = {
        {".xls", "\xD0\xCF\x11\xE0"}, {".XLS", "\xD0\xCF\x11\xE0"}, {".xlsx", "PK\x03\x04"},
        {".Xlsx", "PK\x03\x04"},      {".Null", nullptr},           {"", nullptr},
        {".xls.txt", nullptr},
    };
    for (const auto& c : cases) {
        TempFile file(c.ext);
        if (!c.signature) {
            try {
                writeSpreadsheet(t, file.path());
                ADD_FAILURE() << c.ext;
            } catch (const std::runtime_error& e) {
                // The message is part of the contract, and the check after it shows that no file
                // was created for a refused extension.
                EXPECT_STREQ(e.what(), "Extensão de arquivo não suportada!");
            }
            EXPECT_FALSE(std::filesystem::exists(file.path()));
            continue;
        }
        writeSpreadsheet(t, file.path());
        std::ifstream in(file.path(), std::ios::binary);
        std::string head(4, '\0');
        in.read(head.data(), 4);
        EXPECT_EQ(head, c.signature) << c.ext;
    }
}

TEST(CompoundFile, ReaderFindsTheWholeStreamAtEverySize) {
    // Below the small-stream limit (padded), a few sectors, and past the 109
    // allocation sectors the header can list (extra DIFAT sectors).
    for (size_t size : {size_t{100}, size_t{4096 * 3 + 17}, size_t{8u << 20}}) {
        std::string stream(size, '\0');
        for (size_t i = 0; i < size; ++i) stream[i] = static_cast<char>((i * 131) >> 3);
        TempFile file(".bin");
        {
            // The inner scope closes the file, and so flushes it, before the reader opens it.
            std::ofstream out(file.path(), std::ios::binary);
            std::string doc = compoundFile(u"Workbook", stream);
            out.write(doc.data(), static_cast<std::streamsize>(doc.size()));
        }
        std::string padded = stream;
        // The 100-byte stream is expected back as 4096 bytes, zeros at the end, so length and
        // digest are taken from the padded copy.
        if (padded.size() < 4096) padded.resize(4096, '\0');
        unsigned char digest[SHA_DIGEST_LENGTH];
        SHA1(reinterpret_cast<const unsigned char*>(padded.data()), padded.size(), digest);
        std::string hex;
        for (unsigned char b : digest) {
            char two[3];
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        EXPECT_EQ(run("perl " UTIL_TEST_READERS "/read_compound.pl '" + file.path() + "'"),
                  "Workbook\t" + std::to_string(padded.size()) + "\t" + hex + "\n")
            << size;
    }
}
