// The marks of callbacks in flight, in this order: the per-thread marks and
// the process-wide fence; the list of every thread's marks (with its reset in
// a forked child); the searches a releaser makes over it; then the queue of
// module releases that each thread settles once no other thread runs the
// module's code.
#include "registry/callback_marks.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>
#include <mutex>
#include <new>

#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd {

constinit thread_local ThreadMarks* currentThreadMarks __attribute__((tls_model("initial-exec"))) = nullptr;
constinit std::atomic<bool> releaserFencesAll{false};

struct PendingRelease {
    SDModuleEntry entry;
    uint64_t serial;
    PendingRelease* next;  // the queuing thread's list
    // Every release in progress, in any thread, under the list's lock.
    PendingRelease* nextInProcess;
    PendingRelease* previousInProcess;
};

namespace {

#if defined(__SANITIZE_THREAD__)
#define TAVSD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TAVSD_THREAD_SANITIZER 1
#endif
#endif

#ifdef TAVSD_THREAD_SANITIZER
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

long callMembarrier(int command) { return syscall(SYS_membarrier, command, 0, 0); }

// Registers the process for fences on all its threads; false where the kernel
// has none (or a sanitizer could not follow them).
bool registerForFences() {
#ifdef TAVSD_THREAD_SANITIZER
    return false;
#else
    const long offered = callMembarrier(MEMBARRIER_CMD_QUERY);
    if (offered < 0 || !(offered & MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return false;
    return callMembarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) == 0;
#endif
}

// A full fence on every running thread of the process, so that each thread's
// mark before it is seen, and each thread's check after it sees the
// withdrawal. Without it every mark, check, withdrawal and scan is
// sequentially consistent, which needs no fence here.
void fenceAllThreads() {
    if (releaserFencesAll.load(std::memory_order_relaxed)) callMembarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED);
}

// Every thread that has marked a callback or queued a release, linked through
// their marks. Changed when a thread joins or ends; read by the releasers.
alignas(std::mutex) unsigned char listMutexRoom[sizeof(std::mutex)];
std::mutex& ListMutex() { return *std::launder(reinterpret_cast<std::mutex*>(listMutexRoom)); }
ThreadMarks* listHead = nullptr;
PendingRelease* releasesHead = nullptr;
std::once_flag listReady;

// The two doubly linked lists above, each through its own pair of links;
// callers hold ListMutex.
template <class Node>
void pushFront(Node*& head, Node* node, Node* Node::*next, Node* Node::*previous) {
    node->*previous = nullptr;
    node->*next = head;
    if (head != nullptr) head->*previous = node;
    head = node;
}

template <class Node>
void unlinkFrom(Node*& head, Node* node, Node* Node::*next, Node* Node::*previous) {
    if (node->*previous != nullptr) {
        node->*previous->*next = node->*next;
    } else if (head == node) {
        head = node->*next;
    }
    if (node->*next != nullptr) node->*next->*previous = node->*previous;
    node->*next = node->*previous = nullptr;
}

// A forked child has only the forking thread; the others' marks would make
// its releases wait for ever, and the list's lock may have been held by one
// of them. The child starts the list afresh from its own thread, so the lock
// is not taken around the fork: a thread that holds the registry lock may be
// waiting for it while the fork handler waits for the registry lock.
void afterForkInChild() {
#ifdef TAVSD_THREAD_SANITIZER
    // What the child rewrites, the parent's other threads touched last, and
    // they do not exist here: ThreadSanitizer cannot order that.
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
    new (listMutexRoom) std::mutex;
    // The child is a process of its own: it registers again or does without.
    if (releaserFencesAll.load(std::memory_order_relaxed) && !registerForFences())
        releaserFencesAll.store(false, std::memory_order_relaxed);
    ThreadMarks* mine = currentThreadMarks;
    listHead = nullptr;
    // Releases other threads had in progress: their callbacks are gone too.
    releasesHead = nullptr;
    if (mine != nullptr) {
        pushFront(listHead, mine, &ThreadMarks::next, &ThreadMarks::previous);
        for (PendingRelease* node = mine->pending; node != nullptr; node = node->next) {
            pushFront(releasesHead, node, &PendingRelease::nextInProcess, &PendingRelease::previousInProcess);
        }
    }
#ifdef TAVSD_THREAD_SANITIZER
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
}

void prepareList() {
    new (listMutexRoom) std::mutex;
    releaserFencesAll.store(registerForFences(), std::memory_order_relaxed);
    pthread_atfork(nullptr, nullptr, afterForkInChild);
}

void linkThreadMarks(ThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    pushFront(listHead, marks, &ThreadMarks::next, &ThreadMarks::previous);
}

void unlinkThreadMarks(ThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    unlinkFrom(listHead, marks, &ThreadMarks::next, &ThreadMarks::previous);
}

__attribute__((tls_model("initial-exec"))) thread_local bool threadEnded = false;

// Owns this thread's marks and takes them off the list when the thread ends.
struct ThreadMarksHolder {
    ThreadMarks marks{};
    bool linked = false;

