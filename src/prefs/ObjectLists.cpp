// Object lists whose users come from the platform's user database.
#include "ObjectLists.h"

#include <pwd.h>

#include "KrvMessage.h"
#include "KrvTrace.h"

ObjectLists::ObjectLists(const KRVString& client, const KRVString& kind, Converter* converter)
    : ObjectListsBase(client, kind, converter) {
    KRV_TRACE(0x4801);
}

ObjectLists::~ObjectLists() {
    KRV_TRACE(0x4802);
}

int ObjectLists::getUserSet(KrvStringSet& users, error_code_struct&) {
    KRV_TRACE(0x4803);
    setpwent();
    while (const struct passwd* pw = getpwent())
        users.add(KRVString(pw->pw_name));
    endpwent();
    return 0;
}
