/*
 * Builds an XLS workbook entirely in memory, wraps it in a compound file and writes it to disk in
 * one go. Bytes assembles the little-endian body of a record, and Stream puts a type and length
 * header before each body. workbookStream goes through the table twice: first to collect the
 * distinct texts, since the shared string table precedes the sheet, then to write the cells that
 * point into it. Font and cell format numbers are simply positions in the order of writing, so the
 * constants and that order must change together.
 */
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "util/CompoundFile.h"
#include "util/Encoding.h"
#include "util/Spreadsheet.h"

// The workbook stream is a sequence of BIFF8 records: the workbook globals
// (fonts, number formats, cell formats, the sheet list, the shared string
// table) followed by the one worksheet with its cells.
namespace util {

namespace {

// The most bytes a BIFF8 record may carry after its 4-byte header; longer data goes on in CONTINUE
// records.
constexpr size_t kMaxRecordBody = 8224;
// Counts the caption row too, so a table can have 65535 data rows at most.
constexpr size_t kMaxRows = 65536;
constexpr size_t kMaxColumns = 256;

// Cell format indexes: 0-14 style formats, 15 the default cell format.
constexpr uint16_t kXfDefault = 15;
// This index and the two after it must match the order of the writeXf calls in workbookStream.
constexpr uint16_t kXfDate = 16;
constexpr uint16_t kXfDateTime = 17;
constexpr uint16_t kXfCaption = 18;
constexpr uint16_t kFmtDate = 164;  // first index of user number formats
constexpr uint16_t kFmtDateTime = 165;
constexpr uint16_t kFontBold = 5;  // font index 4 does not exist in BIFF

// A byte buffer whose calls can be chained. Multi-byte numbers go in lowest byte first, so
// u16(0x0809) appends 09 08.
class Bytes {
  public:
    Bytes& u8(uint8_t v) {
        s_ += static_cast<char>(v);
        return *this;
    }
    Bytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    Bytes& f64(double v) {
        uint64_t bits;
        // Copies the bit pattern of the double, which is then written as two 32-bit halves, the
        // low one first.
        std::memcpy(&bits, &v, sizeof bits);
        return u32(static_cast<uint32_t>(bits)).u32(static_cast<uint32_t>(bits >> 32));
    }
    Bytes& raw(std::string_view v) {
        s_ += v;
        return *this;
    }
    const std::string& str() const { return s_; }
    size_t size() const { return s_.size(); }

  private:
    std::string s_;
};

// Text can be stored at one byte per character only if no UTF-16 unit exceeds 0xFF: "Ação" fits,
// while "€" (0x20AC) makes the whole string 16-bit.
bool needsWide(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0xFF) return true;
    return false;
}

// from and count are UTF-16 units and must lie within s. Narrow output keeps just the low byte, so
// wide may be false only when needsWide said so.
void appendChars(Bytes& b, const std::u16string& s, size_t from, size_t count, bool wide) {
    for (size_t i = from; i < from + count; ++i) {
        if (wide)
            b.u16(s[i]);
        else
            b.u8(static_cast<uint8_t>(s[i]));
    }
}

// Text with a 16-bit length (formats) or an 8-bit length (font and sheet names).
void unicodeString(Bytes& b, const std::string& utf8, bool shortLength) {
    std::u16string s = toUtf16(utf8);
    bool wide = needsWide(s);
    // The length counts UTF-16 units, not bytes. The 8-bit form suits only short texts, up to 255
    // units.
    if (shortLength)
        b.u8(static_cast<uint8_t>(s.size()));
    else
        b.u16(static_cast<uint16_t>(s.size()));
    b.u8(wide ? 1 : 0);
    appendChars(b, s, 0, s.size(), wide);
}

// Collects finished records. The size before a record is added is the stream offset of its header,
// which the sheet list and the string index rely on.
class Stream {
  public:
    void record(uint16_t type, const Bytes& body) { record(type, body.str()); }
    void record(uint16_t type, std::string_view body) {
        Bytes header;
        // The length field is 16 bits and nothing here splits a body, so callers must keep it
        // within kMaxRecordBody, as writeStrings does.
        header.u16(type).u16(static_cast<uint16_t>(body.size()));
        out_ += header.str();
        out_ += body;
    }
    size_t size() const { return out_.size(); }
    // Gives write access so that the sheet offset can be patched and the finished text moved out.
    std::string& str() { return out_; }

