#include "framework/UserRights.h"

#include "hostdb/routines/PkgKalvo.h"

namespace framework {

namespace {

// Each flag holds exactly when the host routine answers 1; no answer counts as 0.
UserRights fromHost(hostdb::Connection& c) {
    namespace K = hostdb::routines::PkgKalvo;
    UserRights r;
    r.NO_Insert = K::GET_NO_INSERT(c).value_or(0) == 1;
    r.NO_Update = K::GET_NO_UPDATE(c).value_or(0) == 1;
    r.NO_Delete = K::GET_NO_DELETE(c).value_or(0) == 1;
    return r;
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
