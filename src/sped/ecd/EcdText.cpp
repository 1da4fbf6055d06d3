#include "sped/ecd/EcdText.h"

#include "util/Text.h"

#include <algorithm>
#include <cctype>

namespace sped::ecd {

using hostdb::Query;
using hostdb::Value;

std::string twoDigits(int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

std::string leftPad(std::string s, size_t width, char fill) {
    if (s.size() < width) s.insert(0, width - s.size(), fill);
    return s;
}

// An identification code (CNPJ, CPF, IE, IM, NIRE) without its mask: letters
// and digits only, as the layout asks.
std::string identCode(std::string_view s) {
    std::string out;
    for (char ch : s)
        if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
    return out;
}

Decimal amountOf(const Value& v) {
    return v.isNull() ? Decimal() : Decimal::fromDouble(v.asDouble());
}

std::map<std::string, Value> rowOf(const Query& q) {
    std::map<std::string, Value> r;
    for (int i = 0; i < q.fieldCount(); ++i) r[upper(q.fieldName(i))] = q.field(i);
    return r;
}

namespace {

// Blanks (space, TAB, CR, LF) trimmed from both ends, without copying.
std::string_view trimmedView(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Removes the blanks around the text, in place.
void trimInPlace(std::string& s) {
    std::string_view t = trimmedView(s);
    if (t.size() == s.size()) return;
    const size_t from = t.empty() ? 0 : static_cast<size_t>(t.data() - s.data());
    s.erase(from + t.size());
    s.erase(0, from);
}

// Appends `s` without the characters of `drop` and with those of `blank` as
// blanks; the spans between them are copied whole.
void appendCleaned(std::string& out, std::string_view s, std::string_view drop,
                   std::string_view blank) {
    const std::string set = std::string(drop).append(blank);
    size_t start = 0;
    for (;;) {
        const size_t k = s.find_first_of(set, start);
        out.append(s.substr(start, k == std::string_view::npos ? k : k - start));
        if (k == std::string_view::npos) return;
        if (blank.find(s[k]) != std::string_view::npos) out += ' ';
        start = k + 1;
    }
}

}  // namespace

// History text of an item whose history asks for the entry's own text, built
// in `out` (a buffer reused line after line).
void historyText(std::string& out, std::string_view histDesc, std::string_view documento,
                 std::string_view complLanc, std::string_view complItem) {
    out.clear();
    out.append(trimmedView(histDesc)).append(" ").append(trimmedView(documento)).append(" ");
    // The entry's text without "<" and ">", its line breaks and TABs as blanks.
    appendCleaned(out, trimmedView(complLanc), "<>", "\r\n\t");
    out.append(" - ").append(trimmedView(complItem));
    trimInPlace(out);
}

std::string historyText(std::string_view histDesc, std::string_view documento,
                        std::string_view complLanc, std::string_view complItem) {
    std::string out;
    historyText(out, histDesc, documento, complLanc, complItem);
    return out;
}

// DESCR_HIST: at most 100 characters, no line breaks, "<", ">" or TAB; built
// in `out`.
void descrHist(std::string& out, std::string_view base) {
    size_t i = 0, count = 0;  // the first 100 UTF-8 characters
    while (i < base.size() && count < 100) {
        unsigned char b = static_cast<unsigned char>(base[i]);
        i += b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        ++count;
    }
    out.clear();
    appendCleaned(out, base.substr(0, std::min(i, base.size())), "<>\t", "\r\n");
    trimInPlace(out);
}

std::string descrHist(std::string_view base) {
    std::string out;
    descrHist(out, base);
    return out;
}

const Value& field(const std::map<std::string, Value>& row, const std::string& name) {
    static const Value null;
    auto it = row.find(name);
    return it == row.end() ? null : it->second;
}

}  // namespace sped::ecd