  private:
    std::string out_;
};

void writeBof(Stream& s, uint16_t kind) {
    Bytes b;
    b.u16(0x0600).u16(kind).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x00000006);
    s.record(0x0809, b);
}

// The height is in twentieths of a point, so 200 means 10 points.
void writeFont(Stream& s, bool bold) {
    Bytes b;
    b.u16(200).u16(0).u16(0x7FFF).u16(bold ? 700 : 400).u16(0).u8(0).u8(0).u8(0).u8(0);
    unicodeString(b, "Arial", true);
    s.record(0x0031, b);
}

void writeFormat(Stream& s, uint16_t index, const std::string& code) {
    Bytes b;
    b.u16(index);
    unicodeString(b, code, false);
    s.record(0x041E, b);
}

// A 20-byte cell format: style formats have no parent and ignore nothing;
// cell formats name the attributes they set themselves.
void writeXf(Stream& s, uint16_t font, uint16_t format, bool style, uint8_t usedAttributes) {
    Bytes b;
    b.u16(font).u16(format).u16(style ? 0xFFF5 : 0x0001);
    b.u8(0x20).u8(0).u8(0).u8(usedAttributes);  // bottom-aligned
    b.u32(0).u32(0).u16(0x20C0);                // no borders, default pattern colours
    s.record(0x00E0, b);
}

// The shared string table, split into CONTINUE records at the record size
// limit; a string cut in two restarts with its option byte. The EXTSST index
// that follows points at every eighth string.
void writeStrings(Stream& s, const std::vector<std::u16string>& strings, uint32_t references) {
    // Buckets grow with the table to keep the index at 128 entries or fewer, which fits one
    // record: 500 strings use buckets of 8, and 2000 use 2000 / 128 + 1 = 16.
    const size_t perBucket = std::max<size_t>(8, strings.size() / 128 + 1);
    Bytes ext;
    ext.u16(static_cast<uint16_t>(perBucket));

    std::vector<std::string> bodies(1);
    Bytes head;
    head.u32(references).u32(static_cast<uint32_t>(strings.size()));
    bodies[0] = head.str();
    // Stream offset where each body's record header will start.
    std::vector<size_t> starts{s.size()};
    // Call only when the current body is complete: the next offset is worked out from its final
    // size plus the 4-byte header. For the same reason nothing else may be added to s until the
    // bodies are written.
    auto newBody = [&] {
        starts.push_back(starts.back() + 4 + bodies.back().size());
        bodies.emplace_back();
    };
    for (size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& str = strings[i];
        bool wide = needsWide(str);
        size_t unit = wide ? 2 : 1;
        // A string's 3-byte header and its first character must share a record. At 8220 bytes a
        // narrow string still fits (8224), but a wide one would need 8225 and starts a new record.
        if (bodies.back().size() + 3 + (str.empty() ? 0 : unit) > kMaxRecordBody) newBody();
        // Taken after the possible change of record, so the entry points at where the string
        // really starts. For the first string, inRecord is 4 + 8 = 12.
        if (i % perBucket == 0) {
            size_t inRecord = 4 + bodies.back().size();
            ext.u32(static_cast<uint32_t>(starts.back() + inRecord))
                .u16(static_cast<uint16_t>(inRecord))
                .u16(0);
        }
        Bytes b;
        b.u16(static_cast<uint16_t>(str.size())).u8(wide ? 1 : 0);
        bodies.back() += b.str();
        size_t done = 0;
        while (done < str.size()) {
            // Room is counted in whole characters, so a wide character is never split and an odd
            // last byte stays unused. A narrow text of 10000 characters starting in the first
            // record has 11 bytes before it, puts 8213 characters there and leaves 1787 for the
            // next record, after its option byte.
            size_t room = (kMaxRecordBody - bodies.back().size()) / unit;
            if (room == 0) {
                newBody();
                bodies.back() += static_cast<char>(wide ? 1 : 0);
                continue;
            }
            size_t take = std::min(room, str.size() - done);
            Bytes chars;
            appendChars(chars, str, done, take, wide);
            bodies.back() += chars.str();
            done += take;
        }
    }
    // The first body is the string table itself, the others its CONTINUE records.
    for (size_t i = 0; i < bodies.size(); ++i) s.record(i == 0 ? 0x00FC : 0x003C, bodies[i]);
    s.record(0x00FF, ext);
}

