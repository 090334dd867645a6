// Lock objects: owner identity and nesting count, no operating-system lock.
#include "classlib/IResource.h"

IResource::IResource() : owner(), hasOwner(false), nesting(0), saved(0) {}
IResource::~IResource() = default;

bool IResource::isOwnedByCaller() const {
    // If there is no owner, the caller is never the owner, whatever thread id is stored.
    return hasOwner && pthread_equal(owner, pthread_self()) != 0;
}

void IResource::doLock() {
    // No waiting happens here. A non-owner simply takes ownership, replacing any other owner's
    // count.
    if (isOwnedByCaller()) {
        ++nesting;
    } else {
        owner = pthread_self();
        hasOwner = true;
        nesting = 1;
    }
}

void IResource::doUnlock() {
    // An unlock by a non-owner is ignored rather than treated as an error.
    if (!isOwnedByCaller()) {
        return;
    }
    if (--nesting == 0) {
        hasOwner = false;
    }
}

void IResource::doUnlockAll() {
    if (!isOwnedByCaller()) {
        return;
    }
    // The count is remembered for doRelockAll. For example, nesting 3 gives saved 3 and the
    // resource becomes unlocked.
    saved = nesting;
    nesting = 0;
    hasOwner = false;
}

void IResource::doRelockAll() {
    // Without a prior unlockAll there is nothing to restore.
    if (saved == 0) {
        return;
    }
    if (isOwnedByCaller()) {
        // If the caller took the resource again in between, the saved levels are added. For
        // example, nesting 1 plus saved 3 gives 4.
        nesting += saved;
    } else {
        owner = pthread_self();
        hasOwner = true;
        nesting = saved;
    }
    saved = 0;
}

IPrivateResource::IPrivateResource() = default;
IPrivateResource::~IPrivateResource() = default;
// The timeout is ignored, because locking never blocks.
IResource& IPrivateResource::lock(long) {
    doLock();
    return *this;
}
IResource& IPrivateResource::unlock() {
    doUnlock();
    return *this;
}
IResource& IPrivateResource::unlockAll() {
    doUnlockAll();
    return *this;
}
IResource& IPrivateResource::relockAll(long) {
    doRelockAll();
    return *this;
}

ISharedResource::ISharedResource(const char* keyName) : key(keyName != nullptr ? keyName : "") {}
ISharedResource::~ISharedResource() = default;
IResource& ISharedResource::lock(long) {
    doLock();
    return *this;
}
IResource& ISharedResource::unlock() {
    doUnlock();
    return *this;
}
IResource& ISharedResource::unlockAll() {
    doUnlockAll();
    return *this;
}
IResource& ISharedResource::relockAll(long) {
    doRelockAll();
    return *this;
}

IResourceLock::IResourceLock(IResource& resource, long timeOut) : res(resource), held(0) {
    setLock(timeOut);
}

IResourceLock::~IResourceLock() {
    // Releases every level taken through this holder, including extra setLock() calls.
    while (held != 0) {
        clearLock();
    }
}

IResourceLock& IResourceLock::setLock(long timeOut) {
    res.lock(timeOut);
    ++held;
    return *this;
}

IResourceLock& IResourceLock::clearLock() {
    if (held != 0) {
        // Only levels taken through this holder are released, so an unbalanced clearLock() does
        // not unlock someone else's level.
        res.unlock();
        --held;
    }
    return *this;
}

IPrivateResource& IPrimalLock::primalResource() {
    // Created on first use and never destroyed, so that it outlives every
    // static object that may still lock it at exit.
    static IPrivateResource* resource = new IPrivateResource;
    return *resource;
}

IPrimalLock::IPrimalLock() {
    // Locking nests for the same thread, so primal locks may be taken inside one another.
    primalResource().lock();
}
IPrimalLock::~IPrimalLock() {
    primalResource().unlock();
}
