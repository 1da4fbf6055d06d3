#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "hostdb/Date.h"

namespace hostdb {

struct Blob {
    std::vector<unsigned char> bytes;
    bool operator==(const Blob&) const = default;
};

// One field or parameter value. Conversions are lenient where the databases
// are (a date stored as ISO text reads as a date) and throw UsageError otherwise.
class Value {
  public:
    enum class Type { Null, Integer, Floating, Text, Date, DateTime, Blob };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(int v) : v_(int64_t{v}) {}
    Value(int64_t v) : v_(v) {}
    Value(double v) : v_(v) {}
    Value(const char* v) : v_(std::string(v)) {}
    Value(std::string v) : v_(std::move(v)) {}
    Value(hostdb::Date v) : v_(v) {}
    Value(hostdb::DateTime v) : v_(v) {}
    Value(hostdb::Blob v) : v_(std::move(v)) {}

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return v_.index() == 0; }

    int64_t asInt() const;         // null -> 0; floating rounded; numeric text parsed
    double asDouble() const;       // null -> 0
    std::string asString() const;  // null -> ""; numbers in the shortest form with '.'
    hostdb::Date asDate() const;
    hostdb::DateTime asDateTime() const;
    const hostdb::Blob& asBlob() const;
    // The text held, without a copy; nullptr when the value is not text.
    const std::string* textIf() const { return std::get_if<std::string>(&v_); }

    // Value equality across representations of the same thing (1 == 1.0, date == ISO text).
    bool sameAs(const Value& other) const;
    bool operator==(const Value& o) const { return v_ == o.v_; }

  private:
    std::variant<std::monostate, int64_t, double, std::string, hostdb::Date, hostdb::DateTime,
                 hostdb::Blob>
        v_;
};

}  // namespace hostdb
