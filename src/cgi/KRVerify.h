// Verification of the object a manager page is about: does the user, group or
// terminal named on the form exist on this system. Usable without a page.
#pragma once

#include "diag/KrvMessage.h"
#include "text/KRVString.h"

class Converter;

// 1 when a terminal configuration named `name` exists (names compared without
// regard to case), else 0. `stored` receives the name as the terminal list
// holds it on success and is empty otherwise. A failure to list the station
// configuration directory reads as "no terminals" (rc is 0).
int verifyTerm(KRVString& name, Converter* converter, KRVString& stored, int& rc);

// 1 when `name` is a login name of the user database (exact, case-sensitive),
// asked by name (getpwnam_r) so that directory services which do not enumerate
// answer too. 0 otherwise; rc carries the platform error number when the users
// directory cannot be opened or read, as when building the lists, or when the
// database lookup itself failed. A name that could
// not be a single path component ("", ".", "..", or holding "/" or a NUL) is
// never a user: 0 with rc 0 and err cleared, and no list is built.
int verifyUser(KRVString& name, Converter* converter, error_code_struct& err, int& rc);

// As verifyUser, for a group name of the group database.
int verifyGrp(KRVString& name, Converter* converter, error_code_struct& err, int& rc);

// Whether pages offer the terminal-browse block: always 1.
int dspTermBrowse();

// 1 when name can stand as one component of an installation path: not empty,
// not "." or "..", and without "/" or NUL bytes. Names from the form pass
// this check before they become part of a file name.
int isSafeObjectName(const KRVString& name);
