// Callbacks in flight: which module's code each thread is running, so that a
// module's library is never released under one of its callbacks.
//
// A thread that calls a schema's callback first marks the owning module's
// serial in a slot of its own (a cache line no other thread writes), then
// checks that the record is still registered, and clears the mark when the
// callback returns. A releaser withdraws the module's records first and then
// waits until no other thread carries a mark of that serial: either the
// caller sees the withdrawal and does not call, or the releaser sees the mark
// and waits. That needs a full fence between each side's store and load.
// Where the kernel offers it, the releaser's side makes it for both
// (membarrier on every thread of the process) and a call costs two plain
// stores and a load; elsewhere, and under ThreadSanitizer, which cannot see
// that fence, each call makes its own.
//
// Waiting happens after the registry lock is released, so a callback may call
// any entry point of the library, including those that take the lock. A
// callback may release its own module: the wait skips the calling thread,
// and a library whose code the calling thread is running is closed when that
// thread's outermost callback returns.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "registry/schema_record.h"
#include "tavsd/provider.h"

namespace tavsd::internal {

// Nesting levels with a slot of their own; a thread nested deeper counts as
// running every module's code until it comes back up.
inline constexpr uint32_t kCallbackMarkSlots = 8;

struct PendingRelease;

struct alignas(64) ThreadMarks {
    std::atomic<uint64_t> running[kCallbackMarkSlots];  // owner serials; 0 marks a free slot
    std::atomic<uint32_t> deeper;                       // calls nested past the slots
    uint32_t depth;                                     // callbacks this thread is inside
    PendingRelease* pending;                            // releases this thread still owes
    ThreadMarks* next;                                  // the process's list of threads
    ThreadMarks* previous;
    // Robust, held by the owning thread: the kernel marks it when the thread
    // is gone without giving the node back (see callback_marks.cpp).
    pthread_mutex_t owner;
};

// True when releasers fence every thread (chosen once, before any mark).
extern constinit std::atomic<bool> releaserFencesAll;

// This thread's marks; null before its first callback or release, and again
// once its exit has given them back.
extern constinit __attribute__((tls_model("initial-exec"))) thread_local ThreadMarks* currentThreadMarks;

// Takes marks for this thread, on the process's list, unless it has them;
// null when no memory can be had.
ThreadMarks* registerThreadMarks();
// Settles the releases that wait for this thread's outermost callback.
void settleDeferredReleases();

// How deep in callbacks this thread is; a guard keeps it at entry.
inline uint32_t callbackDepth() {
    const ThreadMarks* marks = currentThreadMarks;
    return marks != nullptr ? marks->depth : 0;
}
// Puts the marks back at `depth` after a fault whose jump skipped the
// scopes of the callbacks entered since (only ever shallower than now).
void restoreCallbackDepth(uint32_t depth);

// Marks one callback of a record's module for as long as it lives.
class CallbackScope {
public:
    explicit CallbackScope(const SchemaRecord* record) {
        if (record->permanent) return;  // the library's own code
        marks_ = currentThreadMarks;
        if (marks_ == nullptr) marks_ = registerThreadMarks();
        if (marks_ == nullptr) {
            live_ = false;  // no room for marks: the callback cannot be held
            return;
        }
        depth_ = marks_->depth++;
        if (releaserFencesAll.load(std::memory_order_relaxed)) [[likely]] {
            mark(record, std::memory_order_relaxed);
            // The releaser's fence stands in for one here; the compiler must
            // still keep the store before the load.
            std::atomic_signal_fence(std::memory_order_seq_cst);
            live_ = !record->withdrawn.load(std::memory_order_relaxed);
        } else {
            mark(record, std::memory_order_seq_cst);
            live_ = !record->withdrawn.load(std::memory_order_seq_cst);
        }
    }

    ~CallbackScope() {
        if (marks_ == nullptr) return;
        if (depth_ < kCallbackMarkSlots) {
            marks_->running[depth_].store(0, std::memory_order_release);
        } else {
            marks_->deeper.fetch_sub(1, std::memory_order_release);
        }
        marks_->depth = depth_;
        if (depth_ == 0 && marks_->pending != nullptr) [[unlikely]]
            settleDeferredReleases();
    }

    CallbackScope(const CallbackScope&) = delete;
    CallbackScope& operator=(const CallbackScope&) = delete;

    // False when the record was withdrawn before the mark was seen: its
    // callbacks may no longer be called.
    bool live() const { return live_; }

private:
    // Always called with a constant order, so that each stays what it says.
    __attribute__((always_inline)) void mark(const SchemaRecord* record, std::memory_order order) {
        if (depth_ < kCallbackMarkSlots) {
            marks_->running[depth_].store(record->owner, order);
        } else {
            marks_->deeper.fetch_add(1, order);
        }
    }

    ThreadMarks* marks_ = nullptr;
    uint32_t depth_ = 0;
    bool live_ = true;
};

// Calls `call` for a callback of `record` with its module's code held;
// SDERR_NOTFOUND when the record has been withdrawn meanwhile.
template <class Call>
inline SDResult callSchema(const SchemaRecord* record, Call&& call) {
    CallbackScope scope(record);
    if (!scope.live()) return SDERR_NOTFOUND;
    return call();
}

// ---- The releasing side ---------------------------------------------------------

// Hands over a module that has left the registry (its records withdrawn):
// its entry (a null library for a registered module) and its serial. The
// release completes in finishModuleReleases, which the operation calls
// after it has let go of the registry lock. When no memory can be had to
// keep it pending, the release completes here, under the lock.
void queueModuleRelease(const SDModuleEntry& entry, uint64_t serial);

// Waits until no other thread runs code of the modules this thread queued,
// then closes their libraries; a library whose code this thread is itself
// running stays pending until its outermost callback returns.
void finishModuleReleases();

// Waits for the callbacks of modules with this pair of entry points that
// another thread has taken out of the registry and is still releasing (a
// deregistration that found the pair gone, since the last SDDeInit took it).
void awaitReleasesOfPair(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);

}  // namespace tavsd::internal
