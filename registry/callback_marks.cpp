// The marks of callbacks in flight, in this order: the per-thread marks and
// the process-wide fence; the list of every thread's marks (with its reset in
// a forked child, and its node's end with the thread); the searches a
// releaser makes over it; then the queue of module releases that each thread
// settles once no other thread runs the module's code.
//
// Three mechanisms must agree on every way out of a call into the library:
// the callback marks (here), the exception guard (exception_guard.h) and the
// fork handlers (the child's reset below; the host's lock table makes the
// registry lock usable in the child). What each does:
//
// way out          | callback marks                  | guard                          | fork handlers
// -----------------+---------------------------------+--------------------------------+-------------------
// return           | the scope clears its slot; the  | pops its frame                 | -
//                  | outermost settles the releases  |                                |
//                  | deferred to it                  |                                |
// fault in a       | the guard puts the depth back   | jumps to the innermost frame,  | -
// guarded body     | to its entry, clearing the      | restores the thread state, the |
//                  | skipped slots; deferred         | operation unlocks and answers  |
//                  | releases wait for the thread's  |                                |
//                  | next settling                   |                                |
// fault outside    | - (the process ends)            | passes it to the handler from  | -
// every guard      |                                 | before                         |
// C++ exception    | scopes unwind as on return      | ends the body like a fault;    | -
//                  |                                 | the operation unlocks          |
// cancellation     | scopes unwind as on return; a   | lets the forced unwind through;| -
// (forced unwind)  | release still waiting stays     | the locked operation unlocks   |
//                  | owed and the thread's exit      | from a destructor; a first     |
//                  | settles it                      | SDInit drops the provider it   |
//                  |                                 | was asking, as after a fault   |
// thread exit      | the library's key gives the     | no frame is live; a guard in a | -
//                  | node back, in whichever round   | key destructor runs without    |
//                  | took it; one taken after the    | the alternate stack once its   |
//                  | last round is taken over once   | thread_local has gone          |
//                  | the kernel reports its owner    |                                |
//                  | gone (see "The nodes" below)    |                                |
// fork             | the child keeps the forking     | the child keeps the forking    | the registry lock
//                  | thread's marks and releases     | thread's frames: a fork inside | is usable in the
//                  | only, and makes the list's lock | a guarded body returns into it | child; the list's
//                  | anew                            | in both processes              | lock is not taken
//
// tests/lifetime (and tests/guard for faults outside a guard) hold a test for
// each cell that can happen.
#include "registry/callback_marks.h"

#include <linux/membarrier.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <mutex>
#include <new>

#include "registry/exception_guard.h"
#include "registry/loader_calls.h"
#include "tavsd/tavhost.h"

