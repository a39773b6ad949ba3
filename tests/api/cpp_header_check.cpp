// The public headers compile alone as C++ with every warning an error.
#include "tavsd/tavsd.h"
#include "tavsd/tavhost.h"

static_assert(sizeof(SDChar) == 2);
