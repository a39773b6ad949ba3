// The public headers compile alone as C++ with every warning an error, and
// the datatype codes are constant expressions with their numbers.
#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

#include "datatype_codes_check.h"

static_assert(sizeof(SDChar) == 2);

// A provider switches on the code of an id it is handed.
constexpr bool isCalendarCode(SDId id) {
    switch (SD_ID_DATATYPE(id)) {
        case SD_TYPE_DATE:
        case SD_TYPE_TIME:
        case SD_TYPE_DATETIME: return true;
        default: return false;
    }
}
static_assert(isCalendarCode((SDId)SD_TYPE_DATE << 26 | 7) && !isCalendarCode(SD_TYPE_STRING << 26));
