// Calls back into the registry from a provider's entry point. SDGetSchemaCount
// and SDGetSchemaInfo run inside a locked operation that is changing the
// registry (the first SDInit's load, SDRegisterModule), and the lock is
// recursive: a registry change made from there would work on tables the
// outer operation is in the middle of, so it is refused (SDERR_REENTERED).
#pragma once

namespace tavsd::internal {

// True while this thread runs a provider's entry point for a locked operation.
bool insideEntryPoint();

// Marks this thread as inside an entry point for the object's lifetime. Wrap
// the guarded call, never a frame that a caught fault skips.
class EntryPointScope {
public:
    EntryPointScope();
    ~EntryPointScope();
    EntryPointScope(const EntryPointScope&) = delete;
    EntryPointScope& operator=(const EntryPointScope&) = delete;
};

}  // namespace tavsd::internal
