// Object lists whose users come from the platform's user database.
#include "prefs/ObjectLists.h"

#include <pwd.h>
#include <string>
#include <vector>

#include "diag/KrvMessage.h"
#include "psa/KrvTrace.h"

ObjectLists::ObjectLists(const KRVString& client, const KRVString& kind, Converter* converter)
    : ObjectListsBase(client, kind, converter) {
    KRV_TRACE(0x4801);
}

ObjectLists::~ObjectLists() {
    KRV_TRACE(0x4802);
}

int ObjectLists::getUserSet(KrvStringSet& users, error_code_struct&) {
    KRV_TRACE(0x4803);
    // Names are gathered first so the set grows once, not by its fixed step per 200.
    std::vector<std::string> names;
    setpwent();
    while (const struct passwd* pw = getpwent())
        names.emplace_back(pw->pw_name);
    endpwent();
    users.increaseCapacity(users.numberOfElements() + static_cast<int>(names.size()) -
                           users.allocatedEntries());
    for (const std::string& name : names)
        users.add(KRVString(name.data(), static_cast<unsigned>(name.size())));
    return 0;
}
