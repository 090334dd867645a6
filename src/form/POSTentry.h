// POSTentry: one decoded form field (name and value), kept in the keyed list of
// the decoded form.
#pragma once

#include "containers/KRVElement.h"
#include "text/KRVString.h"

// The name is the key: matched byte for byte, case-sensitive, whole string.
// Like every element it registers itself; create it with `new`.
class POSTentry : public KRVElement {
public:
    // Null arrays give empty texts.
    POSTentry(const char* name, const char* value);
    POSTentry(const KRVString& name, const KRVString& value);
    ~POSTentry() override;

    // 1 when key has exactly the bytes of the name, else 0.
    int keyMatched(const KRVString& key) override;
    // The name.
    KRVString& getKey() override;

    KRVString name;  // after '+' was turned into blank; never %-decoded
    KRVString value; // decoded; repeated names joined with ","
};
