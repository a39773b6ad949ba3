/* Compiled alone (also with -m32): the headers are valid C11, the records
 * have the layouts that sdtypes.h asserts and the datatype codes their
 * numbers. */
#include "tavsd/tavsd.h"
#include "tavsd/tavhost.h"

#include "datatype_codes_check.h"

int tavsd_header_check(void);
int tavsd_header_check(void) { return (int)sizeof(SDSchemaInfo); }
