#include "faults.h"

#include <cerrno>
#include <cfenv>
#include <stdexcept>

namespace guardtest {

namespace {
// Read through volatile so that the compiler cannot prove the fault and
// replace it with a trap of its own.
int* volatile nullTarget = nullptr;
volatile int zero = 0;
volatile int one = 1;
volatile double zeroDouble = 0.0;
volatile int depthLimit = 1 << 30;
}  // namespace

void StoreThroughNull() { *nullTarget = 1; }

int DivideByZero() { return one / zero; }

void IllegalInstruction() { __asm__ volatile("ud2"); }

int Touch(const volatile char* address) { return *address; }

double DivideFloatByZeroTrapped() {
    feenableexcept(FE_DIVBYZERO);
    return 1.0 / zeroDouble;
}

namespace {
int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= depthLimit) return frame[0];
    return Recurse(depth + 1) + frame[0];
}
}  // namespace

int OverflowStack() { return Recurse(0); }

void FaultWhileHandlingException() {
    try {
        throw std::runtime_error("being handled");
    } catch (const std::exception&) {
        StoreThroughNull();
    }
}

void SetErrnoThenFault(int value) {
    errno = value;
    StoreThroughNull();
}

void SetRoundingThenFault(int mode) {
    fesetround(mode);
    StoreThroughNull();
}

}  // namespace guardtest
