// Opening and closing provider libraries. The dynamic loader runs a
// library's constructors and destructors with its own lock held; a fault
// there cannot be recovered from (jumping out would leave that lock held and
// every later load, in any thread, would hang), so no guard takes it: the
// process ends as it would without tavsd, after a line on stderr that names
// the library. A C++ exception that escapes the loader ends it the same way.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// UTLoadLibraryNP of `fullName`; null when the loader refuses it.
void* openProviderLibrary(const SDChar* fullName);
// UTFreeLibraryNP of a library that openProviderLibrary opened.
void closeProviderLibrary(void* library);

}  // namespace tavsd::internal
