// --schema FILE.xsd (or a folder of them): XML Schema files read for one run
// and registered through SDRegisterModule, as a host program registers a
// module of its own, beside what the install folder's providers give.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"
#include "tavsd/sdtypes.h"

namespace tavsd::xsd {
class SchemaSet;
struct Diagnostic;
}  // namespace tavsd::xsd

namespace sdtool {

class Output;

// Reads the invocation's --schema paths, once, before the command runs;
// prints every message of the set (FILE:LINE:COLUMN on standard error, or
// one JSON object a line on standard output with --json). A path that does
// not exist is a usage error. Nothing happens without --schema.
void loadRunSchemas(const Invocation& invocation);
// The set read for this run; null without --schema.
std::shared_ptr<const tavsd::xsd::SchemaSet> runSchemaSet();

// Called by the session right after its SDInit, and before its SDDeInit.
SDResult registerRunSchemas();
void deregisterRunSchemas();

// Why `text` fails attribute `id` of namespace `uri` by the run's schemas
// ("'7.125' has more fraction digits than 2"); empty when the namespace is
// not one of them, or the set has nothing to add.
std::string explainRunSchemaRejection(std::string_view uri, SDId id, const SDChar* text, size_t length);

// The note of the built-in type that attribute `id`'s type restricts, for a
// text that the schema's callbacks accepted (a date that does not exist, a
// number wrapped at its width); null when there is none, when the type is a
// list or a union, or when the namespace is not one of the run's schemas.
const char* runSchemaBaseNote(std::string_view uri, SDId id, std::string_view text);

// Reads `paths` as --schema names them: a folder's catalog.xml, when there
// is one, is a catalog of the set, as the XSD provider reads its folder's.
std::shared_ptr<const tavsd::xsd::SchemaSet> loadSchemaPaths(const std::vector<std::string>& paths);

// One message of a set, as loadRunSchemas prints it.
void printSchemaDiagnostic(const Invocation& invocation, const tavsd::xsd::Diagnostic& diagnostic);
// A message's JSON members from "severity" on, the object's close and the
// line's end, after the opening the caller wrote: one layout for every command.
void putDiagnosticMembers(Output& out, const tavsd::xsd::Diagnostic& diagnostic);

}  // namespace sdtool
