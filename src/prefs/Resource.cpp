// One preference and its four level values.
#include "prefs/Resource.h"

#include "psa/KrvTrace.h"

namespace {
// A static empty string: while more is null the getters of Extras fields return a reference to it,
// so that reference stays valid until the program ends.
const KRVString kEmpty;
} // namespace

// Creates the Extras block on first use. Every setter of an Extras field goes through here, so
// after one such call more stays non-null.
Resource::Extras& Resource::extras() {
    if (!more)
        more = std::make_unique<Extras>();
    return *more;
}

Resource::Resource(const KRVString& name, const KRVString& controlValue)
    : name(name), controlValue(controlValue) {
    KRV_TRACE(0x2801);
}

Resource::Resource(const KRVString& name, const KRVString& controlValue,
                   const KRVString& effectiveTime, const KRVString& type)
    : name(name), controlValue(controlValue) {
    // If both are empty, more stays null. If either is non-empty, both are stored, so an empty
    // type may sit beside a set effective time.
    if (effectiveTime.length() != 0 || type.length() != 0) {
        extras().effectiveTime = effectiveTime;
        extras().type = type;
    }
    KRV_TRACE(0x2802);
}

Resource::~Resource() {
    KRV_TRACE(0x2803);
}

int Resource::keyMatched(const KRVString& key) {
    KRV_TRACE(0x2804);
    return key == name ? 1 : 0;
}

KRVString& Resource::getKey() {
    KRV_TRACE(0x2805);
    return name;
}

const KRVString& Resource::getName() const {
    KRV_TRACE(0x2806);
    return name;
}

const KRVString& Resource::getControlValue() const {
    KRV_TRACE(0x2807);
    return controlValue;
}

const KRVString& Resource::getSystemValue() const {
    KRV_TRACE(0x2808);
    return systemValue;
}

const KRVString& Resource::getGroupValue() const {
    KRV_TRACE(0x2809);
    return groupValue;
}

const KRVString& Resource::getUserValue() const {
    KRV_TRACE(0x280A);
    return userValue;
}

const KRVString& Resource::getSystemPrecedingText() const {
    KRV_TRACE(0x280B);
    // With no Extras block, none of its four fields was ever set, so empty is the answer.
    return more ? more->systemPrecedingText : kEmpty;
}

const KRVString& Resource::getUserPrecedingText() const {
    KRV_TRACE(0x280C);
    return more ? more->userPrecedingText : kEmpty;
}

const KRVString& Resource::getEffectiveTime() const {
    KRV_TRACE(0x280D);
    return more ? more->effectiveTime : kEmpty;
}

const KRVString& Resource::getType() const {
    KRV_TRACE(0x280E);
    return more ? more->type : kEmpty;
}

void Resource::setControlValue(const KRVString& value) {
    KRV_TRACE(0x280F);
    controlValue = value;
}

void Resource::setSystemValue(const KRVString& value) {
    KRV_TRACE(0x2810);
    systemValue = value;
}

void Resource::setGroupValue(const KRVString& value) {
    KRV_TRACE(0x2811);
    groupValue = value;
}

void Resource::setUserValue(const KRVString& value) {
    KRV_TRACE(0x2812);
    userValue = value;
}

void Resource::setSystemPrecedingText(const KRVString& text) {
    KRV_TRACE(0x2813);
    // Even an empty text allocates the Extras block, since extras() is called unconditionally.
    extras().systemPrecedingText = text;
}

void Resource::setUserPrecedingText(const KRVString& text) {
    KRV_TRACE(0x2814);
    extras().userPrecedingText = text;
}
