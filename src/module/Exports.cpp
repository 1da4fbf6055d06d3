// The module's only exported symbols (see exports.map). Errors never cross
// into the host: each entry hands them to the module's error handler.
#include <cstdint>

#include "framework/Guard.h"
#include "module/ModuleObjects.h"

#define KALVO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// The load step runs when the host loads the library; a host that loads it
// before creating its application object gets it at the first DBSync.
__attribute__((constructor)) void LoadStep() {
    framework::runGuarded([] { module::CarregaModulo(); });
}
}  // namespace

KALVO_EXPORT void DBSync(void* /*unused*/, void* handle, void* /*unused*/) {
    framework::runGuarded([handle] { module::DBSyncImpl(handle); });
}

KALVO_EXPORT void Ex_F_ApuracaoContabil(void* /*unused*/, uintptr_t modal) {
    // Only the low byte carries the flag.
    framework::runGuarded([modal] { module::ExApuracaoContabilImpl((modal & 0xFF) != 0); });
}

KALVO_EXPORT void LibExit() {
    framework::runGuarded([] { module::LiberaModulo(); });
}
