/*
 * Converts one stored value between the forms its callers ask for. The conversions switch on
 * type(), which is simply the index of the variant v_, so the Type enum and the variant's
 * alternatives must keep the same order. Null reads as 0 or as empty text, but asDate, asDateTime
 * and asBlob throw UsageError for it. sameAs builds on these conversions and turns their
 * UsageError into "not equal".
 */
#include "hostdb/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "hostdb/Errors.h"
#include "util/Text.h"

namespace hostdb {
namespace {

using util::trim;

// The whole trimmed text must be a number: "12,5" stops at the comma and fails, and from_chars
// also refuses a leading '+'.
bool parseDouble(const std::string& text, double& out) {
    std::string t = trim(text);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

}  // namespace

int64_t Value::asInt() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Integer:
            return std::get<int64_t>(v_);
        case Type::Floating:
            // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3. Numeric text is
            // rounded the same way.
            return static_cast<int64_t>(std::llround(std::get<double>(v_)));
        case Type::Text: {
            double d;
            if (parseDouble(std::get<std::string>(v_), d))
                return static_cast<int64_t>(std::llround(d));
            break;
        }
        default:
            break;
    }
    throw UsageError("Valor não é um número inteiro: " + asString());
}

double Value::asDouble() const {
    switch (type()) {
        case Type::Null:
            return 0;
        case Type::Integer:
            return static_cast<double>(std::get<int64_t>(v_));
        case Type::Floating:
            return std::get<double>(v_);
        case Type::Text: {
            double d;
            if (parseDouble(std::get<std::string>(v_), d)) return d;
            break;
        }
        default:
            break;
    }
    throw UsageError("Valor não é um número: " + asString());
}

std::string Value::asString() const {
    switch (type()) {
        case Type::Null:
            return {};
        case Type::Integer:
            return std::to_string(std::get<int64_t>(v_));
        case Type::Floating: {
            char buf[64];
            // Fifteen significant digits hide binary noise: 0.1 prints as "0.1", where seventeen
            // would give 0.10000000000000001.
            std::snprintf(buf, sizeof buf, "%.15g", std::get<double>(v_));
            return buf;
        }
        case Type::Text:
            return std::get<std::string>(v_);
        case Type::Date:
            return std::get<hostdb::Date>(v_).toDmy();
        case Type::DateTime:
            return std::get<hostdb::DateTime>(v_).toDmy();
        case Type::Blob: {
            const auto& b = std::get<hostdb::Blob>(v_).bytes;
            return std::string(b.begin(), b.end());
        }
    }
    return {};
}

hostdb::Date Value::asDate() const {
    switch (type()) {
        case Type::Date:
            return std::get<hostdb::Date>(v_);
        case Type::DateTime:
            return std::get<hostdb::DateTime>(v_).date();
        case Type::Text: {
            const auto& s = std::get<std::string>(v_);
            // A '-' at index 4 marks ISO text such as "2024-03-15"; "15/03/2024" has a digit there
            // and goes to parseDmy, without whatever follows its tenth character.
            if (s.size() >= 10 && s[4] == '-') return hostdb::Date::parseIso(s);
            return hostdb::Date::parseDmy(s.substr(0, 10));
        }
        default:
            break;
    }
    throw UsageError("Valor não é uma data: " + asString());
}

hostdb::DateTime Value::asDateTime() const {
    switch (type()) {
        case Type::Date:
            return hostdb::DateTime(std::get<hostdb::Date>(v_));
        case Type::DateTime:
            return std::get<hostdb::DateTime>(v_);
        case Type::Text:
            return hostdb::DateTime::parseIso(std::get<std::string>(v_));
        default:
            break;
    }
    throw UsageError("Valor não é uma data/hora: " + asString());
}

const hostdb::Blob& Value::asBlob() const {
    if (type() != Type::Blob) throw UsageError("Valor não é um BLOB");
    return std::get<hostdb::Blob>(v_);
}

// Tried from strict to loose: identical values, numbers as double, dates as date-time, then the
// text forms. Null matches only null. Integer 1 therefore equals the text "1" but not "1.0", since
// that pair is compared as text.
bool Value::sameAs(const Value& o) const {
    if (*this == o) return true;
    if (isNull() || o.isNull()) return false;
    auto numeric = [](Type t) { return t == Type::Integer || t == Type::Floating; };
    auto dated = [](Type t) { return t == Type::Date || t == Type::DateTime; };
    try {
        if (numeric(type()) && numeric(o.type())) return asDouble() == o.asDouble();
        if (dated(type()) || dated(o.type())) return asDateTime() == o.asDateTime();
    } catch (const UsageError&) {
        return false;
    }
    return asString() == o.asString();
}

}  // namespace hostdb
