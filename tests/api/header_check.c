/* Compiled alone (also with -m32): the headers are valid C11, the records
 * have the layouts that sdtypes.h asserts and the datatype codes their
 * numbers. sdtypes.h is the base: it includes no other tavsd header. */
#include "tavsd/sdtypes.h"
#if defined(TAVSD_PROVIDER_H) || defined(TAVSD_TAVSD_H) || defined(TAVSD_TAVHOST_H)
#error "sdtypes.h includes another tavsd header"
#endif

#include "tavsd/tavhost.h"
#include "tavsd/tavsd.h"

#include "datatype_codes_check.h"

int tavsd_header_check(void);
int tavsd_header_check(void) { return (int)sizeof(SDSchemaInfo); }
