// Identity and authorisation: the user the web server authenticated, the normal form of
// user, group and terminal names, and whether a user may administer.
#pragma once

#include "text/KRVString.h"

// The authentication scheme the web server used: the CGI variable AUTH_TYPE, empty
// when unset (the form is never trusted for it).
KRVString getAuthType();
// The user the web server authenticated: REMOTE_USER with trailing white space
// removed, empty when unset. `user` (the form's claim) is not used.
KRVString getRemoteUser(const KRVString& user);
// Removes trailing white space.
void normalizeUserName(KRVString& name);
// Leave the name unchanged.
void normalizeGroupName(KRVString& name);
void normalizeTerminalName(KRVString& name);
// 1 when the user database has user and its numeric user id is 0; else 0 (also for a
// user that is not in the database).
int isAdministrator(const KRVString& user);
// Always 1.
int isInUserGrp(const KRVString& user);