namespace tavsd::internal {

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
std::mutex& listMutex() { return *std::launder(reinterpret_cast<std::mutex*>(listMutexRoom)); }
ThreadMarks* listHead = nullptr;
PendingRelease* releasesHead = nullptr;
std::once_flag listReady;

// The two doubly linked lists above, each through its own pair of links;
// callers hold listMutex().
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

// ---- The nodes, and their threads' end ------------------------------------------
//
// A thread's marks live in a node of the library's own, which the thread
// owns from its first callback or release and gives back when it ends; the
// thread-local storage holds only the pointer. glibc ends a thread by
// running the C++ thread_local destructors, then up to
// PTHREAD_DESTRUCTOR_ITERATIONS rounds of pthread key destructors (a further
// round comes only when some key got a value during the one before), then
// frees the stack and the static TLS; a host's key destructor may call into
// the library in any round. So:
// - The node is given back by a key of the library's own, made when the
//   library is loaded and given a value whenever the thread takes a node: a
//   call in a key destructor after ours takes a node again and so asks for
//   another round, in which ours gives it back again.
// - After the last round nothing would give it back. Each owner holds its
//   node's robust mutex for as long as it owns it, so the kernel marks the
//   mutex when the thread is gone, however it ended; a thread that needs a
//   node takes over such a node where it lies on the list, with any release
//   it still owed. Until then the node stays on the list with no mark set (a
//   thread's callbacks have all returned when it ends), which no releaser
//   waits for.
// Nodes are never freed, so no list link ever points into a dead thread's
// storage, and a node is on the list exactly once, from the take until it is
// given back.

// Given back, ready for the next thread; linked through `next`.
ThreadMarks* freeNodes = nullptr;

pthread_key_t exitKey;
bool exitKeyMade = false;

void holdNewNode(ThreadMarks* node) {
    pthread_mutexattr_t robust;
    pthread_mutexattr_init(&robust);
    pthread_mutexattr_setrobust(&robust, PTHREAD_MUTEX_ROBUST);
    pthread_mutex_init(&node->owner, &robust);
    pthread_mutexattr_destroy(&robust);
    pthread_mutex_trylock(&node->owner);
}

// A node given up by a thread that is gone, taken over where it lies on the
// list (with any release it still owed), or null. Callers hold listMutex();
// the try-lock never waits, so it orders nothing after the list's lock.
ThreadMarks* takeOverNode() {
    for (ThreadMarks* node = listHead; node != nullptr; node = node->next) {
        if (pthread_mutex_trylock(&node->owner) != EOWNERDEAD) continue;
        pthread_mutex_consistent(&node->owner);
        node->depth = 0;
        return node;
    }
    return nullptr;
}

// A node for the calling thread, on the list and held; null when no memory
// can be had. An owner mutex is only ever taken with a try-lock (one that is
// free, or one whose owner is gone): its owner holds it while it takes every
// other lock, and a wait for it would order those locks after it.
ThreadMarks* takeNode() {
    ThreadMarks* node = nullptr;
    {
        std::lock_guard hold(listMutex());
        if (ThreadMarks* taken = takeOverNode()) return taken;
        node = freeNodes;
        if (node != nullptr) freeNodes = node->next;
    }
    if (node != nullptr) {
        pthread_mutex_trylock(&node->owner);  // given back unlocked
    } else {
        node = new (std::nothrow) ThreadMarks{};
        if (node == nullptr) return nullptr;
        holdNewNode(node);
    }
    std::lock_guard hold(listMutex());
    pushFront(listHead, node, &ThreadMarks::next, &ThreadMarks::previous);
    return node;
}

// The exit key's destructor: the thread's function has returned, so no
// callback of it is running.
void onThreadExit(void*) {
    ThreadMarks* node = currentThreadMarks;
    if (node == nullptr) return;
    if (node->pending != nullptr) finishModuleReleases();
    std::lock_guard hold(listMutex());
    if (node->pending != nullptr) return;  // still owed: the node waits to be taken over
    unlinkFrom(listHead, node, &ThreadMarks::next, &ThreadMarks::previous);
    pthread_mutex_unlock(&node->owner);
    node->next = freeNodes;
    freeNodes = node;
    currentThreadMarks = nullptr;
}

uint32_t depthForGuard() { return callbackDepth(); }
constexpr SkippedScopes kCallbackScopes{depthForGuard, restoreCallbackDepth};

__attribute__((constructor)) void makeExitKey() {
    exitKeyMade = pthread_key_create(&exitKey, onThreadExit) == 0;
    skippedScopes = &kCallbackScopes;
}

// A thread that ends after the library has gone must not call into it.
__attribute__((destructor)) void deleteExitKey() {
    if (exitKeyMade) pthread_key_delete(exitKey);
    exitKeyMade = false;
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
    // The other threads' nodes are free here; the owner mutexes, held by
    // threads of the parent, are made afresh, the forking thread's too (its
    // thread has another id in the child).
    for (ThreadMarks* node = listHead; node != nullptr;) {
        ThreadMarks* const following = node->next;
        holdNewNode(node);
        if (node != mine) {
            pthread_mutex_unlock(&node->owner);
            for (auto& slot : node->running) slot.store(0, std::memory_order_relaxed);
            node->deeper.store(0, std::memory_order_relaxed);
            node->depth = 0;
            node->pending = nullptr;  // the parent's releases, dropped below
            node->previous = nullptr;
            node->next = freeNodes;
            freeNodes = node;
        }
        node = following;
    }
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

bool runsOwnCode(const ThreadMarks* marks, uint64_t serial) {
    if (marks->deeper.load(std::memory_order_relaxed) != 0) return true;
    for (const auto& slot : marks->running)
        if (slot.load(std::memory_order_relaxed) == serial) return true;
    return false;
}

bool otherThreadRuns(uint64_t serial) {
    const ThreadMarks* mine = currentThreadMarks;
    std::lock_guard hold(listMutex());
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
    currentThreadMarks = takeNode();
    if (currentThreadMarks != nullptr && exitKeyMade) pthread_setspecific(exitKey, currentThreadMarks);
    return currentThreadMarks;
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
    // Releases deferred to the skipped callbacks' return wait for the
    // thread's next settling: the guard may hold the registry lock, which a
    // callback being waited for may need.
    marks->depth = depth;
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
    std::lock_guard hold(listMutex());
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
            std::lock_guard hold(listMutex());
            for (const PendingRelease* node = releasesHead; node != nullptr; node = node->nextInProcess) {
                if (node->entry.getSchemaCount != getSchemaCount || node->entry.getSchemaInfo != getSchemaInfo)
                    continue;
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
            std::lock_guard hold(listMutex());
            unlinkFrom(releasesHead, node, &PendingRelease::nextInProcess, &PendingRelease::previousInProcess);
        }
        HostHeapFree(node);
    }
}

void settleDeferredReleases() { finishModuleReleases(); }

}  // namespace tavsd::internal
