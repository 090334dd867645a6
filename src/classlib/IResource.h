// Lock objects of the class library.
//
// The process is single-threaded and no operating-system lock is involved:
// a resource records its owner (the calling thread) and a nesting count.
// lock() by the owner increments the count; by another caller it takes
// ownership with a count of 1. unlock() by the owner decrements the count
// and clears the owner at 0; by anyone else it does nothing.
#ifndef ZRDK_CLASSLIB_IRESOURCE_H
#define ZRDK_CLASSLIB_IRESOURCE_H

#include <pthread.h>
#include <string>

class IResource {
public:
    IResource();
    virtual ~IResource();
    IResource(const IResource&) = delete;
    IResource& operator=(const IResource&) = delete;

    // timeOut in milliseconds; -1 waits without limit (never waits here).
    virtual IResource& lock(long timeOut = -1) = 0;
    virtual IResource& unlock() = 0;
    // Releases every nesting level held by the caller, remembering the
    // count; relockAll takes the resource again with the remembered count.
    virtual IResource& unlockAll() = 0;
    virtual IResource& relockAll(long timeOut = -1) = 0;

    // Introspection.
    bool isLocked() const { return nesting != 0; }
    unsigned long lockCount() const { return nesting; }
    bool isOwnedByCaller() const;

protected:
    void doLock();
    void doUnlock();
    void doUnlockAll();
    void doRelockAll();

private:
    pthread_t owner;
    bool hasOwner;
    unsigned long nesting;
    unsigned long saved; // count remembered by unlockAll
};

// A resource private to the process.
class IPrivateResource : public IResource {
public:
    IPrivateResource();
    ~IPrivateResource() override;
    IResource& lock(long timeOut = -1) override;
    IResource& unlock() override;
    IResource& unlockAll() override;
    IResource& relockAll(long timeOut = -1) override;
};

// A resource with a key name (empty by default).
class ISharedResource : public IResource {
public:
    explicit ISharedResource(const char* keyName = "");
    ~ISharedResource() override;
    const char* keyName() const { return key.c_str(); }
    IResource& lock(long timeOut = -1) override;
    IResource& unlock() override;
    IResource& unlockAll() override;
    IResource& relockAll(long timeOut = -1) override;

private:
    std::string key;
};

// Scoped holder: locks on construction, unlocks on destruction (if held).
class IResourceLock {
public:
    explicit IResourceLock(IResource& resource, long timeOut = -1);
    ~IResourceLock();
    IResourceLock(const IResourceLock&) = delete;
    IResourceLock& operator=(const IResourceLock&) = delete;

    IResourceLock& setLock(long timeOut = -1); // locks again (nests)
    IResourceLock& clearLock();                // unlocks once, when held
    bool isHeld() const { return held != 0; }

private:
    IResource& res;
    unsigned long held; // nesting levels taken through this holder
};

// Scoped lock on the one process-wide private resource (created on first use).
class IPrimalLock {
public:
    IPrimalLock();
    ~IPrimalLock();
    IPrimalLock(const IPrimalLock&) = delete;
    IPrimalLock& operator=(const IPrimalLock&) = delete;

    // The process-wide resource (for inspection).
    static IPrivateResource& primalResource();
};

#endif
