// The two namespaces every context knows without any provider: the XML
// namespace (number 2, prefix "xml", attributes lang and space) and the XML
// Schema instance namespace (number 4, prefix "xsi"). They never enter the
// registry and are not searched by URI: a context reaches them only through
// the entries that creation gives them.
#pragma once

#include "registry/schema_record.h"
#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// The XML namespace, the XML Schema instance namespace and a terminator whose
// namespace number is 0. Permanent records: never counted, never freed.
extern const SchemaRecord kBuiltinNamespaces[3];

// The first built-in record whose number is `number`, or null; the search
// stops at the terminator.
const SchemaRecord* findBuiltinNamespace(uint16_t number);

}  // namespace tavsd::internal
