/*
 * Converts text between UTF-8, Windows-1252 and UTF-16, and upper-cases or cuts it. Conversions
 * that read UTF-8 take it apart with nextCodePoint, and those that produce it use appendUtf8; one
 * table serves the bytes 0x80..0x9F in both directions. Malformed input never raises an error:
 * each function replaces it, keeps it or steps over it. No state is kept between calls.
 */
#include "util/Encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace util {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Lies above U+10FFFF, so no decoded character can equal it. It also fails every range test in
// appendWindows1252 and ends there as "?".
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one code point at pos and advances it; kInvalid for a malformed
// sequence (pos then moves past the first byte only).
char32_t nextCodePoint(std::string_view s, size_t& pos) {
    // A plain char may be signed, and bytes from 0x80 on would then compare as negative.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int extra;
    char32_t cp;
    // 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at 0xC2. Stray
    // continuation bytes and those above 0xF4 reach the last branch.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return kInvalid;
    }
    // pos + extra is the index of the last byte needed, so a sequence cut off by the end of the
    // text is malformed.
    if (pos + extra >= s.size()) {
        ++pos;
        return kInvalid;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80) {
            // Skipping just the first byte lets the next one be read afresh: C3 41 gives kInvalid
            // and then "A".
            ++pos;
            return kInvalid;
        }
        // Each continuation byte adds six bits: C3 A1 gives (0x03 << 6) | 0x21 = 0xE1, "á".
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // kMin is indexed by the number of continuation bytes: E0 80 80 decodes to 0, below 0x800, and
    // is refused.
    if (cp < kMin[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return kInvalid;
    }
    pos += extra + 1;
    return cp;
}

// Does not check cp, so callers must pass a real character and never kInvalid. U+20AC takes the
// three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code page's letter made of a base letter and a combining accent
// (U+0300..U+036F), as text typed on some systems arrives decomposed
// ("a" + U+0301 for "á"); 0 when the code page has no such letter.
unsigned char composed(unsigned char base, char32_t mark) {
    struct Row {
        char32_t mark;
        const char* bases;
        const char* letters;
    };
    // bases and letters run in parallel: the letter at an index is the base at the same index with
    // the row's accent. Both strings of a row must keep the same order and length.
    static const Row rows[] = {
        {0x0300, "AEIOUaeiou", "\xC0\xC8\xCC\xD2\xD9\xE0\xE8\xEC\xF2\xF9"},
        {0x0301, "AEIOUYaeiouy", "\xC1\xC9\xCD\xD3\xDA\xDD\xE1\xE9\xED\xF3\xFA\xFD"},
        {0x0302, "AEIOUaeiou", "\xC2\xCA\xCE\xD4\xDB\xE2\xEA\xEE\xF4\xFB"},
        {0x0303, "ANOano", "\xC3\xD1\xD5\xE3\xF1\xF5"},
        {0x0308, "AEIOUaeiouy", "\xC4\xCB\xCF\xD6\xDC\xE4\xEB\xEF\xF6\xFC\xFF"},
        {0x030A, "Aa", "\xC5\xE5"},
        {0x0327, "Cc", "\xC7\xE7"},
    };
    for (const Row& r : rows) {
        if (r.mark != mark) continue;
        for (size_t i = 0; r.bases[i]; ++i)
            if (static_cast<unsigned char>(r.bases[i]) == base)
                return static_cast<unsigned char>(r.letters[i]);
    }
    return 0;
}

}  // namespace

std::string toWindows1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    appendWindows1252(out, utf8);
    return out;
}

void appendWindows1252(std::string& out, std::string_view utf8) {
    const size_t first = out.size();  // bytes before belong to other text
    size_t pos = 0;
    while (pos < utf8.size()) {
        // Runs of ASCII are the same bytes in both: copied whole.
        size_t run = pos;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) ++run;
        out.append(utf8.data() + pos, run - pos);
        pos = run;
        if (pos == utf8.size()) break;
        char32_t cp = nextCodePoint(utf8, pos);
        // From 0xA0 to 0xFF the code page byte equals the code point.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // The base is the last byte already written: "a" followed by U+0301 changes 0x61 into
        // 0xE1. An accent at the start of utf8 has no base here, even if out held text before.
        if (cp >= 0x0300 && cp <= 0x036F) {
            // A combining accent joins the letter before it; one the code page
            // cannot join is left out rather than shown as "?".
            if (out.size() > first)
                if (unsigned char c = composed(static_cast<unsigned char>(out.back()), cp))
                    out.back() = static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        // The position in the table gives the byte: U+20AC is at index 0 and becomes 0x80.
        for (size_t i = 0; i < kHighControls.size(); ++i) {
            if (kHighControls[i] != 0 && kHighControls[i] == cp) {
                mapped = static_cast<char>(0x80 + i);
                break;
            }
        }
        out += mapped;
    }
}

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F) {
            char32_t cp = kHighControls[b - 0x80];
            appendUtf8(out, cp == 0 ? U'?' : cp);
        } else {
            // Outside 0x80..0x9F the byte is its own code point.
            appendUtf8(out, b);
        }
    }
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = nextCodePoint(utf8, pos);
        if (cp == kInvalid) cp = 0xFFFD;
        // Characters past U+FFFF take two units: U+1F600 less 0x10000 is 0xF600, which splits into
        // D83D and DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string upperLatin(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t start = pos;
        char32_t cp = nextCodePoint(utf8, pos);
        if (cp == kInvalid) {
            // Malformed bytes are copied unchanged, not replaced by "?".
            out.append(utf8.substr(start, pos - start));
            continue;
        }
        // 0xF7 is the division sign, and subtracting 0x20 would turn it into the multiplication
        // sign. "ÿ" has its capital outside this block, at U+0178.
        if ((cp >= U'a' && cp <= U'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
            cp -= 0x20;
        else if (cp == 0xFF)
            cp = 0x178;
        else if (cp == 0x153 || cp == 0x161 || cp == 0x17E)
            cp -= 1;
        appendUtf8(out, cp);
    }
    return out;
}

std::string utf8Left(const std::string& utf8, size_t n) {
    size_t i = 0, count = 0;
    while (i < utf8.size() && count < n) {
        unsigned char b = static_cast<unsigned char>(utf8[i]);
        // The first byte alone tells the length, with no check of the rest: "ação" cut to 2
        // characters gives 1 + 2 = 3 bytes.
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ++count;
    }
    // A last character cut short can carry i past the end.
    return utf8.substr(0, std::min(i, utf8.size()));
}

}  // namespace util
