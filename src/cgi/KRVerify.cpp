// Verification of users, groups and terminals against the system's lists.
#include "cgi/KRVerify.h"

#include "containers/KrvStringSet.h"
#include "prefs/ObjectLists.h"
#include "prefs/ObjectLookup.h"
#include "psa/KrvTrace.h"

namespace {

// Asks the database for the one name; the lists would cost a pass over all of it.
int verifyObject(const char* kind, KRVString& name, Converter* converter, error_code_struct& err,
                 int& rc) {
    rc = 0;
    if (!isSafeObjectName(name)) {
        // Cannot be an entry of the database, and must never reach a path.
        err.bytesAvailable = 0;
        return 0;
    }
    int found = 0;
    if (lookupObject(KRVString(kind), name, converter, err, rc, found) != 0)
        return 0;
    return found;
}

} // namespace

int isSafeObjectName(const KRVString& name) {
    if (name.length() == 0 || name == "." || name == "..")
        return 0;
    for (unsigned i = 1; i <= name.length(); ++i) {
        if (name[i] == '/' || name[i] == '\0')
            return 0;
    }
    return 1;
}

int verifyTerm(KRVString& name, Converter* converter, KRVString& stored, int& rc) {
    KRV_TRACE(0x4401);
    stored = KRVString();
    rc = 0;
    ObjectLists lists(KRVString("TERMINAL"), KRVString("TERMINAL"), converter);
    error_code_struct err{};
    err.bytesProvided = sizeof(err);
    int listRc = 0;
    // A missing station directory just means there is no terminal to find.
    (void)lists.setObjectLists(err, listRc);
    KrvStringSet all(200);
    lists.getAllObjs(all);

    KRVString wanted(name);
    wanted.upperCase();
    for (int i = 0; i < all.numberOfElements(); ++i) {
        KRVString element(all.stringAt(i), static_cast<unsigned>(all.lengthAt(i)));
        KRVString upper(element);
        upper.upperCase();
        if (upper == wanted) {
            stored = element;
            KRV_TRACE_POINT(0x4401, 1);
            return 1;
        }
    }
    return 0;
}

int verifyUser(KRVString& name, Converter* converter, error_code_struct& err, int& rc) {
    KRV_TRACE(0x4402);
    return verifyObject("USER", name, converter, err, rc);
}

int verifyGrp(KRVString& name, Converter* converter, error_code_struct& err, int& rc) {
    KRV_TRACE(0x4403);
    return verifyObject("GROUP", name, converter, err, rc);
}

int dspTermBrowse() {
    KRV_TRACE(0x4404);
    return 1;
}
