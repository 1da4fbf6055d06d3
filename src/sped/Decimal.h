#pragma once
#include <cstdint>
#include <string>

namespace sped {

// An amount held exactly as a whole number of ten-thousandths, so sums of
// many values never drift the way sums of doubles do. Amounts read from the
// database (at most four decimals) convert without loss.
class Decimal {
  public:
    static constexpr int kScale = 4;
    static constexpr int64_t kUnit = 10000;

    constexpr Decimal() = default;
    static constexpr Decimal fromUnits(int64_t units) {
        Decimal d;
        d.units_ = units;
        return d;
    }
    static constexpr Decimal fromInt(int64_t whole) { return fromUnits(whole * kUnit); }
    // Exactly the decimal the double was read from (its shortest text),
    // rounded half away from zero at the fourth decimal.
    static Decimal fromDouble(double value);
    // "1234,5" or "-1234.56" (comma or point); throws std::invalid_argument otherwise.
    static Decimal parse(const std::string& text);

    int64_t units() const { return units_; }
    double toDouble() const { return static_cast<double>(units_) / kUnit; }

    // Half away from zero, to 0..4 decimals.
    Decimal rounded(int decimals) const;
    Decimal abs() const { return fromUnits(units_ < 0 ? -units_ : units_); }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    Decimal operator-() const { return fromUnits(-units_); }
    Decimal& operator+=(Decimal o) {
        units_ += o.units_;
        return *this;
    }
    Decimal& operator-=(Decimal o) {
        units_ -= o.units_;
        return *this;
    }
    friend Decimal operator+(Decimal a, Decimal b) { return a += b; }
    friend Decimal operator-(Decimal a, Decimal b) { return a -= b; }
    friend auto operator<=>(Decimal, Decimal) = default;
    friend bool operator==(Decimal, Decimal) = default;

  private:
    int64_t units_ = 0;
};

}  // namespace sped
