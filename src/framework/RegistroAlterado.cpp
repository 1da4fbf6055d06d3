/*
 * Looks through the current record field by field and stops at the first unposted change. A closed
 * dataset, or one without a current record, counts as unchanged.
 */
#include "framework/RegistroAlterado.h"

namespace framework {

bool RegistroAlterado(const hostdb::Dataset* ds) {
    if (!ds || !ds->isOpen() || !ds->hasCurrent()) return false;
    auto state = ds->state();
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const std::string& name = ds->fieldName(i);
        const hostdb::Value& v = ds->value(i);
        // One blob side is enough, so a blob set from or to null is also left to isModified.
        if (v.type() == hostdb::Value::Type::Blob ||
            ds->oldValue(name).type() == hostdb::Value::Type::Blob) {
            if (ds->isModified(name)) return true;
            continue;
        }
        if (state == hostdb::DatasetState::Edit && v.asString() != ds->oldValue(name).asString())
            return true;
        if (state == hostdb::DatasetState::Insert && !v.isNull()) return true;
    }
    return false;
}

}  // namespace framework
