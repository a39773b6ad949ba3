// One set of schema callbacks per schema slot: the record's callbacks take no
// schema argument, so slot i's functions answer for schema i of the served
// set.
#ifndef TAVSD_XSD_SERVED_SLOTS_H
#define TAVSD_XSD_SERVED_SLOTS_H

#include "tavsd/provider.h"

namespace tavsd::xsd {

struct SlotCallbacks {
    SDGetNameFromIdFn getNameFromId;
    SDGetElementIdFromNameFn getElementIdFromName;
    SDGetAttributeIdFromNameFn getAttributeIdFromName;
    SDAttributeFromStringFn attributeFromString58;
    SDAttributeFromStringFn attributeFromString59;
    SDAttributeToStringFn attributeToString58;
    SDAttributeToStringFn attributeToString59;
};

// slot < kMaxSchemas.
const SlotCallbacks& slotCallbacks(uint32_t slot);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_SERVED_SLOTS_H
