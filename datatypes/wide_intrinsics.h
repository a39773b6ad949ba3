// The AVX-512 intrinsics, for the wide readings and writings, and the one
// warning of GCC 12 that they raise: it takes the deliberately undefined
// registers inside several of them for uninitialised values (fixed in GCC
// 13). Included before any code that uses them.
#pragma once

#include "host/processor_level.h"

#if TAVSD_BUILDS_AVX512_READINGS
#include <immintrin.h>
#endif

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
