#include "registry/callback_marks.h"

#include <pthread.h>
#include <sched.h>

#include <ctime>
#include <mutex>
#include <new>

#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd {

constinit thread_local SDThreadMarks* SDCurrentThreadMarks __attribute__((tls_model("initial-exec"))) = nullptr;

struct SDPendingRelease {
    void* library;
    uint64_t serial;
    SDPendingRelease* next;
};

namespace {

// Every thread that has marked a callback or queued a release, linked through
// their marks. Changed when a thread joins or ends; read by the releasers.
alignas(std::mutex) unsigned char listMutexRoom[sizeof(std::mutex)];
std::mutex& ListMutex() { return *std::launder(reinterpret_cast<std::mutex*>(listMutexRoom)); }
SDThreadMarks* listHead = nullptr;
std::once_flag listReady;

// A forked child has only the forking thread; the others' marks would make
// its releases wait for ever, and the list's lock may have been held by one
// of them.
void SDBeforeFork() { ListMutex().lock(); }
void SDAfterForkInParent() { ListMutex().unlock(); }
void SDAfterForkInChild() {
    new (listMutexRoom) std::mutex;
    SDThreadMarks* mine = SDCurrentThreadMarks;
    listHead = mine;
    if (mine != nullptr) mine->next = mine->previous = nullptr;
}

void SDPrepareList() {
    new (listMutexRoom) std::mutex;
    pthread_atfork(SDBeforeFork, SDAfterForkInParent, SDAfterForkInChild);
}

void SDLink(SDThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    marks->previous = nullptr;
    marks->next = listHead;
    if (listHead != nullptr) listHead->previous = marks;
    listHead = marks;
}

void SDUnlink(SDThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    if (marks->previous != nullptr) {
        marks->previous->next = marks->next;
    } else if (listHead == marks) {
        listHead = marks->next;
    }
    if (marks->next != nullptr) marks->next->previous = marks->previous;
    marks->next = marks->previous = nullptr;
}

__attribute__((tls_model("initial-exec"))) thread_local bool threadEnded = false;

// Owns this thread's marks and takes them off the list when the thread ends.
struct SDThreadMarksHolder {
    SDThreadMarks marks{};
    bool linked = false;

    ~SDThreadMarksHolder() {
        if (!linked) return;
        if (marks.pending != nullptr) SDFinishModuleReleases();
        SDUnlink(&marks);
        SDCurrentThreadMarks = nullptr;
        threadEnded = true;
    }
};

thread_local SDThreadMarksHolder holder;

bool SDRunsOwnCode(const SDThreadMarks* marks, uint64_t serial) {
    if (marks->deeper.load(std::memory_order_relaxed) != 0) return true;
    for (const auto& slot : marks->running)
        if (slot.load(std::memory_order_relaxed) == serial) return true;
    return false;
}

bool SDOtherThreadRuns(uint64_t serial) {
    const SDThreadMarks* mine = SDCurrentThreadMarks;
    std::lock_guard hold(ListMutex());
    for (const SDThreadMarks* marks = listHead; marks != nullptr; marks = marks->next) {
        if (marks == mine) continue;
        if (marks->deeper.load(std::memory_order_seq_cst) != 0) return true;
        for (const auto& slot : marks->running)
            if (slot.load(std::memory_order_seq_cst) == serial) return true;
    }
    return false;
}

void SDPause(uint32_t round) {
    if (round < 64) {
        sched_yield();
        return;
    }
    timespec pause{0, 100 * 1000};
    nanosleep(&pause, nullptr);
}

}  // namespace

SDThreadMarks* SDRegisterThreadMarks() {
    if (SDCurrentThreadMarks != nullptr) return SDCurrentThreadMarks;
    if (threadEnded) return nullptr;  // a destructor that runs after ours
    std::call_once(listReady, SDPrepareList);
    SDLink(&holder.marks);
    holder.linked = true;
    SDCurrentThreadMarks = &holder.marks;
    return SDCurrentThreadMarks;
}

void SDAwaitCallbacksOf(uint64_t serial) {
    if (serial == 0) return;
    std::call_once(listReady, SDPrepareList);
    for (uint32_t round = 0; SDOtherThreadRuns(serial); ++round) SDPause(round);
}

void SDQueueModuleRelease(void* library, uint64_t serial) {
    SDThreadMarks* marks = SDRegisterThreadMarks();
    auto* node = marks != nullptr ? static_cast<SDPendingRelease*>(HostHeapAlloc(sizeof(SDPendingRelease))) : nullptr;
    if (node == nullptr) {
        // No room to keep it for later: settle it now. A callback that waits
        // for the registry lock meanwhile holds this up until it gets it.
        SDAwaitCallbacksOf(serial);
        if (library != nullptr) SDCloseProviderLibrary(library);
        return;
    }
    *node = SDPendingRelease{library, serial, nullptr};
    SDPendingRelease** tail = &marks->pending;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
}

void SDFinishModuleReleases() {
    SDThreadMarks* marks = SDCurrentThreadMarks;
    if (marks == nullptr) return;
    SDPendingRelease** link = &marks->pending;
    while (SDPendingRelease* node = *link) {
        if (marks->depth > 0 && SDRunsOwnCode(marks, node->serial)) {
            link = &node->next;  // this thread is inside the module's code
            continue;
        }
        *link = node->next;
        SDAwaitCallbacksOf(node->serial);
        if (node->library != nullptr) SDCloseProviderLibrary(node->library);
        HostHeapFree(node);
    }
}

void SDSettleDeferredReleases() { SDFinishModuleReleases(); }

}  // namespace tavsd
