// Base classes of every record kept in the product's lists, and the
// process-wide registry through which leftover records are destroyed when the
// request ends.
#pragma once

class KRVString;

// Every object of a derived class registers itself at construction and
// unregisters at destruction. Lists never own elements; whatever is still
// registered when the request ends is deleted by cleanUp(). Objects must
// therefore be created with `new` unless they are destroyed before cleanUp()
// runs (a stack object unregisters itself when it goes out of scope).
class KRVNoKeyElement {
public:
    KRVNoKeyElement();
    // A copy is a new object: it registers itself like any other.
    KRVNoKeyElement(const KRVNoKeyElement& other);
    // Assignment copies no registry links: both objects stay registered.
    KRVNoKeyElement& operator=(const KRVNoKeyElement& other);
    virtual ~KRVNoKeyElement() = 0;

    // Deletes every registered element, front first, through its virtual
    // destructor. Does nothing when none is registered; afterwards
    // allElements is null.
    static void cleanUp();

    // True when e is currently in the registry (null gives false); constant
    // time. An address reused by a newer element counts as registered.
    static bool isRegistered(const KRVNoKeyElement* e);

    // The most recently constructed live element, null when none. Read only:
    // the registry maintains it.
    static KRVNoKeyElement* allElements;

private:
    void registerSelf();

    KRVNoKeyElement* next; // older neighbour in the registry
    KRVNoKeyElement* prev; // newer neighbour; null for the front element
};

// An element with a text key, as held by KRVElementList.
// Concrete classes declare their key as their first field, return it from
// getKey() and implement keyMatched() as an exact, case-sensitive byte
// comparison of their key with `key` (1 when equal, else 0).
class KRVElement : public KRVNoKeyElement {
public:
    KRVElement() = default;
    KRVElement(const KRVElement&) = default;
    KRVElement& operator=(const KRVElement&) = default;
    ~KRVElement() override = 0;

    virtual int keyMatched(const KRVString& key) = 0;
    virtual KRVString& getKey() = 0;
};
