// Named recursive locks. Every create of one name hands out the same lock and
// counts a handle; destroy gives one handle up. A lock object is never freed,
// so a handle stays usable after its destroy (callers keep using the handle
// they stored while other holders still hold theirs). A null handle names no
// lock: lock, unlock and destroy do nothing with it.
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "named_locks.h"

namespace {

struct NamedLock {
    std::recursive_mutex mutex;
    uint32_t handles = 0;
};

std::mutex directoryMutex;

// Reached through a pointer that is never freed, so that the locks outlive
// static destruction and stay reachable for leak checkers.
std::map<std::string, NamedLock*, std::less<>>& Directory() {
    static auto* directory = new std::map<std::string, NamedLock*, std::less<>>;
    return *directory;
}

void* CreateLock(const char* name) {
    if (name == nullptr) return nullptr;
    try {
        std::lock_guard guard(directoryMutex);
        auto& directory = Directory();
        auto found = directory.find(std::string_view(name));
        if (found == directory.end()) found = directory.emplace(name, new NamedLock).first;
        ++found->second->handles;
        return found->second;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void DestroyLock(void* handle) {
    if (handle == nullptr) return;
    std::lock_guard guard(directoryMutex);
    auto* lock = static_cast<NamedLock*>(handle);
    if (lock->handles > 0) --lock->handles;
}

void Lock(void* handle) {
    if (handle != nullptr) static_cast<NamedLock*>(handle)->mutex.lock();
}

void Unlock(void* handle) {
    if (handle != nullptr) static_cast<NamedLock*>(handle)->mutex.unlock();
}

SYSLockTable lockTable = {CreateLock, DestroyLock, Lock, Unlock};

}  // namespace

namespace tavhost {

SYSLockTable* ProcessLockTable() { return &lockTable; }

}  // namespace tavhost

extern "C" {

HOSTAPI void HostDefaultLockTable(SYSLockTable* table) { *table = {CreateLock, DestroyLock, Lock, Unlock}; }

HOSTAPI uint32_t HostLockHandles(const char* name) {
    std::lock_guard guard(directoryMutex);
    auto& directory = Directory();
    auto found = directory.find(std::string_view(name));
    return found == directory.end() ? 0 : found->second->handles;
}

}  // extern "C"
