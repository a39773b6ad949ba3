// What the library holds across fork, so that a child forked at any moment
// finds the registry whole and the dynamic loader free: the registry lock,
// and the loader lock that every load and release of a provider library
// runs under. The C library does not reset the loader's own locks in a
// child, and the last SDDeInit releases libraries outside the registry
// lock; the loader lock is what a fork waits for there.
#pragma once

namespace tavsd::internal {

// Installs the fork handlers, once per process; every SDInit calls it
// before it locks. Installed after the host's, they run before the host's
// prepare step, which holds the lock directory that a provider's entry point
// may be waiting for under the registry lock.
void installForkHandlers();

// Holds the loader lock for its lifetime. Recursive: a provider's
// constructor or destructor, run by the loader, may release libraries
// through the library in turn.
class LoaderCall {
public:
    LoaderCall();
    ~LoaderCall();
    LoaderCall(const LoaderCall&) = delete;
    LoaderCall& operator=(const LoaderCall&) = delete;
};

}  // namespace tavsd::internal
