// The exported calls of the library's lifetime and of run-time registration.
#include "registry/init_shutdown.h"
#include "registry/module_registration.h"
#include "tavsd/tavsd.h"

extern "C" {

SDAPI SDResult SDInit(void) { return tavsd::SDInitialise(); }
SDAPI SDResult SDDeInit(void) { return tavsd::SDShutDown(); }

SDAPI SDResult SDRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::SDRegister(getSchemaCount, getSchemaInfo);
}
SDAPI SDResult SDDeRegisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo) {
    return tavsd::SDDeRegister(getSchemaCount, getSchemaInfo);
}

}  // extern "C"
