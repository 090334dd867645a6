// Whether one user or group exists, asked of the database by name instead of by
// building the object lists.
#pragma once

class Converter;
class KRVString;
struct error_code_struct;

// Looks up name (exact, case-sensitive) with getpwnam_r (kind "USER") or
// getgrnam_r (any other kind), after the checks on the users or groups directory
// that building the lists makes, so the answer matches isSystemObj of lists built
// over an enumerating database. The cost does not grow with the database or the
// directory, and directory services that do not enumerate still answer.
//
// Returns the CUL code of the lists: CUL_DIR_OPEN or CUL_DIR_READ with rc = errno
// when that directory cannot be opened or read (found is then 0), else
// CUL_NO_ERROR with found = 1 when the entry exists. A database that fails (not
// "no such entry") gives CUL_NO_ERROR, found 0 and rc = its error number.
// err.bytesAvailable is set to 0 first. The converter (not owned, may be null)
// converts the directory name. The caller has made sure name is a single path
// component.
int lookupObject(const KRVString& kind, const KRVString& name, Converter* converter,
                 error_code_struct& err, int& rc, int& found);

// 1 when user's primary group is named group, or group's member list names user
// (all exact), else 0; answered by getpwnam_r, getgrgid_r and getgrnam_r.
int isGroupMember(const KRVString& user, const KRVString& group);
