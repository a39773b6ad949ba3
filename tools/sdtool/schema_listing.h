// What a set of XML Schema files gave, for `sdtool schemas` and for the XSD
// provider's entry in `sdtool providers`: each file with its namespace,
// number and counts, and each file or declaration passed over.
#pragma once

#include <string>

#include "session.h"

namespace tavsd::xsd {
class SchemaSet;
}

namespace sdtool {

struct ListingTotals {
    size_t files = 0;
    size_t namespaces = 0;
    size_t errors = 0;  // messages that passed something over
    size_t notes = 0;
};

// Prints the set under the heading `source` ("schema folder DIR", "--schema"),
// each line after `indent`; with --json one object a line, each carrying
// "source". Adds to `totals`.
void printSchemaListing(const Invocation& invocation, const tavsd::xsd::SchemaSet& set, const std::string& source,
                        const char* indent, ListingTotals& totals);

// The folder the XSD provider reads, as it finds it.
std::string xsdProviderSchemaFolder();
// Whether a provider file of the install folder is the XSD provider.
bool isXsdProviderFile(const std::string& file);

}  // namespace sdtool
