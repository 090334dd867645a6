// Group database questions through setgrent / getgrent and getpwnam / getgrgid.
#include "prefs/GroupInfo.h"

#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <vector>

#include "containers/KrvStringSet.h"
#include "diag/KrvMessage.h"
#include "psa/KrvTrace.h"
#include "text/KRVString.h"

// Group names are copied into std::string because each getgrent call may overwrite the entry the
// previous one returned.
int GroupInfo::getGroupList(KrvStringSet& groups, error_code_struct& err) {
    KRV_TRACE(0x4E01);
    err.bytesAvailable = 0;
    // Names are gathered first so the set grows once, not by its fixed step per 200.
    std::vector<std::string> names;
    setgrent();
    while (const struct group* gr = getgrent())
        names.emplace_back(gr->gr_name);
    endgrent();
    // The argument is the extra room needed: present elements plus new names minus allocated
    // entries, e.g. 0 present, 200 allocated and 350 names asks for 150 more.
    groups.increaseCapacity(groups.numberOfElements() + static_cast<int>(names.size()) -
                            groups.allocatedEntries());
    for (const std::string& name : names)
        groups.add(KRVString(name.data(), static_cast<unsigned>(name.size())));
    return 0;
}

int GroupInfo::getUserGroupList(KRVString& user, KRVString& primaryGroup, KrvStringSet& groups,
                                error_code_struct& err) {
    KRV_TRACE(0x4E02);
    err.bytesAvailable = 0;
    const std::string name(user.bytes());
    setgrent();
    while (const struct group* gr = getgrent()) {
        // gr_mem ends with a null pointer; testing m itself also covers a group with no member
        // list.
        for (char** m = gr->gr_mem; m != nullptr && *m != nullptr; ++m) {
            if (name == *m) {
                groups.add(KRVString(gr->gr_name));
                // One match is enough for this group, so the scan moves on to the next group.
                break;
            }
        }
    }
    endgrent();
    // Cleared before the lookups so both early returns leave it empty.
    primaryGroup = KRVString();
    const struct passwd* pw = getpwnam(name.c_str());
    if (pw == nullptr) {
        KRV_TRACE_POINT(0x4E02, 1);
        return 0;
    }
    // The id comes from the password entry, so the primary group is found even when its member
    // list does not name the user.
    const struct group* primary = getgrgid(pw->pw_gid);
    if (primary == nullptr) {
        KRV_TRACE_POINT(0x4E02, 2);
        KRV_TRACE_VALUE(pw->pw_gid);
        return 0;
    }
    primaryGroup = KRVString(primary->gr_name);
    return 0;
}

int GroupInfo::isGroup(KRVString& name, int& found, error_code_struct& err) {
    KRV_TRACE(0x4E03);
    found = 0;
    // Each call enumerates the whole database into a fresh set, so the cost grows with the number
    // of groups.
    KrvStringSet groups(200);
    const int result = getGroupList(groups, err);
    found = groups.containsElementWithKey(name);
    return result;
}
