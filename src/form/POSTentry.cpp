// POSTentry: one decoded form field.
#include "form/POSTentry.h"

#include "psa/KrvTrace.h"

POSTentry::POSTentry(const char* n, const char* v) : name(n), value(v) {
    KRV_TRACE(0x2701);
}

POSTentry::POSTentry(const KRVString& n, const KRVString& v) : name(n), value(v) {
    KRV_TRACE(0x2702);
}

POSTentry::~POSTentry() = default;

int POSTentry::keyMatched(const KRVString& key) {
    KRV_TRACE(0x2703);
    // The key must equal the name exactly; ValueOf and HasEntry stop at the first entry for which
    // this returns 1.
    return key == name ? 1 : 0;
}

KRVString& POSTentry::getKey() {
    return name;
}