    ~ThreadMarksHolder() {
        if (!linked) return;
        if (marks.pending != nullptr) finishModuleReleases();
        unlinkThreadMarks(&marks);
        currentThreadMarks = nullptr;
        threadEnded = true;
    }
};

thread_local ThreadMarksHolder holder;

bool runsOwnCode(const ThreadMarks* marks, uint64_t serial) {
    if (marks->deeper.load(std::memory_order_relaxed) != 0) return true;
    for (const auto& slot : marks->running)
        if (slot.load(std::memory_order_relaxed) == serial) return true;
    return false;
}

bool otherThreadRuns(uint64_t serial) {
    const ThreadMarks* mine = currentThreadMarks;
    std::lock_guard hold(ListMutex());
    for (const ThreadMarks* marks = listHead; marks != nullptr; marks = marks->next) {
        if (marks == mine) continue;
        if (marks->deeper.load(std::memory_order_seq_cst) != 0) return true;
        for (const auto& slot : marks->running)
            if (slot.load(std::memory_order_seq_cst) == serial) return true;  // acquire: the call's work is done
    }
    return false;
}

void pauseBeforeRetry(uint32_t round) {
    if (round < 64) {
        sched_yield();
        return;
    }
    timespec pause{0, 100 * 1000};
    nanosleep(&pause, nullptr);
}

}  // namespace

ThreadMarks* registerThreadMarks() {
    if (currentThreadMarks != nullptr) return currentThreadMarks;
    if (threadEnded) return nullptr;  // a destructor that runs after ours
    std::call_once(listReady, prepareList);
    linkThreadMarks(&holder.marks);
    holder.linked = true;
    currentThreadMarks = &holder.marks;
    return currentThreadMarks;
}

namespace {

// Waits until no thread but the calling one carries a mark of `serial`.
void awaitCallbacksOf(uint64_t serial) {
    if (serial == 0) return;
    std::call_once(listReady, prepareList);
    fenceAllThreads();
    for (uint32_t round = 0; otherThreadRuns(serial); ++round) pauseBeforeRetry(round);
}

}  // namespace

void queueModuleRelease(const SDModuleEntry& entry, uint64_t serial) {
    ThreadMarks* marks = registerThreadMarks();
    auto* node = marks != nullptr ? static_cast<PendingRelease*>(HostHeapAlloc(sizeof(PendingRelease))) : nullptr;
    if (node == nullptr) {
        // No room to keep it for later: settle it now. A callback that waits
        // for the registry lock meanwhile holds this up until it gets it.
        awaitCallbacksOf(serial);
        if (entry.library != nullptr) closeProviderLibrary(entry.library);
        return;
    }
    *node = PendingRelease{entry, serial, nullptr, nullptr, nullptr};
    PendingRelease** tail = &marks->pending;
    while (*tail != nullptr) tail = &(*tail)->next;
    *tail = node;
    std::lock_guard hold(ListMutex());
    pushFront(releasesHead, node, &PendingRelease::nextInProcess, &PendingRelease::previousInProcess);
}

void awaitReleasesOfPair(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    std::call_once(listReady, prepareList);
    // Serials first, waits after: the wait takes the list's lock itself.
    constexpr size_t Room = 16;
    uint64_t serials[Room];
    size_t found = 0;
    bool more = false;
    do {
        more = false;
        found = 0;
        {
            std::lock_guard hold(ListMutex());
            for (const PendingRelease* node = releasesHead; node != nullptr; node = node->nextInProcess) {
                if (node->entry.getSchemaCount != getSchemaCount || node->entry.getSchemaInfo != getSchemaInfo) continue;
                if (found == Room) {
                    more = true;
                    break;
                }
                serials[found++] = node->serial;
            }
        }
        for (size_t i = 0; i < found; ++i) awaitCallbacksOf(serials[i]);
    } while (more);
}

void finishModuleReleases() {
    ThreadMarks* marks = currentThreadMarks;
    if (marks == nullptr) return;
    PendingRelease** link = &marks->pending;
    while (PendingRelease* node = *link) {
        if (marks->depth > 0 && runsOwnCode(marks, node->serial)) {
            link = &node->next;  // this thread is inside the module's code
            continue;
        }
        *link = node->next;
        awaitCallbacksOf(node->serial);
        if (node->entry.library != nullptr) closeProviderLibrary(node->entry.library);
        {
            std::lock_guard hold(ListMutex());
            unlinkFrom(releasesHead, node, &PendingRelease::nextInProcess, &PendingRelease::previousInProcess);
        }
        HostHeapFree(node);
    }
}

void settleDeferredReleases() { finishModuleReleases(); }

}  // namespace tavsd
