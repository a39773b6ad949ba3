#include "registry/reentry.h"

namespace tavsd {
namespace {

// A depth rather than a flag, so that scopes may nest.
thread_local unsigned SDEntryPointDepth = 0;

}  // namespace

bool SDInsideEntryPoint() { return SDEntryPointDepth != 0; }

SDEntryPointScope::SDEntryPointScope() { ++SDEntryPointDepth; }
SDEntryPointScope::~SDEntryPointScope() { --SDEntryPointDepth; }

}  // namespace tavsd
