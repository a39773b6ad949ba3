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

#include "registry/exception_guard.h"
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
// waiting for it while the host's fork handler waits for the registry lock.
void afterForkInChild() {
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
}

void prepareList() {
    new (listMutexRoom) std::mutex;
    releaserFencesAll.store(registerForFences(), std::memory_order_relaxed);
    pthread_atfork(nullptr, nullptr, afterForkInChild);
}

void linkThreadMarks(ThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    if (marks->previous != nullptr || listHead == marks) return;  // on it already: a cycle otherwise
    pushFront(listHead, marks, &ThreadMarks::next, &ThreadMarks::previous);
}

void unlinkThreadMarks(ThreadMarks* marks) {
    std::lock_guard hold(ListMutex());
    unlinkFrom(listHead, marks, &ThreadMarks::next, &ThreadMarks::previous);
}

// ---- The thread's own node, and its end ----------------------------------------
//
// The node is plain thread-local storage with no destructor, so it stays
// valid through every step of the thread's exit, and nothing about it runs
// at a point the C++ runtime chooses. glibc ends a thread by running the C++
// thread_local destructors, then up to PTHREAD_DESTRUCTOR_ITERATIONS rounds
// of pthread key destructors (a round runs every key that has a value, and a
// further round comes only when some key got a value during the one before),
// then frees the stack and the static TLS, which the next thread may get
// again. A host's key destructor may call into the library in any round.
//
// So the node leaves the list from a key of the library's own, made when the
// library is loaded and given a value when the node joins the list: its
// destructor settles the thread's releases, takes the node off the list and,
// while rounds remain, gives the key a value again, so that it runs once in
// every round. A call after it in the same round, or before it in the next,
// puts the node back on the list, and the next round takes it off. Once its
// last round has run (or where no key could be had) no later step would, so
// the node joins the list transiently: for one outermost callback, or for
// one operation's releases, and leaves it when that ends. Either way the
// node is on the list exactly while currentThreadMarks points to it, so it
// is never linked twice, and it is off the list when the thread's storage
// goes.
//
// One case stays open: a thread whose first call into the library comes in
// the last round, from a key that runs after ours in it, takes the library's
// key as if rounds remained (nothing public tells a thread that it is
// ending). That takes a host key destructor that set its own value again in
// each of the rounds before.

constinit __attribute__((tls_model("initial-exec"))) thread_local ThreadMarks ownMarks{};
// How many rounds of the exit key have run on this thread.
constinit __attribute__((tls_model("initial-exec"))) thread_local uint8_t exitRoundsRun = 0;

pthread_key_t exitKey;
bool exitKeyMade = false;

void leaveList(ThreadMarks* marks) {
    unlinkThreadMarks(marks);
    marks->transient = false;
    currentThreadMarks = nullptr;
}

// The exit key's destructor: once in each round of the thread's exit.
void onExitRound(void*) {
    ++exitRoundsRun;
    if (ThreadMarks* marks = currentThreadMarks) {
        // No callback is running: the thread's function has returned.
        if (marks->pending != nullptr) finishModuleReleases();
        leaveList(marks);
    }
    if (exitRoundsRun < PTHREAD_DESTRUCTOR_ITERATIONS) pthread_setspecific(exitKey, &ownMarks);
}

uint32_t depthForGuard() { return callbackDepth(); }
constexpr SkippedScopes kCallbackScopes{depthForGuard, restoreCallbackDepth};

__attribute__((constructor)) void makeExitKey() {
    exitKeyMade = pthread_key_create(&exitKey, onExitRound) == 0;
    skippedScopes = &kCallbackScopes;
}

// A thread that ends after the library has gone must not call into it.
__attribute__((destructor)) void deleteExitKey() {
    if (exitKeyMade) pthread_key_delete(exitKey);
    exitKeyMade = false;
}

// Takes transient marks off the list once the call that needed them is over.
void leaveListIfDone() {
    ThreadMarks* marks = currentThreadMarks;
    if (marks != nullptr && marks->transient && marks->depth == 0 && marks->pending == nullptr) leaveList(marks);
}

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
    std::call_once(listReady, prepareList);
    ThreadMarks* marks = &ownMarks;
    marks->transient = !exitKeyMade || exitRoundsRun >= PTHREAD_DESTRUCTOR_ITERATIONS ||
                       pthread_setspecific(exitKey, marks) != 0;
    linkThreadMarks(marks);
    currentThreadMarks = marks;
    return marks;
}

void restoreCallbackDepth(uint32_t depth) {
    ThreadMarks* marks = currentThreadMarks;
    if (marks == nullptr || marks->depth <= depth) return;
    for (uint32_t level = depth; level < marks->depth; ++level) {
        if (level < kCallbackMarkSlots) {
            marks->running[level].store(0, std::memory_order_release);
        } else {
            marks->deeper.fetch_sub(1, std::memory_order_release);
        }
    }
    marks->depth = depth;
    // Releases deferred to the skipped callbacks' return wait for the
    // thread's next settling: the guard may hold the registry lock, which a
    // callback being waited for may need.
    leaveListIfDone();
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
        // Still owed while it waits: a thread cancelled there settles it
        // when it ends.
        awaitCallbacksOf(node->serial);
        *link = node->next;
        if (node->entry.library != nullptr) closeProviderLibrary(node->entry.library);
        {
            std::lock_guard hold(ListMutex());
            unlinkFrom(releasesHead, node, &PendingRelease::nextInProcess, &PendingRelease::previousInProcess);
        }
        HostHeapFree(node);
    }
    leaveListIfDone();
}

void settleDeferredReleases() { finishModuleReleases(); }

}  // namespace tavsd
