// The exported calls on contexts: creation and destruction, the namespace
// index of a URI, the queries on a context's schemas and the conversion of
// attribute values by the datatype code of their id.
#include "context/contexts.h"
#include "context/dispatch.h"
#include "context/queries.h"
#include "tavsd/tavsd.h"

extern "C" {

// The functions in this block hand their arguments on unchanged and return the internal result as
// it comes, so a new check or default belongs in tavsd::internal. With C linkage the exported name
// carries no parameter types: a caller built against an older signature would still link and then
// pass the wrong arguments.
SDAPI SDResult SDCreate(SDContext** context) { return tavsd::internal::createContext(context); }
SDAPI SDResult SDDestroy(SDContext* context) { return tavsd::internal::discardContext(context); }

SDAPI SDResult SDGetNamespaceId(SDContext* context, const SDChar* uri, uint16_t* index) {
    return tavsd::internal::lookUpNamespaceId(context, uri, index);
}

SDAPI SDResult SDGetElementCount(SDContext* context, uint16_t ns, uint32_t* count) {
    return tavsd::internal::queryElementCount(context, ns, count);
}
SDAPI SDResult SDGetNodeInfo(SDContext* context, SDId id, void* nodeInfo) {
    return tavsd::internal::queryNodeInfo(context, id, nodeInfo);
}
SDAPI SDResult SDGetNodeFactory(SDContext* context, uint16_t ns, void** first, void** second) {
    return tavsd::internal::queryNodeFactory(context, ns, first, second);
}
// The capacity goes in by address, unlike the index beside it, so the internal query can write a
// length back through it.
SDAPI SDResult SDGetNamespaceUri(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    return tavsd::internal::queryNamespaceUri(context, ns, buffer, capacity);
}
SDAPI SDResult SDGetNamespaceDTD(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    return tavsd::internal::queryNamespaceDtd(context, ns, buffer, capacity);
}
SDAPI SDResult SDGetNamespacePrefix(SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    return tavsd::internal::queryNamespacePrefix(context, ns, buffer, capacity);
}
// The caller receives the address of an SDStringRef instead of a copy, which is why there is no
// buffer or capacity here.
SDAPI SDResult SDGetNameFromId(SDContext* context, SDId id, const SDStringRef** name) {
    return tavsd::internal::queryNameFromId(context, id, name);
}
SDAPI SDResult SDGetElementIdFromName(SDContext* context, uint16_t ns, const SDChar* name, SDId* id) {
    return tavsd::internal::queryElementIdFromName(context, ns, name, id);
}
SDAPI SDResult SDGetAttributeIdFromName(SDContext* context, uint16_t ns, SDId element, const SDChar* name, SDId* id) {
    return tavsd::internal::queryAttributeIdFromName(context, ns, element, name, id);
}

// The untyped value must point at the type that belongs to the datatype code in bits 26 to 31 of
// the id; nothing here checks it. A colour attribute of code 58, for instance, takes a uint32_t.
SDAPI SDResult SDAttributeFromString(SDContext* context, SDId id, const SDChar* text, void* value) {
    return tavsd::internal::convertFromString(context, id, text, value);
}
SDAPI SDResult SDAttributeToString(SDContext* context, SDId id, const void* value, SDStringRef* out) {
    return tavsd::internal::convertToString(context, id, value, out);
}

}  // extern "C"