std::string workbookStream(const SpreadsheetTable& table) {
    size_t columns = table.captions.size();
    for (const auto& row : table.rows) columns = std::max(columns, row.size());
    // Checked before anything is built; the 16-bit casts of rows and columns further down depend
    // on it.
    if (table.rows.size() + 1 > kMaxRows || columns > kMaxColumns)
        throw std::runtime_error(
            "A planilha XLS comporta no máximo 65536 linhas e 256 colunas; use o formato XLSX.");

    // Shared strings, each text once.
    std::vector<std::u16string> strings;
    std::map<std::string, uint32_t> stringIndex;
    uint32_t references = 0;
    // The map is keyed by the full text while the table holds the cut one, so later lookups must
    // use the uncut text. Every use raises the reference count, but only a new text gets an entry,
    // numbered by its position in strings.
    auto stringId = [&](const std::string& text) {
        ++references;
        auto [it, added] = stringIndex.emplace(text, static_cast<uint32_t>(strings.size()));
        if (added) strings.push_back(toUtf16(detail::cellText(text)));
        return it->second;
    };
    for (const auto& c : table.captions) stringId(c);
    for (const auto& row : table.rows)
        for (const auto& original : row) {
            // The writing pass must apply the same writable call and the same empty test: a text
            // not registered here would make stringIndex.at throw.
            SpreadsheetCell cell = detail::writable(original);
            if (auto* t = std::get_if<std::string>(&cell); t && !t->empty()) stringId(*t);
        }

    Stream s;
    writeBof(s, 0x0005);
    s.record(0x00E1, Bytes().u16(0x04B0));  // INTERFACEHDR: UTF-16 text
    s.record(0x00E2, std::string_view());   // INTERFACEEND
    s.record(0x0042, Bytes().u16(0x04B0));  // CODEPAGE
    s.record(0x003D, Bytes()                // WINDOW1
                         .u16(0)
                         .u16(0)
                         .u16(0x4000)
                         .u16(0x2000)
                         .u16(0x0038)
                         .u16(0)
                         .u16(0)
                         .u16(1)
                         .u16(0x0258));
    s.record(0x0022, Bytes().u16(0));  // DATEMODE: 1900 system
    s.record(0x000E, Bytes().u16(1));  // PRECISION: as displayed off
    // Four plain fonts take indexes 0 to 3; as index 4 is skipped, the bold one that follows is
    // number 5, kFontBold.
    for (int i = 0; i < 4; ++i) writeFont(s, false);
    writeFont(s, true);
    writeFormat(s, kFmtDate, "dd/mm/yyyy");
    writeFormat(s, kFmtDateTime, "dd/mm/yyyy hh:mm:ss");
    writeXf(s, 0, 0, true, 0x00);
    // Formats 1 and 2 use font 1, formats 3 and 4 use font 2, and the others font 0.
    for (int i = 1; i < 15; ++i) writeXf(s, i <= 4 ? 1 + (i - 1) / 2 : 0, 0, true, 0xF4);
    writeXf(s, 0, 0, false, 0x00);                         // 15: default cell format
    writeXf(s, 0, kFmtDate, false, 0x04);                  // 16
    writeXf(s, 0, kFmtDateTime, false, 0x04);              // 17
    writeXf(s, kFontBold, 0, false, 0x08);                 // 18
    s.record(0x0293, Bytes().u16(0x8000).u8(0).u8(0xFF));  // STYLE: built-in Normal
    // BOUNDSHEET with the sheet's stream offset patched in below.
    size_t sheetOffsetAt = s.size() + 4;
    {
        Bytes b;
        // The offset must stay the first field, because sheetOffsetAt points just past the 4-byte
        // record header.
        b.u32(0).u8(0).u8(0);
        unicodeString(b, detail::sheetName(table.sheetName), true);
        s.record(0x0085, b);
    }
    writeStrings(s, strings, references);
    s.record(0x000A, std::string_view());  // EOF of the globals

    // The offset is known only now, after the string table. Patching overwrites four bytes in
    // place, lowest first, so no other offset moves.
    size_t sheetStart = s.size();
    for (int i = 0; i < 4; ++i)
        s.str()[sheetOffsetAt + i] = static_cast<char>((sheetStart >> (8 * i)) & 0xFF);
    writeBof(s, 0x0010);
    auto widths = detail::columnWidths(table);
    for (size_t c = 0; c < widths.size(); ++c)
        s.record(0x007D, Bytes()  // COLINFO, width in 1/256 of a character
                             .u16(static_cast<uint16_t>(c))
                             .u16(static_cast<uint16_t>(c))
                             .u16(static_cast<uint16_t>(widths[c] * 256))
                             .u16(kXfDefault)
                             .u16(0)
                             .u16(0));
    s.record(0x0200, Bytes()  // DIMENSIONS: first row, last row + 1, first column, last column + 1
                         .u32(0)
                         .u32(static_cast<uint32_t>(table.rows.size() + 1))
                         .u16(0)
                         .u16(static_cast<uint16_t>(columns))
                         .u16(0));
    auto labelCell = [&](size_t row, size_t col, uint16_t xf, uint32_t id) {
        s.record(0x00FD, Bytes()
                             .u16(static_cast<uint16_t>(row))
                             .u16(static_cast<uint16_t>(col))
                             .u16(xf)
                             .u32(id));
    };
    auto numberCell = [&](size_t row, size_t col, uint16_t xf, double v) {
        s.record(
            0x0203,
            Bytes().u16(static_cast<uint16_t>(row)).u16(static_cast<uint16_t>(col)).u16(xf).f64(v));
    };
    // Captions are looked up even when empty, which works because the first pass registered all of
    // them.
    for (size_t c = 0; c < table.captions.size(); ++c)
        labelCell(0, c, kXfCaption, stringIndex.at(table.captions[c]));
    // Data row r lands on sheet row r + 1, below the captions. Empty cells and empty texts write
    // no record.
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const auto& row = table.rows[r];
        for (size_t c = 0; c < row.size(); ++c) {
            const SpreadsheetCell cell = detail::writable(row[c]);
            if (auto* t = std::get_if<std::string>(&cell)) {
                if (!t->empty()) labelCell(r + 1, c, kXfDefault, stringIndex.at(*t));
            } else if (auto* d = std::get_if<double>(&cell)) {
                numberCell(r + 1, c, kXfDefault, *d);
            } else if (auto* dt = std::get_if<hostdb::Date>(&cell)) {
                // A date is stored as a plain number; only the cell format makes it show as a
                // date.
                numberCell(r + 1, c, kXfDate, spreadsheetSerial(*dt));
            } else if (auto* dtt = std::get_if<hostdb::DateTime>(&cell)) {
                numberCell(r + 1, c, kXfDateTime, spreadsheetSerial(*dtt));
            }
        }
    }
    s.record(0x023E, Bytes()  // WINDOW2: grid, headers, zeros shown; sheet selected
                         .u16(0x06B6)
                         .u16(0)
                         .u16(0)
                         .u16(0x40)
                         .u16(0)
                         .u16(0)
                         .u16(0)
                         .u32(0));
    s.record(0x000A, std::string_view());
    // str() returns a reference, so without the move the whole workbook would be copied.
    return std::move(s.str());
}

}  // namespace

void writeXls(const SpreadsheetTable& table, const std::string& path) {
    // The workbook is complete before the file is opened, so a table over the limits throws
    // without touching an existing file.
    std::string file = compoundFile(u"Workbook", workbookStream(table));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (out) out.write(file.data(), static_cast<std::streamsize>(file.size()));
        // Closing explicitly brings out errors from the last flush, which the destructor would
        // swallow. The block ends the stream before the removal below, as Windows does not delete
        // a file that is still open.
        if (out) out.close();
        if (out) return;
    }
    // A failed removal is ignored so that the caller still gets the message about the write.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    throw std::runtime_error("Não foi possível gravar a planilha " + path + ".");
}

}  // namespace util
