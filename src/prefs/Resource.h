// One preference of a client application: its name and its value at each of the
// four levels (control, system, group, user), kept in a ResourceGroup's list.
#pragma once

#include <memory>

#include "containers/KRVElement.h"
#include "text/KRVString.h"

// A registered element (see KRVElement): create it with `new`; the ResourceGroup
// whose list holds it deletes it. An empty value means "not set at that level".
class Resource : public KRVElement {
public:
    // All other fields empty.
    Resource(const KRVString& name, const KRVString& controlValue);
    // The only way to fill effectiveTime and type; the texts are kept for the caller.
    Resource(const KRVString& name, const KRVString& controlValue, const KRVString& effectiveTime,
             const KRVString& type);
    ~Resource() override;

    // 1 when key equals the name byte for byte (case-sensitive), else 0.
    int keyMatched(const KRVString& key) override;
    // The name (owned by this object).
    KRVString& getKey() override;

    // References to the fields; valid while this object lives.
    const KRVString& getName() const;
    const KRVString& getControlValue() const;
    const KRVString& getSystemValue() const;
    const KRVString& getGroupValue() const;
    const KRVString& getUserValue() const;
    const KRVString& getSystemPrecedingText() const;
    const KRVString& getUserPrecedingText() const;
    const KRVString& getEffectiveTime() const;
    const KRVString& getType() const;

    void setControlValue(const KRVString& value);
    void setSystemValue(const KRVString& value);
    void setGroupValue(const KRVString& value);
    void setUserValue(const KRVString& value);
    // Texts kept for the caller; ResourceGroup never fills them.
    void setSystemPrecedingText(const KRVString& text);
    void setUserPrecedingText(const KRVString& text);

private:
    // Fields ResourceGroup never fills: kept apart, so a file of 80,000 records
    // does not pay for four empty strings each.
    struct Extras {
        KRVString effectiveTime;
        KRVString type;
        KRVString systemPrecedingText;
        KRVString userPrecedingText;
    };
    Extras& extras();

    KRVString name; // the key; first field
    KRVString controlValue;
    KRVString systemValue;
    KRVString groupValue;
    KRVString userValue;
    std::unique_ptr<Extras> more; // null until one of its fields is set
};
