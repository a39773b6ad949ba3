// Shell file-name globbing over UTF-8 names, as a shell matches the names of
// one directory: '*' any run of characters, '?' one character, '[...]' one
// character of a set ('!' or '^' negates; ranges by code point; the classes
// [:alpha:] and the like; [=c=] and [.c.] for the single character c), a
// backslash takes the next character as itself, and a leading '.' of a name
// is matched only by a '.' written in the pattern. A name matches when the
// pattern matches it by UTF-8 characters ('?' takes "é" whole) or by bytes,
// as the C library's fnmatch does in a UTF-8 locale. Needs no locale data:
// the classes are those of ASCII, and no character beyond ASCII belongs to
// one.
#pragma once

#include <string_view>

namespace tavhost {

bool globMatches(std::string_view pattern, std::string_view name);

}  // namespace tavhost
