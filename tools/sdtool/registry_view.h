// The one look at the registry's internals that sdtool needs: the public
// interface finds a schema only by a URI the client already knows, and
// `sdtool namespaces` lists every registered one. Built apart (target
// sdtool_registry_view) over registry/registry.cpp, which holds no state: it
// reads the registry that libtavsd.so keeps in its host cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sdtool {

struct RegisteredSchema {
    std::u16string uri;
    uint32_t namespaceNumber;
};

// The registry's schemas in registry order; empty when there is no
// registry. Call it between SDInit and SDDeInit, with no other thread
// changing the registry.
std::vector<RegisteredSchema> registeredSchemas();

}  // namespace sdtool
