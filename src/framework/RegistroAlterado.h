#pragma once
#include "hostdb/Dataset.h"

namespace framework {

// True when the dataset's current record holds a change not yet posted: in
// edit state a field whose text differs from its old value, in insert state any
// field that is not null (defaults set after the insert count), and a changed
// blob in any state.
bool RegistroAlterado(const hostdb::Dataset* dataset);

}  // namespace framework
