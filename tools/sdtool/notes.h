// Notes on results that are right by the library's rules but would surprise
// a reader of XML Schema: the library's parsers are lenient on purpose (an
// empty text is 0, integers wrap at their width, any text but "false" is
// true), and sdtool says so instead of letting such a value pass unremarked.
#pragma once

#include <string_view>

#include "datatypes.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

// The note for `text` parsed as `kind` with `result`, without the "note: "
// prefix; null when there is nothing to say. Failed conversions get none:
// their result code says enough.
const char* lenientNote(ValueKind kind, std::string_view text, SDResult result);

}  // namespace sdtool
