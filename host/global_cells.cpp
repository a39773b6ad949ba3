// Process-wide global data cells. They live here, in libtavhost.so, so that
// every module of the process that asks for a cell gets the same one.
#include "named_locks.h"
#include "tavsd/tavhost.h"

namespace {

constexpr uint32_t CellCount = 64;

void* utilityCells[CellCount];
void* coreCells[CellCount];

int32_t cellAddress(void** cells, uint32_t cell, void** address) {
    if (cell >= CellCount) {
        *address = nullptr;
        return -1;
    }
    *address = &cells[cell];
    return 0;
}

}  // namespace

extern "C" {

HOSTAPI int32_t UTGetGlobalData(uint32_t cell, void** address) { return cellAddress(utilityCells, cell, address); }

HOSTAPI int32_t SYSGetGlobalData(uint32_t cell, void** address) {
    if (cell == HOST_CELL_LOCK_TABLE) {
        *address = tavhost::processLockTable();
        return 0;
    }
    return cellAddress(coreCells, cell, address);
}

}  // extern "C"
