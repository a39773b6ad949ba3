// Modules handed over at run time: SDRegisterModule and SDDeRegisterModule.
#pragma once

#include "tavsd/provider.h"

namespace tavsd::internal {

// The work of SDRegisterModule: the pair joins the module table as a module
// with no library and its accepted records join the schema table.
SDResult registerModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);

// The work of SDDeRegisterModule: removes the newest module that
// SDRegisterModule added with this pair, with its records, and returns once
// no other thread runs its callbacks.
SDResult deregisterModule(SDGetSchemaCountFn getSchemaCount, SDGetSchemaInfoFn getSchemaInfo);

}  // namespace tavsd::internal
