// sdtool: a command-line client of tavsd, for people and scripts. Exit codes:
// 0 success, 1 a failed conversion or lookup, 2 bad usage or a document that
// cannot be read.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands.h"
#include "input_limits.h"
#include "output.h"
#include "schema_option.h"
#include "suggestions.h"
#include "tavsd/version.h"
#include "text.h"

namespace sdtool {

namespace {

// This text goes to stdout with exit 0 when help is asked for, and to stderr with the usage code
// when no command was given. The defaults in it are plain words: nothing ties them to the code
// that applies them, so a changed default or a new option has to be written here as well. The raw
// string opens right after the parenthesis, so no blank line is printed first.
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
  parse --batch [FILE]      TYPE<TAB>TEXT lines from FILE or standard input
  format TYPE FIELDS...     value to text
  check FILE.xml...         every attribute of documents (.xml.gz too) through
                            the registry
  schemas                   the XML Schema files read, what each gave and what
                            was passed over
  help [COMMAND]            this text, or one command's

Options:
  --json                    JSON output (one object a line), for scripts
  --values                  check: print each converted value back
  --strict                  check: notes count as failures (XML Schema's reading)
  --schema PATH             XML Schema files (a file, or a folder of *.xsd)
                            registered for this run; may be repeated
  --capacity N              the formatters' buffer capacity in UTF-16 units
                            (default 512)
  --source, --no-source     check: the input line with a caret under each
                            message (default: when the output is a terminal)
  --max-tag-bytes N         check: refuse a start tag, comment or processing
                            instruction longer than N bytes (default 1048576)
  --max-depth N             check: refuse elements nested deeper than N
                            (default 10000)
  --max-line-bytes N        parse --batch: refuse a line longer than N bytes
                            (default 1048576)
  -h, --help                help; --version  the version
  --                        everything after it is an argument

Exit status: 0 success, 1 a conversion or lookup failed (or the output
could not be written), 2 bad usage or an unreadable or ill-formed document.

Configuration (read by the host layer):
  TAVSD_INSTALL_DIR         the folder scanned for provider modules (default:
                            tavsd/providers/ beside libtavhost.so)
  TAVSD_PROVIDER_PATTERN    their file-name pattern (default libsd*.so)
  SDTOOL_PROBE_TIMEOUT      providers: seconds a file's probe may take
                            (default 10)
  TAVSD_SCHEMA_DIR          the folder of *.xsd files that the XSD provider
                            reads (default: schemas/ in the install directory)
)";

// One row for each command word. The run pointer serves twice: run() calls it, and also compares
// it with runParse, runCheck, runProviders and runSchemas to decide which options fit the command,
// so two rows that shared a function would share those rules too.
struct CommandInfo {
    const char* name;
    // Null only in the row of help. run() answers the word "help" before it looks up a command to
    // call, so the null pointer is never called; the row is there so that "sdtool help help" finds
    // a page.
    int (*run)(const Invocation&);
    const char* help;
};

// findCommand() searches these rows in order by exact name, so each name must be unique. A new
// command needs its row here, its line in kOverview and, where an option is to fit or be refused
// for it, a look at the checks near the end of run().
constexpr CommandInfo kCommands[] = {
    {"providers", runProviders, R"(Usage: sdtool providers

Scans the install directory as the first SDInit does and tells, for each file
that matches the provider pattern, in load order, what became of it: loaded,
not a library (with the loader's message), lacking an entry point (named), and
for each schema record it gave, accepted or passed over with the rule it broke.
A provider claiming more than SD_MAX_MODULE_SCHEMAS (4094) schemas is passed
over; a pattern that is empty or holds '/' or ".." is refused and loads nothing.

Each file is loaded, asked for its records and unloaded in a process of its
own, never in sdtool: one whose constructors or destructors fault, exit, or do
not finish within SDTOOL_PROBE_TIMEOUT seconds (default 10; the process is then
ended with SIGKILL) is named and passed over, as is one whose entry point
faults or does not return within that time.

Exit status 0 when every file that matched loaded and every record it gave
was accepted; an empty install directory, or one that does not exist, also
gives 0 (there was nothing to pass over), and the report says which. Exit
status 1 when a file or a record was passed over, or the pattern refused.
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
       sdtool parse --batch [FILE | -]

Converts each TEXT with the converter that datatype TYPE selects, and shows
the result code, the value's fields and the text that the formatter gives
back for that value. TYPE is an XML Schema type name (boolean, hexBinary,
int, unsignedShort, float, double, string, date, time, dateTime, duration,
...), a datatype code 0-63, or a schema's attribute {URI}element@attribute
(codes 58 and 59 convert through the schema's own callbacks).

Results that are right by the library's rules but are no XML Schema reading
of the text get a note: an empty text (0, or true for boolean), a number
wrapped at its width (byte 200 is -56), any text but "false" read as true, a
temporal or real text that is not a valid xs: lexical form. The formatter's
text gets a note of its own when it is no xs: form (the temporal formatters
write seconds below 10 with one digit: 10:00:0.00).

--batch reads TYPE<TAB>TEXT lines from FILE, or from standard input when FILE
is '-' or missing, and writes one line for each:
RESULT<TAB>FORMATTED<TAB>FIELDS, with <TAB>NOTES when there is a note, or
one JSON object with --json. A line that cannot be converted (no tab, an
unknown TYPE, text that is not UTF-8) answers "error<TAB>line N: message", or
{"error": {"message": ..., "line": N, ...}} with --json.
Text that is not valid UTF-8 is refused, with the offset of the first bad
byte. Exit status 1 when any text failed to convert. A line longer than
--max-line-bytes (default 1048576) is not read: the lines before it are
answered, and the tool stops with FILE:LINE and exit 2.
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
The whole object that `parse --json` prints reads back as well.
--capacity N sets the buffer's capacity, to see SDERR_BUFFERTOOSMALL.
A missing value is a usage error.
)"},
    {"check", runCheck, R"(Usage: sdtool check [--values] [--json] [--strict] [--schema PATH]... FILE.xml...

Reads each document (FILE, or '-' for standard input; gzip data such as
.xml.gz is inflated) with a streaming XML parser, and sends every element and
attribute of a namespace that the registry knows through a context: the
namespace (SDGetNamespaceId), the element and attribute ids (the schema's
callbacks), and each attribute value through SDAttributeFromString by its
datatype code, 58 and 59 included. Reports
  FILE:LINE:COLUMN: {URI}element@attribute: "text": what went wrong (CODE N)
for each failed conversion, warnings for elements and attributes that a
known namespace lacks, notes for lenient results (see 'sdtool help parse'),
and a summary: documents, elements, attributes converted, failures,
warnings, notes, and the namespaces passed over because no schema has them.

--values prints each converted value back through SDAttributeToString, as a
client would store it. --json writes one object per finding and one summary
object. While a large input is read and standard error is a terminal, a
progress line there shows the bytes read (of the total, where known).

On a terminal each failed conversion and a document that is not well-formed
also show the input line with a caret under the column (a long line is cut
around it); --source shows it anywhere, --no-source never, --json never.

Memory does not grow with the number of elements, but with the largest
start tag (some 15 times its size for a tag of many short attributes, up to
6 times for one long value that is converted) and with the names of the
elements open at once. A start tag, comment or
processing instruction longer than --max-tag-bytes (default 1048576; of the
inflated text for gzip data), or elements nested deeper than --max-depth
(default 10000), are refused when reached, with FILE:LINE:COLUMN and exit 2.

--strict counts every note as a failure: with it, check answers what a
validating XML Schema reader answers about each attribute value (a text the
library refuses, such as "+5" for an int, stays a failure either way).
--schema PATH reads XML Schema files (PATH is a .xsd file or a folder of
them; repeat it for more) and registers their namespaces for this run,
beside what the providers give; their messages come first, as
FILE:LINE:COLUMN, and what they do not pass over still loads.

check reads each attribute value by its datatype and checks the names of
elements and attributes against the schema; it is not a content-model
validator: the order, number and nesting of elements are not checked.

Exit status 0 when every conversion succeeded, 1 when one failed, 2 on bad
usage or a document that cannot be read or is not well-formed (the parser's
message, with line and column).
)"},
    {"schemas", runSchemas, R"(Usage: sdtool schemas [--schema PATH]...

Reads the XML Schema files that the XSD provider reads (the schema folder,
TAVSD_SCHEMA_DIR or schemas/ in the install directory), and those of each
--schema PATH, as check would, and lists for each file its target namespace,
the namespace number it gets, and its counts of elements, attributes and
typed attributes (those whose type is not a plain string); then every file
or declaration that was passed over, with FILE:LINE:COLUMN and why. --json
writes one object a line: files, namespaces, messages and a summary.

Exit status 0 when every file and declaration was taken (an empty or
missing schema folder also gives 0), 1 when something was passed over.
)"},
    {"help", nullptr, R"(Usage: sdtool help [COMMAND]

The overview of every command, or the page of one COMMAND.
)"},
};

// Exact, case-sensitive search that answers null for an unknown word, which lets the callers offer
// a near match instead. The pointer refers to the constant table, so it stays valid for the whole
// run.
const CommandInfo* findCommand(std::string_view name) {
    for (const CommandInfo& command : kCommands) {
        // Comparing a string_view with a C string takes both length and contents into account, so
        // "par" does not match "parse".
        if (name == command.name) return &command;
    }
    return nullptr;
}

// The text is written as it stands, with no format characters read and no newline added. The
// result of the write is not looked at here; callers follow with finish(), which finds a failed
// write through the stream's state.
void printHelp(const char* text) { std::fputs(text, stdout); }

// An argument that is not UTF-8 would reach the library changed; refuse it
// before anything runs.
bool argumentsAreText(int argc, char** argv, Invocation& invocation) {
    // Starts after the program name and counts every word, options included, so the number in the
    // message is the position on the command line: in "sdtool parse int X" a malformed X is
    // argument 3.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::u16string units;
        size_t badOffset = 0;
        // Only the verdict and the offset of the first bad byte are used; the decoded units are
        // dropped.
        if (!decodeUtf8(arg, units, badOffset)) {
            printError(invocation,
                       {kExitFailed, "argument " + std::to_string(i) + ": " + utf8Complaint(arg, badOffset)});
            return false;
        }
    }
    return true;
}

// Whatever a command printed must have reached its destination.
int finish(const Invocation& invocation, int code) {
    // Output is buffered, so a full disk or a closed pipe may show only at this flush, while
    // ferror still reports a write that failed earlier. EIO stands in when errno holds nothing, so
    // that the failure is noted with a real error number.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) noteOutputFailure(errno != 0 ? errno : EIO);
    // This test does not depend on the flush above: a failure that was noted earlier also takes
    // the place of the command's own code.
    if (outputFailure().empty()) return code;
    // The invocation is const here, so the change to plain text is made on a copy.
    Invocation plain = invocation;
    plain.json = false;  // the JSON error would go to the same broken output
    printError(plain, {kExitFailed, std::string(outputFailure())});
    // Lost output outranks the code passed in, success or not: a command that ended with the usage
    // code still returns kExitFailed when its output could not be written.
    return kExitFailed;
}

}  // namespace

// Works in stages whose order matters: the loop sorts the words into options, command and
// arguments; the arguments are checked as UTF-8; help is answered; the command is looked up;
// options that do not fit it are refused; and only then are schemas loaded and the command run. A
// usage error therefore stops the tool before any command has begun. The value returned is the
// exit status.
int run(int argc, char** argv) {
    Invocation invocation;
    // Only remembered in the loop and acted on after it, because the command may come later:
    // "sdtool --help parse" and "sdtool parse --help" print the same page. A bad option elsewhere
    // on the line is still refused first.
    bool help = false;
    bool optionsEnded = false;
    // Options may stand anywhere before "--"; texts such as "-12" or "-P5D"
    // are arguments, since only the listed options are options.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // A lone "-" fails the size test and stays an argument, which is how standard input is
        // named. Apart from "-h", a word needs two dashes to be taken as an option, so "-12"
        // passes through while "--5" would be an unknown option unless it stands after "--".
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-' && (arg[1] == '-' || arg == "-h")) {
            if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--json") {
                // Set while the loop is still running, so it governs only the errors printed after
                // this point; the later stages see it wherever it stood on the line.
                invocation.json = true;
            } else if (arg == "--batch") {
                invocation.batch = true;
            } else if (arg == "--values") {
                invocation.values = true;
            } else if (arg == "--strict") {
                invocation.strict = true;
            } else if (arg == "--schema" || arg.rfind("--schema=", 0) == 0) {
                // The test for a following word has to come before argv[++i] below. That word is
                // then taken as it stands, even when it begins with a dash.
                if (arg == "--schema" && i + 1 >= argc) {
                    printError(invocation, {kExitUsage, "--schema needs a file or folder of XML Schema files"});
                    return kExitUsage;
                }
                // Paths are added in the order given, which is what makes the option repeatable.
                // The 9 is the length of "--schema=", so "--schema=a.xsd" yields "a.xsd"; in the
                // other form ++i also keeps the loop from reading the path again as an argument.
                invocation.schemaFiles.push_back(arg == "--schema" ? argv[++i] : arg.substr(9));
            } else if (arg == "--help" || arg == "-h") {
                help = true;
            } else if (arg == "--version") {
                std::printf("sdtool %s (tavsd %s)\n", TAVSD_VERSION_STRING, TAVSD_VERSION_STRING);
                return kExitOk;
            } else if (arg == "--capacity" || arg.rfind("--capacity=", 0) == 0) {
                // Both spellings end up in one string: the next word, if there is one, or what
                // follows the 11 characters of "--capacity=".
                std::string value = arg == "--capacity" ? (i + 1 < argc ? argv[++i] : "") : arg.substr(11);
                // The bound 1u << 20 is the 1048576 of the message below, and the two must change
                // together. It also keeps the cast to uint32_t lossless. Zero is a valid capacity:
                // the test below asks whether there is a number, not whether it is nonzero.
                auto capacity = parseUnsigned(value, 1u << 20);
                if (!capacity) {
                    printError(invocation, {kExitUsage, "--capacity needs a number from 0 to 1048576"});
                    return kExitUsage;
                }
                invocation.capacity = static_cast<uint32_t>(*capacity);
            } else if (LimitOption limit = readLimitOption(arg, argc, argv, i, invocation.limits);
                       limit != LimitOption::NotALimit) {
                // The word was recognised as a limit option. Only the Bad outcome ends the run;
                // any other leaves the chain and reaches the continue below, while NotALimit never
                // gets here and goes on to the next test.
                if (limit == LimitOption::Bad) {
                    printError(invocation, {kExitUsage, limitOptionProblem(arg)});
                    return kExitUsage;
                }
            } else if (arg == "--source" || arg == "--no-source") {
                // Each of the two overwrites the other, so the last one on the line wins. When
                // neither is given the value stays Auto, which the check further down relies on.
                invocation.sourceLines = arg == "--source" ? SourceLines::Always : SourceLines::Never;
            } else {
                // The command word is looked up from the whole line, because an option may stand
                // before the command, when invocation.command is still empty, as in "sdtool
                // --valeus check a.xml".
                std::string guess = nearestOption(arg, commandWord(argc, argv));
                printError(invocation, {kExitUsage, "unknown option " + arg + didYouMean(guess)});
                return kExitUsage;
            }
            // Without this, an option that was just handled would also be stored as the command or
            // as an argument.
            continue;
        }
        // The first word that is no option becomes the command, and the later ones its arguments
        // in their order. Words after "--" come here too, so "format string -- --x" passes "--x"
        // to the command as text.
        if (invocation.command.empty())
            invocation.command = arg;
        else
            invocation.arguments.push_back(arg);
    }

    // Placed after the loop so that the message can follow --json wherever it stood, and before
    // help or any command does its work.
    if (!argumentsAreText(argc, argv, invocation)) return kExitFailed;
    if (invocation.command.empty() || invocation.command == "help") {
        // An argument is stored only once a command is set, so arguments at this point mean that
        // the command is "help". The first one names the page, and further ones are not looked at.
        if (!invocation.arguments.empty()) {
            if (const CommandInfo* command = findCommand(invocation.arguments[0])) {
                printHelp(command->help);
                return finish(invocation, kExitOk);
            }
            // In the message below the guess is quoted only when there is one; quoting an empty
            // guess would hand didYouMean() a text that is no longer empty.
            std::string guess = nearestCommand(invocation.arguments[0]);
            printError(invocation, {kExitUsage, "no command \"" + invocation.arguments[0] + "\"" +
                                                    didYouMean(guess.empty() ? guess : "\"" + guess + "\"")});
            return kExitUsage;
        }
        // Nothing was asked for, so this is a usage error, and the overview goes to stderr to keep
        // stdout empty for a script that reads it. Both "sdtool help" and "sdtool --help" pass
        // this test and print to stdout with success.
        if (invocation.command.empty() && !help) {
            std::fputs(kOverview, stderr);
            return kExitUsage;
        }
        printHelp(kOverview);
        return finish(invocation, kExitOk);
    }
    // The command is neither empty nor "help" here, so a row that is found has a function to call.
    const CommandInfo* command = findCommand(invocation.command);
    if (command == nullptr) {
        // Copied first, because the member is cleared below while the guess and the message still
        // need the word.
        std::string unknown = invocation.command;
        invocation.command.clear();  // the overview lists the commands
        std::string guess = nearestCommand(unknown);
        printError(invocation, {kExitUsage, "no command \"" + unknown + "\"" +
                                                didYouMean(guess.empty() ? guess : "\"" + guess + "\"")});
        return kExitUsage;
    }
    // Answered before the checks on misplaced options, so "sdtool id --batch --help" still shows
    // the page of id.
    if (help) {
        printHelp(command->help);
        return finish(invocation, kExitOk);
    }
    // The loop accepts options without regard to the command, which may not be known yet; from
    // here on each one is matched against the command that was found. Refusing one that does not
    // apply tells the user that it would have had no effect.
    if (invocation.batch && command->run != runParse) {
        printError(invocation, {kExitUsage, "--batch belongs to parse"});
        return kExitUsage;
    }
    if (invocation.values && command->run != runCheck) {
        printError(invocation, {kExitUsage, "--values belongs to check"});
        return kExitUsage;
    }
    // Yields the message itself, or null when the limits fit. The batch flag can be true here only
    // for parse, since the check above has refused it for other commands.
    if (const char* misplaced = misplacedLimitOption(invocation.limits, command->run == runCheck, invocation.batch)) {
        printError(invocation, {kExitUsage, misplaced});
        return kExitUsage;
    }
    // Any value but Auto means that one of the two options was given.
    if (invocation.sourceLines != SourceLines::Auto && command->run != runCheck) {
        printError(invocation, {kExitUsage, "--source and --no-source belong to check"});
        return kExitUsage;
    }
    if (invocation.strict && command->run != runCheck) {
        printError(invocation, {kExitUsage, "--strict belongs to check"});
        return kExitUsage;
    }
    // This rule runs the other way round: the option fits every command except providers, so a new
    // command accepts it unless it is excluded here.
    if (!invocation.schemaFiles.empty() && command->run == runProviders) {
        printError(invocation, {kExitUsage, "--schema belongs to the commands that use schemas, not to providers"});
        return kExitUsage;
    }
    try {
        // Schemas must be loaded before the command runs, since it may look names up in them. The
        // schemas command is left out because it reads the files itself in order to report on
        // them. The call stands inside the try so that a CommandError from it is reported like one
        // from the command.
        if (command->run != runSchemas) loadRunSchemas(invocation);
        return finish(invocation, command->run(invocation));
    } catch (const CommandError& error) {
        // What the command printed before it failed is pushed out first, so that where both
        // streams share a terminal the error appears after those lines.
        std::fflush(stdout);
        printError(invocation, error);
        // The error's own code is returned unless the output was lost too, in which case finish()
        // replaces it. Other exception types are not caught here and leave run().
        return finish(invocation, error.exitCode);
    }
}

}  // namespace sdtool
