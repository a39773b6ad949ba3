// The work of SDAttributeFromString and SDAttributeToString: the datatype
// code of the id chooses the converter. Codes 58 and 59 are the schema's own
// (its callbacks convert; SDERR_NOTFOUND without one), codes 61 and up and
// codes without a converter convert nothing and answer SD_OK.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

SDResult convertFromString(const SDContext* context, SDId id, const SDChar* text, void* value);
SDResult convertToString(const SDContext* context, SDId id, const void* value, SDStringRef* out);

}  // namespace tavsd::internal
