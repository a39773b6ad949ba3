// The XML name forms that `check` judges itself: ID and IDREF values carry
// references that a host supplies, so the library converts no text of them
// (SDERR_NOTIMPLEMENTED); what their text must be is an NCName.
#pragma once

#include <cstdint>
#include <string_view>

namespace sdtool {

// Whether UTF-8 `text`, with the spaces around it collapsed as for any
// xs:ID, is an NCName of XML 1.0 (fifth edition) with Namespaces.
bool isNCName(std::string_view text);

// The note for a text that the library takes as it stands but that is no
// valid form of the name type of `code` (QName 29, Name 35, NCName 36,
// NMTOKEN 37, ENTITY 53); null for a valid form or another code.
const char* nameFormNote(uint32_t code, std::string_view text);

// The datatype codes of ID (55), IDREF (56) and IDREFS (57).
inline bool isNameReferenceCode(uint32_t code) { return code >= 55 && code <= 57; }

// Why `text` is no valid form of ID or IDREF (an NCName) or IDREFS (one or
// more, parted by spaces); null when it is one.
const char* nameReferenceComplaint(uint32_t code, std::string_view text);

}  // namespace sdtool
