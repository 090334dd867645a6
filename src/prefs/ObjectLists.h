// Object lists over the platform's user database (setpwent / getpwent).
#pragma once

#include "prefs/ObjectListsBase.h"

class ObjectLists final : public ObjectListsBase {
public:
    ObjectLists(const KRVString& client, const KRVString& kind, Converter* converter);
    ~ObjectLists();

    // Adds every login name of the user database, in database order; returns 0. An
    // entry that cannot be read ends the enumeration like the end of the database.
    int getUserSet(KrvStringSet& users, error_code_struct& err) override;
};
