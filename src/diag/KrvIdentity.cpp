// Identity and authorisation from the web server's environment and the user database.
#include "diag/KrvIdentity.h"

#include <pwd.h>

#include <cstdlib>

#include "psa/KrvTrace.h"

namespace {

// An environment variable; empty when unset.
KRVString envValue(const char* name) {
    const char* v = std::getenv(name);
    return KRVString(v != nullptr ? v : "");
}

} // namespace

KRVString getAuthType() {
    KRV_TRACE(0x3506);
    return envValue("AUTH_TYPE");
}

KRVString getRemoteUser(const KRVString& user) {
    KRV_TRACE(0x3507);
    // Only the web server's authenticated user counts; the form's claim is what
    // checkHiddenVars compares against this.
    (void)user;
    KRVString remote = envValue("REMOTE_USER");
    remote.stripTrailing();
    return remote;
}

void normalizeUserName(KRVString& name) {
    KRV_TRACE(0x3508);
    name.stripTrailing();
}

void normalizeGroupName(KRVString& name) {
    KRV_TRACE(0x3509);
    (void)name;
}

void normalizeTerminalName(KRVString& name) {
    KRV_TRACE(0x350A);
    (void)name;
}

int isAdministrator(const KRVString& user) {
    KRV_TRACE(0x350B);
    KRVString name(user);
    struct passwd* pw = getpwnam(static_cast<char*>(name));
    return pw != nullptr && pw->pw_uid == 0 ? 1 : 0;
}

int isInUserGrp(const KRVString& user) {
    KRV_TRACE(0x350C);
    (void)user;
    return 1;
}
