#pragma once
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace hostdb {

// A calendar date (proleptic Gregorian).
class Date {
  public:
    Date() = default;
    Date(int year, int month, int day);  // throws UsageError when impossible

    int year() const { return y_; }
    int month() const { return m_; }
    int day() const { return d_; }

    // Days since 1970-01-01; lets callers add days and compare spans.
    int64_t toDays() const;
    static Date fromDays(int64_t days);
    Date addDays(int64_t n) const { return fromDays(toDays() + n); }
    Date addMonths(int n) const;  // day clamped to the target month's last day
    Date lastDayOfMonth() const;

    std::string toDmy() const;       // "dd/mm/yyyy"
    std::string toDDMMYYYY() const;  // "DDMMYYYY"
    std::string toIso() const;       // "yyyy-mm-dd"

    static Date parseDmy(std::string_view text);  // strict "dd/mm/yyyy"
    static Date parseIso(std::string_view text);  // "yyyy-mm-dd" (time part ignored)
    static bool isValid(int year, int month, int day);
    static int daysInMonth(int year, int month);

    auto operator<=>(const Date&) const = default;
    bool operator==(const Date&) const = default;

  private:
    int y_ = 1970, m_ = 1, d_ = 1;
};

class DateTime {
  public:
    DateTime() = default;
    DateTime(Date date, int hour = 0, int minute = 0, int second = 0);

    const Date& date() const { return date_; }
    int hour() const { return h_; }
    int minute() const { return mi_; }
    int second() const { return s_; }

    std::string toDmy() const;  // "dd/mm/yyyy hh:mm:ss"
    std::string toIso() const;  // "yyyy-mm-dd hh:mm:ss"
    static DateTime parseIso(std::string_view text);
    static DateTime now();  // local time of this machine

    auto operator<=>(const DateTime&) const = default;
    bool operator==(const DateTime&) const = default;

  private:
    Date date_;
    int h_ = 0, mi_ = 0, s_ = 0;
};

}  // namespace hostdb
