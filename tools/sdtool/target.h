// What a TYPE argument names: a datatype code, or one attribute of a schema
// (whose id then carries the code and the namespace index).
#pragma once

#include <string>

#include "datatypes.h"
#include "session.h"

namespace sdtool {

struct Target {
    std::string type;
    SDId id = 0;
    Datatype datatype{};
    bool needsContext = false;
};

// Throws CommandError for a TYPE that names nothing.
Target resolveTarget(Session& session, const std::string& type);
// "int (code 45)", or the attribute with its code.
std::string typeLabel(const Target& target);

}  // namespace sdtool
