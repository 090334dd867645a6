// One preference and its four level values.
#include "Resource.h"

#include "KrvTrace.h"

Resource::Resource(const KRVString& name, const KRVString& controlValue)
    : name(name), controlValue(controlValue) {
    KRV_TRACE(0x2801);
}

Resource::Resource(const KRVString& name, const KRVString& controlValue,
                   const KRVString& effectiveTime, const KRVString& type)
    : name(name), effectiveTime(effectiveTime), type(type), controlValue(controlValue) {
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
    return systemPrecedingText;
}

const KRVString& Resource::getUserPrecedingText() const {
    KRV_TRACE(0x280C);
    return userPrecedingText;
}

const KRVString& Resource::getEffectiveTime() const {
    KRV_TRACE(0x280D);
    return effectiveTime;
}

const KRVString& Resource::getType() const {
    KRV_TRACE(0x280E);
    return type;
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
    systemPrecedingText = text;
}

void Resource::setUserPrecedingText(const KRVString& text) {
    KRV_TRACE(0x2814);
    userPrecedingText = text;
}
