#include "registry/reentry.h"

namespace tavsd::internal {
namespace {

// A depth rather than a flag, so that scopes may nest.
thread_local unsigned entryPointDepth = 0;

}  // namespace

bool insideEntryPoint() { return entryPointDepth != 0; }

EntryPointScope::EntryPointScope() { ++entryPointDepth; }
EntryPointScope::~EntryPointScope() { --entryPointDepth; }

}  // namespace tavsd::internal
