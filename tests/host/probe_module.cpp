// A second module of the process: it reaches the host's cells through its own
// link to libtavhost.so.
#include "tavsd/tavhost.h"

extern "C" __attribute__((visibility("default"))) void* HostProbeRegistryCell() {
    void* address = nullptr;
    UTGetGlobalData(HOST_CELL_REGISTRY, &address);
    return address;
}

extern "C" __attribute__((visibility("default"))) void* HostProbeLockTable() {
    void* address = nullptr;
    SYSGetGlobalData(HOST_CELL_LOCK_TABLE, &address);
    return address;
}

extern "C" __attribute__((visibility("default"))) int HostProbeAnswer() { return 42; }
