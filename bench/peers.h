// Set-up of the peer libraries, done once before their first benchmark.
#pragma once

#include <libxml/xmlschemastypes.h>

#include <string>

namespace bench {

// libxml2's built-in schema type of `type` (XML_SCHEMAS_INT ...), with the
// type library initialised.
xmlSchemaTypePtr libxml2Type(xmlSchemaValType type);
// Whether libxml2 reads `text` as the same value as `oursText`, a text of
// the value that tavsd read. libxml2 shows its values only through
// comparison (its canonical texts drop digits of some numbers), so tavsd's
// value goes in as text.
bool libxml2ReadsSame(xmlSchemaTypePtr type, const char* text, const std::string& oursText);

// Initialises Xerces-C once.
void useXerces();

}  // namespace bench
