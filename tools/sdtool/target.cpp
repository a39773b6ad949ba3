/*
 * Turns a TYPE argument into a datatype and an id for the library, trying it as a schema attribute
 * first and as a plain datatype second.
 */
#include "target.h"

#include "commands.h"

namespace sdtool {

Target resolveTarget(Session& session, const std::string& type) {
    Target target;
    target.type = type;
    if (session.resolveAttributeReference(type, target.id)) {
        target.datatype = datatypeOfCode(SD_ID_DATATYPE(target.id));
        target.needsContext = true;
        return target;
    }
    auto datatype = findDatatype(type);
    if (!datatype)
        failUsage("unknown datatype \"" + type +
                  "\": give an XML Schema type name (dateTime, duration, unsignedShort, ...), a code 0-63, "
                  "or an attribute as {URI}element@attribute");
    // Reached only when TYPE did not resolve as an attribute, so there is no schema to convert
    // with.
    if (datatype->code == 58 || datatype->code == 59)
        failUsage("code " + std::to_string(datatype->code) +
                  " is converted by a schema: name the attribute as {URI}element@attribute");
    target.datatype = *datatype;
    // The code sits above the low 26 bits, which stay zero: code 5 gives 0x14000000.
    target.id = datatype->code << 26;
    return target;
}

std::string typeLabel(const Target& target) {
    if (target.needsContext) return target.type + " [" + datatypeLabel(target.datatype.code) + "]";
    return datatypeLabel(target.datatype.code);
}

}  // namespace sdtool
