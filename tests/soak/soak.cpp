// The soak: many threads mixing, at random, init cycles over an install
// folder of real providers, registration and deregistration of modules that
// each thread loads and unloads itself (dlopen, dlclose), contexts, the
// queries and the code-58/59 conversions that call into provider code, for
// a chosen time, and one more thread forks children that use the library
// meanwhile. It checks that every result is one the call may give, that
// the whole run keeps making progress, and that the host heap is back to its
// starting count at the end.
//
//   tavsd_soak [--seconds N] [--threads T] [--seed S]
//
// Exit status 0 when clean; 1 with the findings on stderr.
#include <dlfcn.h>
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The namespace numbers the installed providers describe (see
// tests/registry/providers and tests/lifetime); 95, whose callbacks are
// slow, is the module copies' own and one installed provider's, and is
// asked for most.
constexpr uint16_t KnownNumbers[] = {10, 20, 21, 30, 31, 32, 90, 95, 95, 95, 100, 108, 116};

enum Operation : int {
    Init,
    DeInit,
    Register,
    DeRegister,
    Create,
    Destroy,
    NamespaceId,
    Query,
    Convert,
    OperationKinds
};
const char* const OperationNames[] = {"SDInit",           "SDDeInit",  "SDRegisterModule", "SDDeRegisterModule",
                                      "SDCreate",         "SDDestroy", "SDGetNamespaceId", "queries",
                                      "58/59 conversions"};

std::atomic<uint64_t> operationCounts[OperationKinds];
// SDCreate and SDRegisterModule that found no registry: the run went through
// full teardowns.
std::atomic<uint64_t> noRegistry{0};
// Workers add to it in steps of 64. The main thread only looks at whether it changed, never at how
// far.
std::atomic<uint64_t> progress{0};
// Counts every finding, including those past the twenty that are printed.
std::atomic<uint64_t> findings{0};
std::atomic<bool> stopping{false};

void finding(const char* what, SDResult result) {
    // fetch_add returns the count before this finding, so exactly the first twenty are printed
    // even when threads report at once.
    if (findings.fetch_add(1) < 20) std::fprintf(stderr, "soak: %s answered %d\n", what, result);
}

void expectOneOf(const char* what, SDResult result, std::initializer_list<SDResult> allowed) {
    for (SDResult one : allowed)
        if (result == one) return;
    finding(what, result);
}

// The soak's own dlopen and dlclose of the threads' modules, which tavsd
// cannot make a fork wait for: the forking thread holds this across fork.
std::mutex ownLoaderCalls;

// A small generator owned by one thread, so drawing needs no lock and a thread's choices follow
// from its seed.
struct Random {
    uint64_t state;
    uint32_t next() {
        // Unsigned arithmetic wraps at 2^64, which is the generator's modulus. The low bits of
        // such a sequence repeat quickly, so the result is taken from the top 31.
        state = state * 6364136223846793005u + 1442695040888963407u;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t below(uint32_t bound) { return next() % bound; }
};

std::u16string uriOf(uint16_t number) {
    const std::string text = "urn:tavsd:test:" + std::to_string(number);
    // Widening character by character is enough because the text is ASCII.
    return std::u16string(text.begin(), text.end());
}

// One thread's own module: a copy of a provider file that it loads,
// registers, deregisters and unloads again.
struct OwnModule {
    // count and info point into the loaded library, so they are usable only while library is set,
    // and registered may be true only then.
    std::string path;
    void* library = nullptr;
    SDGetSchemaCountFn count = nullptr;
    SDGetSchemaInfoFn info = nullptr;
    bool registered = false;
};

class Worker {
public:
    Worker(uint64_t seed, std::string modulePath) : random_{seed} { module_.path = std::move(modulePath); }

    void run() {
        while (!stopping.load(std::memory_order_relaxed)) {
            step();
            ++local_;
            // Adding in batches keeps the threads from contending for one counter at every step.
            if ((local_ & 63) == 0) progress.fetch_add(64, std::memory_order_relaxed);
        }
        finish();
    }

private:
    // Relaxed order is enough, as the totals are read after the threads have been joined.
    void count(Operation operation) { operationCounts[operation].fetch_add(1, std::memory_order_relaxed); }

    void step() {
        // The limits are running sums of percentages: 6 for init and for deInit, 4 for registerOwn
        // and for deRegisterOwn, 8 for create, 4 for destroyOne, 13 for namespaceId, 30 for query
        // and the remaining 25 for convert. A pick of 45 is the first that goes to query.
        const uint32_t pick = random_.below(100);
        if (pick < 6) return init();
        if (pick < 12) return deInit();
        if (pick < 16) return registerOwn();
        if (pick < 20) return deRegisterOwn();
        if (pick < 28) return create();
        if (pick < 32) return destroyOne();
        if (pick < 45) return namespaceId();
        if (pick < 75) return query();
        return convert();
    }

    void init() {
        // At most two init cycles per thread, so the total over all threads can fall to zero now
        // and then and the registry is really torn down.
        if (held_ >= 2) return deInit();
        const SDResult result = SDInit();
        count(Init);
        expectOneOf("SDInit", result, {SD_OK});
        if (result == SD_OK) ++held_;
    }

    void deInit() {
        // A thread gives back only the cycles it took itself; one too many would end a cycle
        // another thread relies on.
        if (held_ == 0) return;
        expectOneOf("SDDeInit", SDDeInit(), {SD_OK});
        count(DeInit);
        --held_;
    }

    void registerOwn() {
        if (module_.registered) return deRegisterOwn();
        if (module_.library == nullptr) {
            std::lock_guard loading(ownLoaderCalls);
            module_.library = dlopen(module_.path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module_.library == nullptr) return finding("dlopen of the thread's module", -1);
            module_.count = reinterpret_cast<SDGetSchemaCountFn>(dlsym(module_.library, "SDGetSchemaCount"));
            module_.info = reinterpret_cast<SDGetSchemaInfoFn>(dlsym(module_.library, "SDGetSchemaInfo"));
        }
        const SDResult result = SDRegisterModule(module_.count, module_.info);
        count(Register);
        expectOneOf("SDRegisterModule", result, {SD_OK, SDERR_NOTFOUND});
        module_.registered = result == SD_OK;
        if (result == SDERR_NOTFOUND) noRegistry.fetch_add(1, std::memory_order_relaxed);
        if (!module_.registered) unloadOwn();
    }

    // SDDeRegisterModule returns once no other thread runs the module's
    // callbacks: the code can go at once.
    void deRegisterOwn() {
        if (!module_.registered) return;
        const SDResult result = SDDeRegisterModule(module_.count, module_.info);
        count(DeRegister);
        // NOTFOUND: the last SDDeInit took it meanwhile.
        expectOneOf("SDDeRegisterModule", result, {SD_OK, SDERR_NOTFOUND});
        // Cleared for either answer: after NOTFOUND the registry no longer knows the module, so it
        // may be unloaded just the same.
        module_.registered = false;
        unloadOwn();
    }

    void unloadOwn() {
        if (module_.library != nullptr) {
            std::lock_guard releasing(ownLoaderCalls);
            dlclose(module_.library);
        }
        module_.library = nullptr;
        module_.count = nullptr;
        module_.info = nullptr;
    }

    void create() {
        // Full at three contexts, so this step destroys one instead.
        if (contexts_.size() >= 3) return destroyOne();
        SDContext* context = nullptr;
        const SDResult result = SDCreate(&context);
        count(Create);
        // NOTINITIALISED is a normal answer when no thread holds an init cycle at this moment.
        expectOneOf("SDCreate", result, {SD_OK, SDERR_NOTINITIALISED});
        if (result == SD_OK) contexts_.push_back(context);
        if (result == SDERR_NOTINITIALISED) noRegistry.fetch_add(1, std::memory_order_relaxed);
    }

    void destroyOne() {
        if (contexts_.empty()) return;
        const size_t which = random_.below(static_cast<uint32_t>(contexts_.size()));
        // The thread may have given back its own init cycles by now; destroying the context must
        // succeed even then.
        expectOneOf("SDDestroy", SDDestroy(contexts_[which]), {SD_OK});
        count(Destroy);
        contexts_.erase(contexts_.begin() + static_cast<std::ptrdiff_t>(which));
    }

    SDContext* someContext() {
        // Callers have to test for null: a thread without contexts skips the step, and the step is
        // not counted.
        if (contexts_.empty()) return nullptr;
        return contexts_[random_.below(static_cast<uint32_t>(contexts_.size()))];
    }

    // An index the context holds for a provider's URI, or 0.
    uint16_t someIndex(SDContext* context) {
        // 95 fills three of the thirteen places, so it comes up in about 23 of 100 draws.
        const uint16_t number = KnownNumbers[random_.below(sizeof KnownNumbers / sizeof KnownNumbers[0])];
        // Half of the time a number up to 64 is used as the index directly, so the queries also
        // meet indexes that this step has not looked up.
        if (number <= 64 && random_.below(2) == 0) return number;
        uint16_t index = 0;
        const SDResult result = SDGetNamespaceId(context, uriOf(number).c_str(), &index);
        count(NamespaceId);
        expectOneOf("SDGetNamespaceId", result, {SD_OK, SDERR_NOTFOUND, SDERR_TABLEFULL});
        // After a failure the callers go on with index 0, for which their checks accept NOTFOUND.
        return result == SD_OK ? index : 0;
    }

    void namespaceId() {
        if (SDContext* context = someContext()) someIndex(context);
    }

    void query() {
        SDContext* context = someContext();
        if (context == nullptr) return;
        const uint16_t ns = someIndex(context);
        const SDId element = SDId{ns} << 14 | random_.below(4);
        uint32_t elements = 0;
        expectOneOf("SDGetElementCount", SDGetElementCount(context, ns, &elements), {SD_OK, SDERR_NOTFOUND});
        SDChar text[300];
        uint32_t capacity = 300;
        expectOneOf("SDGetNamespaceUri", SDGetNamespaceUri(context, ns, text, &capacity), {SD_OK, SDERR_NOTFOUND});
        capacity = 300;
        expectOneOf("SDGetNamespacePrefix", SDGetNamespacePrefix(context, ns, text, &capacity),
                    {SD_OK, SDERR_NOTFOUND});
        const SDStringRef* name = nullptr;
        expectOneOf("SDGetNameFromId", SDGetNameFromId(context, element, &name), {SD_OK, SDERR_NOTFOUND});
        SDId id = 0;
        expectOneOf("SDGetElementIdFromName", SDGetElementIdFromName(context, ns, u"e", &id), {SD_OK, SDERR_NOTFOUND});
        expectOneOf("SDGetAttributeIdFromName", SDGetAttributeIdFromName(context, ns, element, u"a", &id),
                    {SD_OK, SDERR_NOTFOUND});
        unsigned char nodeInfo[64];
        expectOneOf("SDGetNodeInfo", SDGetNodeInfo(context, element, nodeInfo), {SD_OK, SDERR_NOTFOUND});
        count(Query);
    }

    void convert() {
        SDContext* context = someContext();
        if (context == nullptr) return;
        const uint16_t ns = someIndex(context);
        const SDId code = random_.below(2) == 0 ? 58 : 59;
        // Three fields in one id: the code from bit 26 up, the namespace from bit 14, and 1 in the
        // low bits. Code 58 with index 95 gives 58 * 2^26 + 95 * 2^14 + 1.
        const SDId attribute = code << 26 | SDId{ns} << 14 | 1;
        // Zeroed because the formatting call reads it even when the parsing call before answered
        // NOTFOUND and may have written nothing.
        unsigned char value[16] = {};
        expectOneOf("SDAttributeFromString", SDAttributeFromString(context, attribute, u"x", value),
                    {SD_OK, SDERR_NOTFOUND});
        SDChar buffer[32];
        SDStringRef out{32, buffer};
        expectOneOf("SDAttributeToString", SDAttributeToString(context, attribute, value, &out),
                    {SD_OK, SDERR_NOTFOUND});
        count(Convert);
    }

    // Gives back everything the thread still holds, so that the heap count can return to its
    // start. Both loops end even if a call fails, since destroyOne and deInit shrink their state
    // whatever the answer is.
    void finish() {
        while (!contexts_.empty()) destroyOne();
        // The module goes before the init cycles, while this thread may still be keeping the
        // registry alive. If it was registered this unloads it too, and the next call finds
        // nothing to do.
        deRegisterOwn();
        unloadOwn();
        while (held_ > 0) deInit();
    }

    Random random_;
    OwnModule module_;
    std::vector<SDContext*> contexts_;
    // Successful SDInit calls not yet matched by an SDDeInit, from 0 to 2.
    uint32_t held_ = 0;
    uint64_t local_ = 0;
};

// ---- Threads that end in key destructors, and first SDInits cancelled ------------

// ThreadSanitizer ends its own state of a thread in the last round of key
// destructors and does not follow a cancellation's unwind out of its
// interceptors: under it the destructors convert in the first two rounds (the
// library's own key destructor then runs by the third), and no thread is
// cancelled.
#if defined(__SANITIZE_THREAD__)
constexpr bool underThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool underThreadSanitizer = true;
#else
constexpr bool underThreadSanitizer = false;
#endif
#else
constexpr bool underThreadSanitizer = false;
#endif

// A host's per-thread state released by a pthread key destructor that makes
// one last conversion: after the thread's C++ thread_local destructors, in
// any of glibc's destructor rounds (the destructor asks for up to three more
// before it converts), and sometimes as the thread's first call.
pthread_key_t exitingKey;
std::atomic<uint64_t> exitedThreads{0};
std::atomic<uint64_t> destructorConversions{0};
std::atomic<uint64_t> lifeConversions{0};  // before the thread ends

struct ExitingState {
    SDContext* context = nullptr;
    bool initialised = false;
    bool convertFirst = false;
    uint32_t roundsBefore = 0;
};

void convertThrough(SDContext* context, std::atomic<uint64_t>& counter) {
    uint16_t index = 0;
    if (SDGetNamespaceId(context, uriOf(95).c_str(), &index) != SD_OK) return;
    for (const SDId code : {SDId{58}, SDId{59}}) {
        const SDId attribute = code << 26 | SDId{index} << 14 | 1;
        unsigned char value[16] = {};
        expectOneOf("SDAttributeFromString in a key destructor", SDAttributeFromString(context, attribute, u"x", value),
                    {SD_OK, SDERR_NOTFOUND});
    }
    counter.fetch_add(1, std::memory_order_relaxed);
}

void endInKeyDestructor(void* value) {
    auto* state = static_cast<ExitingState*>(value);
    if (state->roundsBefore > 0) {
        --state->roundsBefore;
        pthread_setspecific(exitingKey, state);
        return;
    }
    if (state->context != nullptr) {
        convertThrough(state->context, destructorConversions);
        SDDestroy(state->context);
    }
    if (state->initialised) SDDeInit();
    delete state;
}

void* exitingThreadBody(void* argument) {
    auto* state = static_cast<ExitingState*>(argument);
    state->initialised = SDInit() == SD_OK;
    if (SDCreate(&state->context) != SD_OK) state->context = nullptr;
    if (state->convertFirst && state->context != nullptr) convertThrough(state->context, lifeConversions);
    pthread_setspecific(exitingKey, state);
    return nullptr;
}

void threadsEndingInKeyDestructors(uint64_t seed) {
    Random random{seed};
    while (!stopping.load(std::memory_order_relaxed)) {
        auto* state = new ExitingState;
        state->convertFirst = random.below(2) == 0;
        state->roundsBefore = random.below(PTHREAD_DESTRUCTOR_ITERATIONS - (underThreadSanitizer ? 2 : 0));
        pthread_t thread;
        if (pthread_create(&thread, nullptr, exitingThreadBody, state) != 0) {
            delete state;
            continue;
        }
        pthread_join(thread, nullptr);
        exitedThreads.fetch_add(1, std::memory_order_relaxed);
        progress.fetch_add(1, std::memory_order_relaxed);
    }
}

// A thread whose SDInit, when it is the first, sleeps in the hook provider's
// SDGetSchemaCount until it is cancelled there; else it makes an ordinary
// init cycle.
std::atomic<uint64_t> cancelledInits{0};
std::atomic<uint64_t> finishedInits{0};

struct InitToCancel {
    std::string provider;
    int entered = 0;
    std::atomic<bool> ready{false};
    std::atomic<bool> go{false};
};

void* initThatSleepsWhenFirst(void* argument) {
    auto* shared = static_cast<InitToCancel*>(argument);
    void* handle = dlopen(shared->provider.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        finding("dlopen of the hook provider", -1);
        shared->ready = true;
        return nullptr;
    }
    struct Close {
        void* handle;
        ~Close() { dlclose(handle); }  // also on the cancellation's unwind
    } close{handle};
    auto sleepInCount = reinterpret_cast<void (*)(int*)>(dlsym(handle, "ProviderSleepInCountOnThisThread"));
    if (sleepInCount == nullptr) {
        shared->ready = true;
        return nullptr;
    }
    sleepInCount(&shared->entered);
    shared->ready = true;
    while (!shared->go) std::this_thread::yield();
    const SDResult result = SDInit();
    sleepInCount(nullptr);
    expectOneOf("SDInit that may be cancelled", result, {SD_OK});
    if (result == SD_OK) SDDeInit();
    return nullptr;
}

void threadsCancelledInsideInit(std::string provider) {
    while (!stopping.load(std::memory_order_relaxed)) {
        InitToCancel shared{provider};
        pthread_t thread;
        if (pthread_create(&thread, nullptr, initThatSleepsWhenFirst, &shared) != 0) continue;
        // Only an SDInit that finds no registry scans: the thread starts it
        // at a moment without one (the workers keep it up most of the time).
        while (!shared.ready) std::this_thread::yield();
        for (SDContext* probe = nullptr; !stopping.load(std::memory_order_relaxed) && SDCreate(&probe) == SD_OK;) {
            SDDestroy(probe);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        shared.go = true;
        // Cancelled only once it sleeps inside the scan; else it ends by itself.
        bool ended = false;
        while (!ended && !__atomic_load_n(&shared.entered, __ATOMIC_ACQUIRE)) {
            ended = pthread_tryjoin_np(thread, nullptr) == 0;
            if (!ended) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        void* result = nullptr;
        if (!ended) {
            pthread_cancel(thread);
            pthread_join(thread, &result);
        }
        (result == PTHREAD_CANCELED ? cancelledInits : finishedInits).fetch_add(1, std::memory_order_relaxed);
        progress.fetch_add(1, std::memory_order_relaxed);
    }
}

// Both kinds, one thread each, beside the workers.
class ExitAndCancelThreads {
public:
    ExitAndCancelThreads(uint64_t seed, const std::string& folder) {
        pthread_key_create(&exitingKey, endInKeyDestructor);
        threads_.emplace_back(threadsEndingInKeyDestructors, seed);
        if (!underThreadSanitizer) threads_.emplace_back(threadsCancelledInsideInit, folder + "libsd_hook.so");
    }

    // After the workers: a cancelled first SDInit leaves the providers it had
    // loaded until the next SDInit, which one last cycle makes.
    void finish() {
        for (std::thread& thread : threads_) thread.join();
        if (SDInit() == SD_OK) SDDeInit();
        pthread_key_delete(exitingKey);
    }

    static void print() {
        const std::pair<const char*, uint64_t> rows[] = {
            {"key-destructor ends", exitedThreads.load()},
            {"  their conversions", destructorConversions.load()},
            {"cancelled SDInit", cancelledInits.load()},
            {"uncancelled SDInit", finishedInits.load()},
        };
        for (const auto& [name, done] : rows)
            std::printf("  %-20s %12llu\n", name, static_cast<unsigned long long>(done));
    }

private:
    std::vector<std::thread> threads_;
};

// Forks while the workers load and release providers; each child makes one
// cycle of its own (SDInit, SDCreate, a query, SDDeInit) and must end, clean,
// within the limit. Not under AddressSanitizer: its allocator (in the
// runtime of this toolchain) keeps its own locks across fork, so a child
// forked while another thread allocates can block in its first allocation.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kForkThread = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kForkThread = false;
#else
constexpr bool kForkThread = true;
#endif
#else
constexpr bool kForkThread = true;
#endif
std::atomic<uint64_t> forks{0};
// Forks the system refused (EAGAIN, ENOMEM): the machine's limits, not a
// finding; the thread tries again a little later.
std::atomic<uint64_t> forksRefused{0};
std::atomic<int> refusal{0};  // the errno of the latest

int childCycle() {
    if (SDInit() != SD_OK) return 1;
    SDContext* context = nullptr;
    if (SDCreate(&context) != SD_OK) return 2;
    uint16_t index = 0;
    const SDResult found = SDGetNamespaceId(context, uriOf(95).c_str(), &index);
    SDDestroy(context);
    SDDeInit();
    return found == SD_OK ? 0 : 3;
}

// The child's wait status, or -1 when it overran the limit and was killed.
int waitForChild(pid_t child) {
    const auto limit = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return status;
        if (Clock::now() > limit) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void forkWhileOthersRelease(uint64_t seed) {
    Random random{seed};
    while (!stopping.load(std::memory_order_relaxed)) {
        std::this_thread::sleep_for(std::chrono::microseconds(random.below(5000)));
        pid_t child = 0;
        {
            std::lock_guard noOwnLoaderCall(ownLoaderCalls);
            child = fork();
        }
        // By the system call itself: the parent's exit work is not the child's.
        if (child == 0) syscall(SYS_exit_group, childCycle());
        if (child < 0) {
            refusal.store(errno, std::memory_order_relaxed);
            forksRefused.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        const int status = waitForChild(child);
        forks.fetch_add(1, std::memory_order_relaxed);
        if (status == -1) {
            finding("a forked child (it hung)", -1);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            finding("a forked child (its wait status)", status);
        }
    }
}

struct Options {
    double seconds = 10;
    unsigned threads = 8;
    uint64_t seed = 0x50A4;
};

bool parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Options come in pairs, so a flag in last place has no value and is refused.
        if (i + 1 >= argc) return false;
        const char* value = argv[++i];
        if (flag == "--seconds") {
            options.seconds = std::atof(value);
        } else if (flag == "--threads") {
            options.threads = static_cast<unsigned>(std::atoi(value));
        } else if (flag == "--seed") {
            // Base 0 also accepts hexadecimal with a 0x prefix, the form of the default seed.
            options.seed = std::strtoull(value, nullptr, 0);
        } else {
            return false;
        }
    }
    // Text that is no number reads as 0 for both options and is refused here.
    return options.seconds > 0 && options.threads > 0;
}

// The install folder: the registry test providers and the lifetime ones, and
// one copy of the slow one per thread outside the pattern.
std::string makeFolder(unsigned threads, std::vector<std::string>& modules) {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char folder[] = "/tmp/tavsd-soak-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "";
    const fs::path root = folder;
    const fs::path providers = SOAK_REGISTRY_PROVIDER_DIR;
    const char* const installed[] = {"provider_one", "provider_two", "provider_three", "provider_seventeen",
                                     "provider_faults_in_info"};
    for (const char* name : installed)
        fs::copy_file(providers / (std::string(name) + ".so"), root / ("libsd_" + std::string(name) + ".so"));
    fs::copy_file(SOAK_HOOK_PROVIDER, root / "libsd_hook.so");
    fs::copy_file(SOAK_SLOW_PROVIDER, root / "libsd_slow.so");
    for (unsigned t = 0; t < threads; ++t) {
        const fs::path module = root / ("module_" + std::to_string(t) + ".so");
        fs::copy_file(SOAK_SLOW_PROVIDER, module);
        // Thread t later takes modules[t], so the order of this list matters.
        modules.push_back(module.string());
    }
    return root.string() + "/";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: tavsd_soak [--seconds N] [--threads T] [--seed S]\n");
        return 2;
    }
    std::vector<std::string> modules;
    const std::string folder = makeFolder(options.threads, modules);
    if (folder.empty()) return 2;
    setenv("TAVSD_INSTALL_DIR", folder.c_str(), 1);
    // One cycle first, so that the registry lock exists before the threads
    // race for it.
    if (SDInit() != SD_OK) return 2;
    SDDeInit();
    const int64_t blocksAtStart = HostHeapBlocksInUse();

    std::vector<std::thread> threads;
    for (unsigned t = 0; t < options.threads; ++t) {
        threads.emplace_back([&, t] { Worker(options.seed * 1000003u + t, modules[t]).run(); });
    }
    ExitAndCancelThreads exitAndCancel(options.seed, folder);
    if (kForkThread) threads.emplace_back(forkWhileOthersRelease, options.seed ^ 0xF0F0);

    // Progress is checked every few seconds: a run that stops moving is a hang.
    const auto end = Clock::now() + std::chrono::duration<double>(options.seconds);
    auto lastMove = Clock::now();
    uint64_t lastProgress = 0;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const uint64_t now = progress.load();
        if (now != lastProgress) {
            lastProgress = now;
            lastMove = Clock::now();
        } else if (Clock::now() - lastMove > std::chrono::seconds(60)) {
            std::fprintf(stderr, "soak: no progress for 60 s: a hang\n");
            std::abort();
        }
    }
    stopping = true;
    std::atomic<bool> joined{false};
    std::thread watchdog([&] {
        const auto limit = Clock::now() + std::chrono::seconds(120);
        while (!joined && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!joined) {
            std::fprintf(stderr, "soak: the threads did not finish within 120 s: a hang\n");
            std::abort();
        }
    });
    for (std::thread& thread : threads) thread.join();
    exitAndCancel.finish();
    joined = true;
    watchdog.join();

    std::printf("soak: %u threads, %.0f s, seed %llu\n", options.threads, options.seconds,
                static_cast<unsigned long long>(options.seed));
    uint64_t total = 0;
    for (int operation = 0; operation < OperationKinds; ++operation) {
        const uint64_t done = operationCounts[operation].load();
        total += done;
        std::printf("  %-20s %12llu\n", OperationNames[operation], static_cast<unsigned long long>(done));
    }
    std::printf("  %-20s %12llu\n", "total", static_cast<unsigned long long>(total));
    std::printf("  %-20s %12llu\n", "found no registry", static_cast<unsigned long long>(noRegistry.load()));
    ExitAndCancelThreads::print();
    std::printf("  %-20s %12llu\n", "forked children", static_cast<unsigned long long>(forks.load()));
    std::printf("  %-20s %12llu%s%s\n", "forks refused", static_cast<unsigned long long>(forksRefused.load()),
                forksRefused.load() != 0 ? "  the latest: " : "",
                forksRefused.load() != 0 ? std::strerror(refusal.load()) : "");

    // Nothing outstanding: no registry, and the heap as it was.
    SDContext* context = nullptr;
    if (SDCreate(&context) != SDERR_NOTINITIALISED) finding("SDCreate after the run", -1);
    const int64_t blocksAtEnd = HostHeapBlocksInUse();
    std::printf("  heap blocks in use: %lld at start, %lld at end\n", static_cast<long long>(blocksAtStart),
                static_cast<long long>(blocksAtEnd));
    if (blocksAtEnd != blocksAtStart) finding("the heap count at the end", static_cast<SDResult>(blocksAtEnd));

    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (findings.load() != 0) {
        std::fprintf(stderr, "soak: %llu findings\n", static_cast<unsigned long long>(findings.load()));
        return 1;
    }
    std::printf("soak: clean\n");
    return 0;
}
