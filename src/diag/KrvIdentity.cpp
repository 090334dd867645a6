// Identity and authorisation from the web server's environment and the user database.
#include "diag/KrvIdentity.h"

#include <pwd.h>

#include "diag/KrvCgiEnv.h"
#include "psa/KrvTrace.h"

KRVString getAuthType() {
    KRV_TRACE(0x3506);
    return krvEnvValue("AUTH_TYPE");
}

KRVString getRemoteUser(const KRVString& user) {
    KRV_TRACE(0x3507);
    // Only the web server's authenticated user counts; the form's claim is what
    // checkHiddenVars compares against this.
    (void)user;
    KRVString remote = krvEnvValue("REMOTE_USER");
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
