// The nine queries on the schemas of a context. Each picks the schema at a
// namespace index (given, or taken from an id) and either reads a field of
// its record or forwards to one of its callbacks. An index the context does
// not hold, an empty or withdrawn entry, and a missing callback all answer
// SDERR_NOTFOUND with the outputs untouched.
#include "context/queries.h"

#include <cstring>

#include "context/context.h"
#include "registry/callback_marks.h"
#include "tavsd/tavsd.h"

namespace tavsd::internal {
namespace {

const SchemaRecord* recordOfId(const SDContext* context, SDId id) {
    return contextRecord(context, SD_ID_NAMESPACE(id));
}

// The capacity must exceed the length, which is reported without the
// terminator; exactly `length` units and one zero are written.
SDResult copySchemaText(const SDChar* text, uint16_t length, SDChar* buffer, uint32_t* capacity) {
    if (*capacity <= length) {
        *capacity = length;
        return SDERR_BUFFERTOOSMALL;
    }
    if (buffer != nullptr) {
        std::memcpy(buffer, text, length * sizeof(SDChar));
        buffer[length] = 0;
    }
    *capacity = length;
    return SD_OK;
}

// Where an SDId keeps its namespace index (SD_ID_NAMESPACE reads it back).
constexpr unsigned kNamespaceShift = 14;
static_assert(SD_ID_NAMESPACE(1u << kNamespaceShift) == 1);

// After a schema handed back an id: on success the namespace index is ORed
// into it as it stands, since a schema may return ids that already carry the
// index every context gives it.
SDResult markNamespace(SDResult result, uint16_t ns, SDId* id) {
    if (result == SD_OK && id != nullptr) *id |= static_cast<SDId>(ns) << kNamespaceShift;
    return result;
}

}  // namespace

SDResult queryElementCount(const SDContext* context, uint16_t ns, uint32_t* count) {
    const SDSchemaInfo* schema = contextSchema(context, ns);
    if (schema == nullptr) {
        *count = 0;
        return SDERR_NOTFOUND;
    }
    *count = schema->elementCount;
    return SD_OK;
}

SDResult queryNodeInfo(const SDContext* context, SDId id, void* nodeInfo) {
    const SchemaRecord* record = recordOfId(context, id);
    if (record == nullptr || record->info.getNodeInfo == nullptr) return SDERR_NOTFOUND;
    return callSchema(record, [&] { return record->info.getNodeInfo(SD_ID_MASKED(id), nodeInfo); });
}

SDResult queryNodeFactory(const SDContext* context, uint16_t ns, void** first, void** second) {
    const SDSchemaInfo* schema = contextSchema(context, ns);
    if (schema == nullptr || schema->nodeFactory[0] == nullptr || schema->nodeFactory[1] == nullptr) {
        return SDERR_NOTFOUND;
    }
    if (first != nullptr) *first = schema->nodeFactory[0];
    if (second != nullptr) *second = schema->nodeFactory[1];
    return SD_OK;
}

SDResult queryNamespaceUri(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    const SDSchemaInfo* schema = contextSchema(context, ns);
    if (schema == nullptr) return SDERR_NOTFOUND;
    return copySchemaText(schema->uri, schema->uriLength, buffer, capacity);
}

SDResult queryNamespaceDtd(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    const SDSchemaInfo* schema = contextSchema(context, ns);
    if (schema == nullptr) return SDERR_NOTFOUND;
    return copySchemaText(schema->dtd, schema->dtdLength, buffer, capacity);
}

SDResult queryNamespacePrefix(const SDContext* context, uint16_t ns, SDChar* buffer, uint32_t* capacity) {
    const SDSchemaInfo* schema = contextSchema(context, ns);
    if (schema == nullptr) return SDERR_NOTFOUND;
    return copySchemaText(schema->prefix, schema->prefixLength, buffer, capacity);
}

SDResult queryNameFromId(const SDContext* context, SDId id, const SDStringRef** name) {
    const SchemaRecord* record = recordOfId(context, id);
    if (record == nullptr || record->info.getNameFromId == nullptr) return SDERR_NOTFOUND;
    return callSchema(record, [&] { return record->info.getNameFromId(SD_ID_MASKED(id), name); });
}

SDResult queryElementIdFromName(const SDContext* context, uint16_t ns, const SDChar* name, SDId* id) {
    const SchemaRecord* record = contextRecord(context, ns);
    if (record == nullptr || record->info.getElementIdFromName == nullptr) return SDERR_NOTFOUND;
    const SDResult result = callSchema(record, [&] { return record->info.getElementIdFromName(name, id); });
    return markNamespace(result, ns, id);
}

// The schema is the one at the attribute's index, whatever namespace the
// element belongs to.
SDResult queryAttributeIdFromName(const SDContext* context, uint16_t ns, SDId element, const SDChar* name, SDId* id) {
    const SchemaRecord* record = contextRecord(context, ns);
    if (record == nullptr || record->info.getAttributeIdFromName == nullptr) return SDERR_NOTFOUND;
    const SDResult result =
        callSchema(record, [&] { return record->info.getAttributeIdFromName(SD_ID_MASKED(element), name, id); });
    return markNamespace(result, ns, id);
}

}  // namespace tavsd::internal
