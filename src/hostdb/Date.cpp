/*
 * Calendar dates and times are checked, shifted and turned to and from text here. A Date built
 * from numbers passes isValid in its constructor or throws UsageError, so the arithmetic below can
 * hand over a result and leave its range to that check. Day arithmetic goes through a serial day
 * number (toDays, fromDays), while month arithmetic counts months. DateTime puts a time of day on
 * top of a Date and reuses its text forms and its parser.
 */
#include "hostdb/Date.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "hostdb/Errors.h"

namespace hostdb {
namespace {

bool leap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Refuses signs and blanks, and checks the length before reading. `out` is written only on
// success.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}

// A long result is cut at 31 characters; the constructor's message can reach that, since rejected
// values may be any int.
std::string fmt(const char* f, int a, int b, int c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

}  // namespace

int Date::daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && leap(year) ? 29 : kDays[month - 1];
}

bool Date::isValid(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

Date::Date(int year, int month, int day) : y_(year), m_(month), d_(day) {
    if (!isValid(year, month, day))
        throw UsageError("Data inválida: " + fmt("%02d/%02d/%04d", day, month, year));
}

// Howard Hinnant's civil-days algorithms.
int64_t Date::toDays() const {
    // Years run from March, so January and February count with the year before and the leap day
    // comes last. For 2000-03-01: era 5, yoe 0, doy 0, hence 5 * 146097 - 719468 = 11017.
    int64_t y = y_ - (m_ <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = (m_ + 9) % 12;
    // (153 * mp + 2) / 5 is the number of days before month mp: 0 for March, 31 for April, 61 for
    // May.
    const int64_t doy = (153 * mp + 2) / 5 + d_ - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

Date Date::fromDays(int64_t z) {
    z += 719468;
    // Division truncates toward zero, so a negative z is shifted first to round down; doe then
    // stays within 0..146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // The corrections take out the leap days. On the era's last day, 146096, they give 145999 /
    // 365 = 399, where a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return Date(static_cast<int>(y + (m <= 2)), m, d);
}

Date Date::addMonths(int n) const {
    // Months are counted from year 0. 2024-01-31 plus 1 gives 24289, which is year 2024, month 2,
    // and the day drops to 29.
    int total = y_ * 12 + (m_ - 1) + n;
    int y = total / 12, m = total % 12 + 1;
    int d = d_ > daysInMonth(y, m) ? daysInMonth(y, m) : d_;
    return Date(y, m, d);
}

Date Date::lastDayOfMonth() const {
    return Date(y_, m_, daysInMonth(y_, m_));
}

std::string Date::toDmy() const {
    return fmt("%02d/%02d/%04d", d_, m_, y_);
}
std::string Date::toDDMMYYYY() const {
    return fmt("%02d%02d%04d", d_, m_, y_);
}
std::string Date::toIso() const {
    return fmt("%04d-%02d-%02d", y_, m_, d_);
}

Date Date::parseDmy(std::string_view s) {
    int d, m, y;
    // The length test comes first because the indexes after it rely on it, and isValid runs only
    // once all three numbers are set.
    if (s.size() != 10 || s[2] != '/' || s[5] != '/' || !digits(s, 0, 2, d) ||
        !digits(s, 3, 2, m) || !digits(s, 6, 4, y) || !isValid(y, m, d))
        throw UsageError("Data inválida: " + std::string(s));
    return Date(y, m, d);
}

Date Date::parseIso(std::string_view s) {
    int d, m, y;
    // Longer text is accepted, which DateTime::parseIso relies on to read the date part.
    if (s.size() < 10 || s[4] != '-' || s[7] != '-' || !digits(s, 0, 4, y) || !digits(s, 5, 2, m) ||
        !digits(s, 8, 2, d) || !isValid(y, m, d))
        throw UsageError("Data inválida: " + std::string(s));
    return Date(y, m, d);
}

DateTime::DateTime(Date date, int hour, int minute, int second)
    : date_(date), h_(hour), mi_(minute), s_(second) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw UsageError("Hora inválida");
}

std::string DateTime::toDmy() const {
    return date_.toDmy() + fmt(" %02d:%02d:%02d", h_, mi_, s_);
}
std::string DateTime::toIso() const {
    return date_.toIso() + fmt(" %02d:%02d:%02d", h_, mi_, s_);
}

DateTime DateTime::parseIso(std::string_view s) {
    Date d = Date::parseIso(s);
    if (s.size() == 10) return DateTime(d);
    int h = 0, mi = 0, sec = 0;
    // "yyyy-mm-dd hh:mm[:ss[.fff]]", 'T' accepted as separator
    if (s.size() < 16 || (s[10] != ' ' && s[10] != 'T') || !digits(s, 11, 2, h) || s[13] != ':' ||
        !digits(s, 14, 2, mi) || (s.size() >= 19 && (s[16] != ':' || !digits(s, 17, 2, sec))))
        throw UsageError("Data/hora inválida: " + std::string(s));
    return DateTime(d, h, mi, sec);
}

DateTime DateTime::now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return DateTime(Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min,
                    tm.tm_sec);
}

}  // namespace hostdb
