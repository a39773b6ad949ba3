// The nine queries on the schemas of a context, the work of SDGetElementCount,
// SDGetNodeInfo, SDGetNodeFactory, SDGetNamespaceUri, SDGetNamespaceDTD,
// SDGetNamespacePrefix, SDGetNameFromId, SDGetElementIdFromName and
// SDGetAttributeIdFromName. An index the context does not hold, an empty or
// withdrawn entry, and a missing callback all answer SDERR_NOTFOUND with the
// outputs untouched.
#pragma once

#include <cstdint>

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// Fields of the record: the element count (0 on failure), the node factory
// words (each output may be null) and the three texts, copied when the
// capacity exceeds their length; the length goes to *capacity either way.
SDResult queryElementCount(const SDContext* context, uint16_t ns, uint32_t* count);
SDResult queryNodeFactory(const SDContext* context, uint16_t ns, void** first, void** second);
SDResult queryNamespaceUri(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
SDResult queryNamespaceDtd(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);
SDResult queryNamespacePrefix(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity);

// Forwards to the schema's callbacks, with the namespace index masked out of
// the ids handed in and ORed into the ids handed back.
SDResult queryNodeInfo(const SDContext* context, SDId id, void* nodeInfo);
SDResult queryNameFromId(const SDContext* context, SDId id, const SDStringRef** name);
SDResult queryElementIdFromName(const SDContext* context, uint16_t ns, const SDChar* name, SDId* id);
SDResult queryAttributeIdFromName(const SDContext* context, uint16_t ns, SDId element, const SDChar* name, SDId* id);

}  // namespace tavsd::internal
