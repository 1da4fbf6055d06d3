#include "framework/UserRights.h"

namespace framework {

namespace {

UserRights fromHost(hostdb::Connection&) {
    // Until the host routines GET_NO_INSERT / GET_NO_UPDATE / GET_NO_DELETE
    // exist, the session's user has every right.
    return {};
}

UserRightsReader& reader() {
    static UserRightsReader r = fromHost;
    return r;
}

}  // namespace

UserRights lerDireitosUsuario(hostdb::Connection& connection) {
    return reader()(connection);
}

void setUserRightsReader(UserRightsReader r) {
    reader() = r ? std::move(r) : UserRightsReader(fromHost);
}

}  // namespace framework
