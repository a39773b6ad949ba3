// The lock table of core cell 26 and its default entries.
#pragma once

#include "tavsd/tavhost.h"

namespace tavhost {

// The one lock table of the process, holding the default entries until a
// caller overwrites them.
SYSLockTable* processLockTable();

}  // namespace tavhost
