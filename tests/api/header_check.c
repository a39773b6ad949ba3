/* Compiled alone (also with -m32): the headers are valid C11 and the
 * records have the layouts that sdtypes.h asserts. */
#include "tavsd/tavsd.h"
#include "tavsd/tavhost.h"

int tavsd_header_check(void);
int tavsd_header_check(void) { return (int)sizeof(SDSchemaInfo); }
