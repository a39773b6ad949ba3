// The single converter of every datatype that has no converter of its own:
// it reads and writes nothing, in either direction.
#include "datatypes/converters.h"

namespace tavsd::internal {

SDResult parseNotImplemented(const SDChar*, void*) { return SDERR_NOTIMPLEMENTED; }
SDResult formatNotImplemented(const void*, SDStringRef*) { return SDERR_NOTIMPLEMENTED; }

}  // namespace tavsd::internal
