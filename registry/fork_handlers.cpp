// The fork handlers and the loader lock.
//
// Lock order: the registry lock, then the loader lock (the first SDInit
// loads providers under the registry lock), then the mutex under which a
// lock handle is asked for (its holder waits for nothing else, and may hold
// the other two: a provider's constructor that calls SDInit). A release
// outside the registry lock holds the loader lock alone, and a provider's
// destructor may then take the registry lock: the handler never waits for
// the loader lock while it holds the registry lock. It tries it, and when a
// release is under way lets go of the registry lock, waits for the
// release's loader call to end, and starts again.
//
// With no handle stored yet no locked operation has changed anything, and
// none is taken: a fork must not ask the lock table for one. Holding the
// handle mutex keeps it so until after the fork.
#include "registry/fork_handlers.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "registry/locking.h"

namespace tavsd::internal {
namespace {

// Recursion is counted over a plain mutex, whose owner the C library does
// not check on unlock: the child, whose one thread is the forking thread,
// gives back what that thread took before the fork.
class LoaderLock {
public:
    void lock() {
        if (heldHere()) {
            ++depth_;
            return;
        }
        mutex_.lock();
        own();
    }

    bool tryLock() {
        if (heldHere()) {
            ++depth_;
            return true;
        }
        if (!mutex_.try_lock()) return false;
        own();
        return true;
    }

    void unlock() {
        if (--depth_ > 0) return;
        owned_.store(false, std::memory_order_relaxed);
        mutex_.unlock();
    }

private:
    // Owner and depth change only while the mutex is held, so the holder
    // reads them exactly and any other thread sees some other owner.
    bool heldHere() const {
        return owned_.load(std::memory_order_relaxed) &&
               pthread_equal(owner_.load(std::memory_order_relaxed), pthread_self());
    }

    void own() {
        depth_ = 1;
        owner_.store(pthread_self(), std::memory_order_relaxed);
        owned_.store(true, std::memory_order_relaxed);
    }

    std::mutex mutex_;
    std::atomic<pthread_t> owner_{};
    std::atomic<bool> owned_{false};
    uint32_t depth_ = 0;
};

constinit LoaderLock loaderLock;

// What the prepare step locked, for the two after-fork steps.
void* forkRegistryHandle = nullptr;
bool forkRegistryLocked = false;

bool handleStored() { return lockHandle.load(std::memory_order_acquire) != nullptr; }

void beforeFork() {
    for (;;) {
        const bool stored = handleStored();
        bool locked = false;
        void* handle = stored ? lockRegistry(locked) : nullptr;
        if (!loaderLock.tryLock()) {
            if (locked) unlockRegistry(handle);
            loaderLock.lock();
            loaderLock.unlock();
            continue;
        }
        holdHandleCreation();
        if (stored || !handleStored()) {
            forkRegistryHandle = handle;
            forkRegistryLocked = locked;
            return;
        }
        // A handle came meanwhile: its operation may be inside the lock.
        releaseHandleCreation();
        loaderLock.unlock();
    }
}

// In the parent, and in the child, whose one thread is the forking thread.
void afterFork() {
    releaseHandleCreation();
    loaderLock.unlock();
    if (forkRegistryLocked) unlockRegistry(forkRegistryHandle);
}

void installOnce() { pthread_atfork(beforeFork, afterFork, afterFork); }

std::once_flag installed;

}  // namespace

void installForkHandlers() { std::call_once(installed, installOnce); }

LoaderCall::LoaderCall() { loaderLock.lock(); }
LoaderCall::~LoaderCall() { loaderLock.unlock(); }

}  // namespace tavsd::internal
