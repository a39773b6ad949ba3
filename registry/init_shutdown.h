// The library's use count: the first SDInit builds the registry and loads the
// providers of the install directory, the SDDeInit that balances the last
// one tears it down.
#pragma once

#include "tavsd/sdtypes.h"

namespace tavsd::internal {

// SDInit: counts one use. SD_OK, SDERR_NOMEMORY or SDERR_TABLEFULL (nothing
// counted on either), SDERR_REENTERED from a provider's entry point.
SDResult initialise();
// SDDeInit: gives up one use; the last one releases every schema and module.
SDResult shutDown();

}  // namespace tavsd::internal
