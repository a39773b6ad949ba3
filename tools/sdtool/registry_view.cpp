/*
 * Copies the URI and namespace number of each schema in the current registry into strings and
 * numbers the caller owns; without a registry the list is empty.
 */
#include "registry_view.h"

#include "registry/registry.h"

namespace sdtool {

std::vector<RegisteredSchema> registeredSchemas() {
    std::vector<RegisteredSchema> schemas;
    if (const tavsd::internal::Registry* registry = tavsd::internal::currentRegistry()) {
        for (uint32_t i = 0; i < registry->schemaCount; ++i) {
            const SDSchemaInfo& info = registry->schemas[i]->info;
            schemas.push_back(RegisteredSchema{std::u16string(info.uri, info.uriLength), info.namespaceNumber});
        }
    }
    return schemas;
}

}  // namespace sdtool
