// The context calls that reach the registry: creation, which fills the
// well-known entries from it, and the namespace index of a URI, which may
// append one of its records; and destruction.
#pragma once

#include <cstdint>

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// The work of SDCreate: under the registry lock and its guard. SD_OK only with
// a complete context stored through `out`; on any failure `out` is untouched
// and nothing stays allocated.
SDResult createContext(SDContext** out);

// The work of SDDestroy: releases the context; a null one is no error.
SDResult discardContext(SDContext* context);

// The work of SDGetNamespaceId: the context's own entries first (through the
// URI index), then, under the registry lock, the registry's table, whose
// first match is appended.
SDResult lookUpNamespaceId(SDContext* context, const SDChar* uri, uint16_t* index);

}  // namespace tavsd::internal
