// The attributes of the XMLSchema-instance namespace, which any document may
// carry on any element: they speak to a schema processor, not to the
// element's own schema, so `check` knows them itself instead of asking the
// registry (whose built-in entry for the namespace declares none).
#pragma once

#include <string_view>

namespace sdtool {

inline constexpr std::string_view kSchemaInstanceUri = "http://www.w3.org/2001/XMLSchema-instance";

enum class InstanceAttribute {
    Known,    // schemaLocation, noNamespaceSchemaLocation, type: nothing to check here
    Nil,      // nil: an xs:boolean
    Unknown,  // any other name: the namespace has no such attribute
};

inline InstanceAttribute schemaInstanceAttribute(std::string_view local) {
    if (local == "nil") return InstanceAttribute::Nil;
    if (local == "schemaLocation" || local == "noNamespaceSchemaLocation" || local == "type")
        return InstanceAttribute::Known;
    return InstanceAttribute::Unknown;
}

// xsi:nil takes the four forms of xs:boolean, with spaces around them
// collapsed as for any xs:boolean, and nothing else.
inline bool isBooleanForm(std::string_view text) {
    constexpr std::string_view kSpaces = " \t\n\r";
    size_t first = text.find_first_not_of(kSpaces);
    if (first == std::string_view::npos) return false;
    text = text.substr(first, text.find_last_not_of(kSpaces) - first + 1);
    return text == "true" || text == "false" || text == "1" || text == "0";
}

}  // namespace sdtool
