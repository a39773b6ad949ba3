// The exported calls of the library's lifetime and of run-time registration.
#include "registry/init_shutdown.h"
#include "registry/module_registration.h"
#include "tavsd/tavsd.h"

extern "C" {

SDAPI SDResult SDInit(void) { return tavsd::initialise(); }
SDAPI SDResult SDDeInit(void) { return tavsd::shutDown(); }

SDAPI SDResult SDRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::registerModule(getSchemaCount, getSchemaInfo);
}
SDAPI SDResult SDDeRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::deregisterModule(getSchemaCount, getSchemaInfo);
}

}  // extern "C"
