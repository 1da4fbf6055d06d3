/*
 * Holds the installed filter dialog factory and copies criteria rows between datasets.
 */
#include "framework/FiltroGlobal.h"

namespace framework {

namespace {
// Built on first call, so it exists even when another file's static initializer installs a
// factory.
FiltroGlobalFactory& factory() {
    static FiltroGlobalFactory f;
    return f;
}
}  // namespace

void setFiltroGlobalFactory(FiltroGlobalFactory f) {
    factory() = std::move(f);
}
const FiltroGlobalFactory& filtroGlobalFactory() {
    return factory();
}

void copiaCriterios(hostdb::Dataset& source, hostdb::Dataset& target) {
    target.close();
    target.open();
    if (!source.isOpen()) return;
    // With five source columns and three in the target, the first three are copied.
    int columns = std::min(source.fieldCount(), target.fieldCount());
    for (int r = 0; r < source.recordCount(); ++r) {
        target.append();
        for (int i = 0; i < columns; ++i)
            target.setValue(target.fieldName(i), source.valueAt(r, i));
        target.post();
    }
}

}  // namespace framework
