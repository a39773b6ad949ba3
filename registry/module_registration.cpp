// Modules handed over at run time: registration of a pair of entry points
// as a module with no library, and deregistration of the newest module that
// registration added with that pair.
#include "registry/module_registration.h"

#include "registry/callback_marks.h"
#include "registry/locking.h"
#include "registry/registry.h"
#include "registry/schema_table.h"
#include "tavsd/tavsd.h"

namespace tavsd::internal {

// The pair joins as a module of its own, with no library, whether or not it
// is registered already; its entry stays whatever becomes of its schemas,
// unless it claims more schemas than a module may have: then it does not
// join at all.
SDResult registerModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    const SDResult registered = registryChange(SD_OK, [&](SDResult& result) {
        Registry* registry = currentRegistry();
        if (registry == nullptr) {
            result = SDERR_NOTFOUND;
            return;
        }
        if (appendModule(*registry, SDModuleEntry{nullptr, getSchemaCount, getSchemaInfo}) != SD_OK) {
            result = SDERR_NOMEMORY;
            return;
        }
        // A copy: the table may move while the module is asked. A fault
        // keeps what was appended before it.
        const ModuleSlot module = registry->modules[registry->moduleCount - 1];
        SchemaLoad load;
        result = loadModuleSchemas(*registry, module, kRegisterSchemaTableFirstCapacity, load);
        if (load.tooManySchemas) {
            removeModuleBySerial(*registry, module.serial);
            result = SDERR_TABLEFULL;
        }
    });
    // The release of a module that did not join, outside the lock.
    finishModuleReleases();
    return registered;
}

// Removes the first entry of the pair, in table order, with every record it
// supplied; the module is not called. Only entries that SDRegisterModule
// added (they carry no library) match: a caller can take back only what it
// gave, never a provider that the scan loaded.
SDResult deregisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    if (insideEntryPoint()) return SDERR_REENTERED;
    const SDResult deregistered = lockedOperation(SDERR_NOTFOUND, [&](SDResult& result) {
        Registry* registry = currentRegistry();
        if (registry == nullptr) return;
        for (uint32_t index = 0; index < registry->moduleCount; ++index) {
            const SDModuleEntry& entry = registry->modules[index].entry;
            if (entry.library == nullptr && entry.getSchemaCount == getSchemaCount &&
                entry.getSchemaInfo == getSchemaInfo) {
                removeModule(*registry, index);
                result = SD_OK;
                return;
            }
        }
    });
    // Returns once no other thread runs the module's callbacks: the caller may
    // unload its code next. The pair may be gone because the last SDDeInit
    // took it, whose thread may still be waiting for those callbacks.
    finishModuleReleases();
    if (deregistered != SD_OK) awaitReleasesOfPair(getSchemaCount, getSchemaInfo);
    return deregistered;
}

}  // namespace tavsd::internal
