// Lock objects of the class library.
#include "classlib/IResource.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The owner's second lock, even the form with an argument, only raises the nesting count to 2, and
// each unlock lowers it by one; at count 0 an unlock from the former owner changes nothing.
TEST(IResourceLocks, NestingByTheOwner) {
    IPrivateResource r;
    EXPECT_FALSE(r.isLocked());
    r.lock();
    EXPECT_TRUE(r.isOwnedByCaller());
    r.lock(100);
    EXPECT_EQ(r.lockCount(), 2u);
    r.unlock();
    EXPECT_EQ(r.lockCount(), 1u);
    EXPECT_TRUE(r.isLocked());
    r.unlock();
    EXPECT_FALSE(r.isLocked());
    EXPECT_FALSE(r.isOwnedByCaller());
    r.unlock(); // not the owner: nothing happens
    EXPECT_EQ(r.lockCount(), 0u);
}

// The main thread holds two levels; the other thread's unlock leaves them at 2, yet its lock takes
// the resource over with a fresh count of 1, so the main thread is then no longer the owner.
TEST(IResourceLocks, AnotherCallerTakesOwnershipWithCountOne) {
    IPrivateResource r;
    r.lock();
    r.lock();
    std::thread other([&r] {
        r.unlock(); // not the owner: nothing happens
        EXPECT_EQ(r.lockCount(), 2u);
        r.lock(); // takes ownership with a count of 1
        EXPECT_TRUE(r.isOwnedByCaller());
        EXPECT_EQ(r.lockCount(), 1u);
    });
    other.join();
    EXPECT_FALSE(r.isOwnedByCaller());
    r.unlock(); // no longer the owner
    EXPECT_EQ(r.lockCount(), 1u);
}

// unlockAll releases the three levels and remembers them, relockAll restores the count of 3, and a
// second relockAll leaves it at 3 because nothing is remembered; a null key name reads back like
// the default one.
TEST(IResourceLocks, UnlockAllAndRelockAll) {
    ISharedResource r;
    EXPECT_STREQ(r.keyName(), "");
    r.lock();
    r.lock();
    r.lock();
    r.unlockAll();
    EXPECT_FALSE(r.isLocked());
    r.relockAll(-1);
    EXPECT_EQ(r.lockCount(), 3u);
    EXPECT_TRUE(r.isOwnedByCaller());
    r.unlockAll();
    r.relockAll();
    r.relockAll(); // nothing remembered any more
    EXPECT_EQ(r.lockCount(), 3u);
    ISharedResource named("KEY");
    EXPECT_STREQ(named.keyName(), "KEY");
    ISharedResource nullName(nullptr);
    EXPECT_STREQ(nullName.keyName(), "");
}

// The holder locks once when built, setLock and clearLock each move the count by one, clearLock
// when not held does nothing, and the destructor gives back both levels from the last two setLock
// calls.
TEST(IResourceLocks, ScopedHolder) {
    IPrivateResource r;
    {
        IResourceLock hold(r, -1);
        EXPECT_TRUE(hold.isHeld());
        EXPECT_EQ(r.lockCount(), 1u);
        hold.setLock(10);
        EXPECT_EQ(r.lockCount(), 2u);
        hold.clearLock();
        EXPECT_EQ(r.lockCount(), 1u);
        hold.clearLock();
        EXPECT_FALSE(hold.isHeld());
        hold.clearLock(); // not held: nothing
        EXPECT_EQ(r.lockCount(), 0u);
        hold.setLock();
        hold.setLock();
    }
    EXPECT_EQ(r.lockCount(), 0u);
}

// Each IPrimalLock adds one level for its scope; counts are compared with the value read first, so
// levels held elsewhere do not matter.
TEST(IResourceLocks, PrimalLockCountsNesting) {
    IPrivateResource& primal = IPrimalLock::primalResource();
    unsigned long before = primal.lockCount();
    {
        IPrimalLock a;
        EXPECT_EQ(primal.lockCount(), before + 1);
        {
            IPrimalLock b;
            EXPECT_EQ(primal.lockCount(), before + 2);
        }
        EXPECT_EQ(primal.lockCount(), before + 1);
    }
    EXPECT_EQ(primal.lockCount(), before);
    EXPECT_EQ(&IPrimalLock::primalResource(), &primal);
}

} // namespace
