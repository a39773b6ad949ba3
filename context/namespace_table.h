// The operations on a context's namespace table and its index by URI:
// appending an entry, growing the table, finding the entry of a URI, the
// hash the index keeps, and releasing the whole context.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "registry/schema_record.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// Appends `record` (null for an empty entry) at index count. On success the
// entry holds its own reference on a registry record and the new index is
// stored through `index` when it is not null. SDERR_TABLEFULL when 4095
// entries are in use, SDERR_NOMEMORY when the table cannot grow; the table
// is unchanged on either. The caller keeps `record` alive during the call.
SDResult appendNamespace(SDContext* context, const SchemaRecord* record, uint16_t* index);

// Grows the table to hold `capacity` entries (more than it holds now);
// false when the heap refuses, the table unchanged.
bool growNamespaceTable(SDContext* context, uint32_t capacity);

// Index of the first live entry whose URI equals `uri` exactly, or 0 when
// none does.
uint32_t findNamespaceEntry(const SDContext* context, const SDChar* uri);

// The hash that the URI index keeps for a text of `length` units (the units
// before its terminator); reads those units and no more.
uint32_t hashUri(const SDChar* units, uint32_t length);

// Releases the entries' references, the table block and the record.
void destroyContext(SDContext* context);

}  // namespace tavsd::internal
