/*
 * Turns two clock readings into seconds and accepts a gap of up to 10800 in either direction, so
 * 10801 fails.
 */
#include "module/ClockCheck.h"

namespace module {
namespace {
int64_t segundos(const hostdb::DateTime& t) {
    return t.date().toDays() * 86400 + t.hour() * 3600 + t.minute() * 60 + t.second();
}
}  // namespace

bool RelogiosCompativeis(const hostdb::DateTime& servidor, const hostdb::DateTime& local) {
    const int64_t limite = 3 * 3600;
    int64_t d = segundos(servidor) - segundos(local);
    return d <= limite && -d <= limite;
}

}  // namespace module
