#pragma once
#include "hostdb/Date.h"

namespace module {

// The list window refuses to open modally when the server clock and the local
// clock differ by more than three hours (exactly three hours passes).
bool RelogiosCompativeis(const hostdb::DateTime& servidor, const hostdb::DateTime& local);

inline const char* kMensagemRelogio =
    "Data/hora do servidor é muito diferente do computador local.";

}  // namespace module
