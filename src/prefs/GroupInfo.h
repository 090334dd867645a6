// Questions to the platform's group database: all groups, the groups of one user,
// whether a name is a group.
#pragma once

class KRVString;
class KrvStringSet;
struct error_code_struct;

// Every operation sets err.bytesAvailable to 0 and returns 0 (no error is reported
// from the database; an unreadable entry ends an enumeration like its end).
class GroupInfo {
public:
    // Adds every group name (setgrent / getgrent / endgrent), in database order.
    int getGroupList(KrvStringSet& groups, error_code_struct& err);
    // Adds the name of every group whose member list names user exactly, and sets
    // primaryGroup to the name of the user's primary group. A user the database does
    // not know, or a primary group id without an entry, leaves primaryGroup empty.
    int getUserGroupList(KRVString& user, KRVString& primaryGroup, KrvStringSet& groups,
                         error_code_struct& err);
    // found := 1 when name is a group name of the database (exact), else 0.
    // Returns the result of getGroupList.
    int isGroup(KRVString& name, int& found, error_code_struct& err);
};
