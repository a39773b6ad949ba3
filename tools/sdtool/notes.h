// Notes on results that are right by the library's rules but would surprise
// a reader of XML Schema: the library's parsers are lenient on purpose (an
// empty text is 0, integers wrap at their width, any text but "false" is
// true), and sdtool says so instead of letting such a value pass unremarked.
#pragma once

#include <cstddef>
#include <string_view>

#include "datatypes.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

// The note for `text` parsed as `kind` with `result`, without the "note: "
// prefix; null when there is nothing to say. Failed conversions get none:
// their result code says enough.
const char* lenientNote(ValueKind kind, std::string_view text, SDResult result);

// The note for a formatter's text that is no valid XML Schema lexical form
// of its type (the temporal formatters write seconds below 10 with one
// digit, "0.00"); null when the text is one. Temporal kinds only: the other
// formatters write valid forms.
const char* formattedNote(ValueKind kind, const SDChar* text, size_t length);
const char* formattedNote(ValueKind kind, std::string_view utf8);

}  // namespace sdtool
