// sdtool: a command-line client of tavsd, for people and scripts. Exit codes:
// 0 success, 1 a failed conversion or lookup, 2 bad usage.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands.h"
#include "text.h"

namespace sdtool {

namespace {

constexpr const char* kVersion = "1.0.0";

constexpr const char* kOverview = R"(Usage: sdtool [--json] COMMAND [ARGUMENTS]

A client of tavsd: the schema registry, its provider modules, and the
converters between UTF-16 text and XML Schema datatypes.

Commands:
  providers                 the install directory, the provider pattern, and
                            what became of each matching file
  namespaces                the entries of a fresh context
  id URI ELEMENT [ATTR]     names to ids (datatype, namespace index, local id)
  name URI ID               an id back to its name
  parse TYPE TEXT...        text to value, and the formatter's text back
  parse --batch             TYPE<TAB>TEXT lines from standard input
  format TYPE FIELDS...     value to text
  help [COMMAND]            this text, or one command's

Options:
  --json                    JSON output (one object a line), for scripts
  --capacity N              the formatters' buffer capacity in UTF-16 units
                            (default 512)
  -h, --help                help; --version  the version
  --                        everything after it is an argument

Exit status: 0 success, 1 a conversion or lookup failed, 2 bad usage.

Configuration (read by the host layer):
  TAVSD_INSTALL_DIR         the folder scanned for provider modules (default:
                            tavsd/providers/ beside libtavhost.so)
  TAVSD_PROVIDER_PATTERN    their file-name pattern (default libsd*.so)
)";

struct CommandInfo {
    const char* name;
    int (*run)(const Invocation&);
    const char* help;
};

constexpr CommandInfo kCommands[] = {
    {"providers", runProviders, R"(Usage: sdtool providers

Scans the install directory as the first SDInit does and tells, for each file
that matches the provider pattern, in load order, what became of it: loaded,
not a library (with the loader's message), lacking an entry point (named), and
for each schema record it gave, accepted or passed over with the rule it broke.
A provider claiming more than SD_MAX_MODULE_SCHEMAS (4094) schemas is passed
over; a pattern that is empty or holds '/' or ".." is refused and loads nothing.
Exit status 1 when a file or record was passed over, or the pattern refused.
)"},
    {"namespaces", runNamespaces, R"(Usage: sdtool namespaces

Lists the entries of a fresh context: index, namespace number, prefix, element
count, whether the entry is built in, URI and DTD. Registered schemas that a
context reaches only by URI (numbers above 64) follow, at the indexes that
SDGetNamespaceId hands out.
)"},
    {"id", runId, R"(Usage: sdtool id URI ELEMENT [ATTRIBUTE]

The id of ELEMENT in namespace URI, and of ATTRIBUTE on it, in hexadecimal
with its fields decoded. An attribute of another namespace is written
{URI}name, for example {http://www.w3.org/XML/1998/namespace}lang.
)"},
    {"name", runName, R"(Usage: sdtool name URI ID

The name of ID (decimal or 0x...) in namespace URI. The id's namespace field
is replaced by the index of URI.
)"},
    {"parse", runParse, R"(Usage: sdtool parse TYPE TEXT...
       sdtool parse --batch < lines

Converts each TEXT with the converter that datatype TYPE selects, and shows
the result code, the value's fields and the text that the formatter gives
back for that value. TYPE is an XML Schema type name (boolean, hexBinary,
int, unsignedShort, float, double, string, date, time, dateTime, duration,
...), a datatype code 0-63, or a schema's attribute {URI}element@attribute
(codes 58 and 59 convert through the schema's own callbacks).

--batch reads TYPE<TAB>TEXT lines from standard input and writes one line for
each: RESULT<TAB>FORMATTED<TAB>FIELDS, or one JSON object with --json.
Exit status 1 when any text failed to convert.
)"},
    {"format", runFormat, R"(Usage: sdtool format TYPE VALUE
       sdtool format TYPE NAME=VALUE...
       sdtool format TYPE '{"name": value, ...}'

Converts a value to text with the formatter that TYPE selects. A scalar takes
one VALUE (decimal or 0x...; true or false for boolean); a text type takes the
text. Records take their fields by name, as `parse` shows them:
  date      negative year month day tzPresent tzUtc tzNegative tzHours tzMinutes
  time      hours minutes seconds and the tz fields
  dateTime  negative year month day hours minutes seconds and the tz fields
  duration  negative years months days hours minutes seconds (giving a field
            sets its ...Present flag, unless the flag is given too)
  tz=Z, tz=+05:30, tz=-05:00 or tz= set the timezone fields at once.
  ID, IDREF kind number text, reference=null (ID also owner=null)
  {URI}element@attribute of code 58 or 59: u32=N, or bytes=HEX in memory order
--capacity N sets the buffer's capacity, to see SDERR_BUFFERTOOSMALL.
)"},
};

const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : kCommands) {
        if (name == command.name) return &command;
    }
    return nullptr;
}

void printHelp(const char* text) {
    std::fputs(text, stdout);
}

}  // namespace

int run(int argc, char** argv) {
    Invocation invocation;
    bool help = false;
    bool optionsEnded = false;
    // Options may stand anywhere before "--"; texts such as "-12" or "-P5D"
    // are arguments, since only the listed options are options.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || arg == "-h")) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--json") {
                invocation.json = true;
            } else if (arg == "--batch") {
                invocation.batch = true;
            } else if (arg == "--help" || arg == "-h") {
                help = true;
            } else if (arg == "--version") {
                std::printf("sdtool %s\n", kVersion);
                return kExitOk;
            } else if (arg == "--capacity" || arg.rfind("--capacity=", 0) == 0) {
                std::string value = arg == "--capacity" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(11);
                auto capacity = parseUnsigned(value, 1u << 20);
                if (!capacity) {
                    printError(invocation, {kExitUsage, "--capacity needs a number from 0 to 1048576"});
                    return kExitUsage;
                }
                invocation.capacity = static_cast<uint32_t>(*capacity);
            } else {
                printError(invocation, {kExitUsage, "unknown option " + arg});
                return kExitUsage;
            }
            continue;
        }
        if (invocation.command.empty()) invocation.command = arg;
        else invocation.arguments.push_back(arg);
    }

    if (invocation.command.empty() || invocation.command == "help") {
        if (!invocation.arguments.empty()) {
            if (const CommandInfo* command = findCommand(invocation.arguments[0])) {
                printHelp(command->help);
                return kExitOk;
            }
            printError(invocation, {kExitUsage, "no command \"" + invocation.arguments[0] + "\""});
            return kExitUsage;
        }
        if (invocation.command.empty() && !help) {
            std::fputs(kOverview, stderr);
            return kExitUsage;
        }
        printHelp(kOverview);
        return kExitOk;
    }
    const CommandInfo* command = findCommand(invocation.command);
    if (command == nullptr) {
        printError(invocation, {kExitUsage, "no command \"" + invocation.command + "\""});
        return kExitUsage;
    }
    if (help) {
        printHelp(command->help);
        return kExitOk;
    }
    if (invocation.batch && command->run != runParse) {
        printError(invocation, {kExitUsage, "--batch belongs to parse"});
        return kExitUsage;
    }
    try {
        int code = command->run(invocation);
        std::fflush(stdout);
        return code;
    } catch (const CommandError& error) {
        std::fflush(stdout);
        printError(invocation, error);
        return error.exitCode;
    }
}

}  // namespace sdtool

int main(int argc, char** argv) {
    return sdtool::run(argc, argv);
}
