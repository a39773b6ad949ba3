// The exported calls of the library's lifetime and of run-time registration.
#include "registry/init_shutdown.h"
#include "registry/module_registration.h"
#include "tavsd/tavsd.h"

extern "C" {

SDAPI SDResult SDInit(void) { return tavsd::internal::initialise(); }
SDAPI SDResult SDDeInit(void) { return tavsd::internal::shutDown(); }

SDAPI SDResult SDRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::internal::registerModule(getSchemaCount, getSchemaInfo);
}
SDAPI SDResult SDDeRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::internal::deregisterModule(getSchemaCount, getSchemaInfo);
}

}  // extern "C"
