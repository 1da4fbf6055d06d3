#pragma once
#include <functional>

#include "hostdb/Connection.h"

namespace framework {

// What the session's user may not do.
struct UserRights {
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
};

// Reads the rights of the session's user from the host.
UserRights lerDireitosUsuario(hostdb::Connection& connection);

// Replaces where the rights come from (tests); an empty function restores the host's.
using UserRightsReader = std::function<UserRights(hostdb::Connection&)>;
void setUserRightsReader(UserRightsReader reader);

}  // namespace framework
