// Named recursive locks. Every create of one name hands out the same lock and
// counts a handle; destroy gives one handle up. A lock object is never freed,
// so a handle stays usable after its destroy (callers keep using the handle
// they stored while other holders still hold theirs). A null handle names no
// lock: lock, unlock and destroy do nothing with it.
//
// Recursion is counted here over a plain mutex, whose owner the C library
// does not check on unlock: the forking thread, the only thread of a child,
// can then give back in the child what it took before the fork.
//
// fork: no named lock is taken around it, since that would nest them in an
// order of the table's own against the order the host nests them in. The
// child's one thread is the forking thread: the locks it held stay held, at
// their depth, and every other lock starts free in the child, as the C
// library does for its own locks. Only the directory is held across the
// fork, so that the child's copy is whole.
#include <pthread.h>

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "named_locks.h"
#include "tavsd/tavhost_testing.h"

namespace {

struct NamedLock {
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    uint32_t handles = 0;
    // Who holds the mutex and how often: owner and depth change only while it
    // is held, so the holder reads them exactly and any other thread sees
    // some other owner.
    std::atomic<pthread_t> owner{};
    std::atomic<bool> owned{false};
    uint32_t depth = 0;
    NamedLock* nextCreated = nullptr;
};

std::mutex directoryMutex;
// Every lock ever created, newest first; never shortened.
std::atomic<NamedLock*> createdLocks{nullptr};

// Reached through a pointer that is never freed, so that the locks outlive
// static destruction and stay reachable for leak checkers.
std::map<std::string, NamedLock*, std::less<>>& lockDirectory() {
    static auto* directory = new std::map<std::string, NamedLock*, std::less<>>;
    return *directory;
}

void* createLock(const char* name) {
    if (name == nullptr) return nullptr;
    try {
        std::lock_guard guard(directoryMutex);
        auto& directory = lockDirectory();
        auto found = directory.find(std::string_view(name));
        if (found == directory.end()) {
            auto* lock = new NamedLock;
            found = directory.emplace(name, lock).first;
            lock->nextCreated = createdLocks.load(std::memory_order_relaxed);
            createdLocks.store(lock, std::memory_order_release);
        }
        ++found->second->handles;
        return found->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void destroyLock(void* handle) {
    if (handle == nullptr) return;
    std::lock_guard guard(directoryMutex);
    auto* lock = static_cast<NamedLock*>(handle);
    if (lock->handles > 0) --lock->handles;
}

bool heldByThisThread(const NamedLock* lock) {
    return lock->owned.load(std::memory_order_relaxed) &&
           pthread_equal(lock->owner.load(std::memory_order_relaxed), pthread_self());
}

void acquire(NamedLock* lock) {
    if (heldByThisThread(lock)) {
        ++lock->depth;
        return;
    }
    pthread_mutex_lock(&lock->mutex);
    lock->depth = 1;
    lock->owner.store(pthread_self(), std::memory_order_relaxed);
    lock->owned.store(true, std::memory_order_relaxed);
}

// An unlock by a thread that does not hold the lock changes nothing.
void release(NamedLock* lock) {
    if (!heldByThisThread(lock)) return;
    if (--lock->depth > 0) return;
    lock->owned.store(false, std::memory_order_relaxed);
    pthread_mutex_unlock(&lock->mutex);
}

void lock(void* handle) {
    if (handle != nullptr) acquire(static_cast<NamedLock*>(handle));
}

void unlock(void* handle) {
    if (handle != nullptr) release(static_cast<NamedLock*>(handle));
}

// A thread that holds the directory's mutex waits for nothing else.
void beforeFork() { directoryMutex.lock(); }

void afterForkInParent() { directoryMutex.unlock(); }

// The child's only thread is the one that forked; a lock another thread held
// (or was taking or giving back) starts afresh.
void afterForkInChild() {
    for (NamedLock* lock = createdLocks.load(std::memory_order_acquire); lock != nullptr; lock = lock->nextCreated) {
        if (heldByThisThread(lock)) continue;
        lock->mutex = PTHREAD_MUTEX_INITIALIZER;
        lock->depth = 0;
        lock->owned.store(false, std::memory_order_relaxed);
    }
    directoryMutex.unlock();
}

[[maybe_unused]] const int forkHandlers = pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);

SYSLockTable lockTable = {createLock, destroyLock, lock, unlock};

}  // namespace

namespace tavhost {

SYSLockTable* processLockTable() { return &lockTable; }

}  // namespace tavhost

extern "C" {

HOSTAPI void HostDefaultLockTable(SYSLockTable* table) { *table = {createLock, destroyLock, lock, unlock}; }

HOSTAPI uint32_t HostLockHandles(const char* name) {
    std::lock_guard guard(directoryMutex);
    auto& directory = lockDirectory();
    auto found = directory.find(std::string_view(name));
    return found == directory.end() ? 0 : found->second->handles;
}

}  // extern "C"
