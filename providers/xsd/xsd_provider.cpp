// The XSD provider module: at the registry's first question (the scan of
// the first SDInit calls SDGetSchemaCount) it reads every .xsd file of its
// schema folder and serves each target namespace as a schema. The folder is
// $TAVSD_SCHEMA_DIR, or schemas/ in the folder that holds this module; a
// catalog.xml there is used as an OASIS catalog for the files' imports.
#include <dlfcn.h>

#include <string>

#include "tavsd_xsd/schema_set.h"

#define XSD_PROVIDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string moduleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&moduleFolder), &info) == 0 || info.dli_fname == nullptr) return "./";
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The entry points run with the registry's lock held and must not throw
// into it: a set that cannot be read serves nothing.
void load() {
    try {
        std::shared_ptr<const tavsd::xsd::SchemaSet> set =
            tavsd::xsd::loadSchemaFolder(tavsd::xsd::schemaFolder(moduleFolder()));
        tavsd::xsd::serveSchemaSet(set);
    } catch (...) {
        tavsd::xsd::serveSchemaSet(nullptr);
    }
}

}  // namespace

// The registry asks once per load (the first SDInit, and each first SDInit
// after the last SDDeInit), when none of the records of an earlier load is
// left: the folder is read anew each time, so a changed folder or
// TAVSD_SCHEMA_DIR counts from the next load, also when the module stayed
// mapped in between.
XSD_PROVIDER_EXPORT uint32_t SDGetSchemaCount(void) {
    load();
    return tavsd::xsd::servedSchemaCount();
}

XSD_PROVIDER_EXPORT SDResult SDGetSchemaInfo(uint32_t index, SDSchemaInfo* info) {
    return tavsd::xsd::servedSchemaInfo(index, info);
}
