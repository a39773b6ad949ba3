// sdtool parse and format: one value through the library's converters,
// chosen by datatype code as the dispatch chooses them.
#include <cstdio>
#include <optional>
#include <string>

#include "commands.h"
#include "datatypes.h"
#include "notes.h"
#include "target.h"
#include "text.h"
#include "values.h"

namespace sdtool {

namespace {

// Success gives the bare name with no explanation; a failure gives its label, a colon and then its
// meaning.
std::string outcome(SDResult result) {
    if (result == SD_OK) return "SD_OK";
    return resultLabel(result) + ": " + resultMeaning(result);
}

// Takes the object by value and returns the extended copy, so callers must assign the result back
// or both members are lost. The second member's name is built from the key: "formatResult" also
// yields "formatResultCode".
Json resultJson(Json json, const char* key, SDResult result) {
    json.set(key, Json::string(resultName(result)));
    json.set(std::string(key) + "Code", Json::number(int64_t{result}));
    return json;
}

// One conversion in both renderings, built side by side so that either can be printed; the raw
// result is kept because runParse derives the exit status from it.
struct ParseReport {
    SDResult result;
    Json json;
    std::string text;  // for people, several lines
};

// The capacity limits only the formatting step; parsing does not use it. The result reported is
// the parser's, whatever the formatter answers afterwards.
ParseReport parseOne(Session& session, const Target& target, const std::string& utf8, uint32_t capacity) {
    // The session is asked for its context only when the target needs one; otherwise the
    // converters get null.
    SDContext* context = target.needsContext ? session.context() : nullptr;
    ValueKind kind = target.datatype.parseKind;
    Value value(kind);
    SDResult result = value.parse(context, target.id, toUtf16(utf8));

    ParseReport report{result, Json::object(), {}};
    report.json.set("type", Json::string(target.type));
    report.json.set("code", Json::number(uint64_t{target.datatype.code}));
    report.json.set("text", Json::string(utf8));
    report.json = resultJson(report.json, "result", result);
    report.text = typeLabel(target) + " " + jsonQuoted(utf8) + "  " + outcome(result);
    // Depends on the kind, not on the result, so a failed parse still shows the fields as the
    // parser left them and still goes through the formatter. The two kinds excluded here have no
    // fields to show.
    bool converts = kind != ValueKind::None && kind != ValueKind::NotImplemented;
    if (kind == ValueKind::None) report.text += " (this code has no converter: nothing was converted)";
    if (converts) {
        Json fields = value.fields();
        report.json.set("value", fields);
        for (const std::string& line : value.fieldLines()) report.text += "\n  " + line;
        // The value as the formatter gives it back; for a text value, as a
        // host text record holding the parsed copy.
        Value::Formatted formatted = value.format(context, target.id, capacity);
        // Stored under its own key beside "result". A failing formatter is therefore visible in
        // the output but does not change the exit status of runParse.
        report.json = resultJson(report.json, "formatResult", formatted.result);
        if (formatted.hasText) {
            report.json.set("formatted", Json::string(formatted.text));
            report.text += "\n  formatted: " + jsonQuoted(formatted.text);
            if (const char* note = formattedNote(target.datatype.formatKind, formatted.text)) {
                report.json.set("formattedNote", Json::string(note));
                report.text += "\n  note on the formatted text: " + std::string(note);
            }
        } else {
            report.text += "\n  formatted: " + outcome(formatted.result);
        }
    }
    // Stands outside the branch above, so it is asked for every kind and also after a failed
    // parse; null means there is nothing to add.
    if (const char* note = lenientNote(kind, utf8, result)) {
        report.json.set("note", Json::string(note));
        report.text += "\n  note: " + std::string(note);
    }
    return report;
}

// The object that `parse --json` prints carries the fields in its "value"
// member; a plain object of fields is taken as it is.
const Json& fieldsOf(const Json& object) {
    // Must run before the check below, since a full report holds "type" and "result" as well as
    // "value". A "value" that is not an object does not match here. The returned reference points
    // into the argument, which has to outlive it.
    for (size_t i = 0; i < object.keys().size(); ++i) {
        if (object.keys()[i] == "value" && object.items()[i].kind() == Json::Kind::Object) return object.items()[i];
    }
    // These names mark a report rather than plain fields. For example, {"type": "x", "result":
    // "SD_OK"} is refused here, while an object with none of the three names is passed on as
    // fields.
    for (const char* key : {"type", "result", "formatted"}) {
        for (const std::string& name : object.keys()) {
            if (name == key) failUsage("the JSON object holds no \"value\" object of fields to format");
        }
    }
    return object;
}

// False means the text does not begin with a brace, and the object is left untouched. Text that
// does begin with one but cannot be parsed is a usage error; it never falls back to being a plain
// value.
bool readJsonArgument(const std::string& text, Json& object) {
    if (text.empty() || text[0] != '{') return false;
    std::string error;
    if (!Json::parse(text, object, error)) failUsage("the JSON value cannot be read: " + error);
    return true;
}

// The value's fields from FORMAT's arguments: one JSON object, NAME=VALUE
// pairs, or the single main field of a scalar or text.
void fillValue(Value& value, const Target& target, const std::vector<std::string>& args, size_t first) {
    // A datatype without a formatter has no fields: the library's answer
    // (SDERR_NOTIMPLEMENTED, or nothing converted) says more than a
    // complaint about the value would.
    if (value.kind() == ValueKind::None || value.kind() == ValueKind::NotImplemented) return;
    // Nothing is left after TYPE. When one JSON object supplied the type, first is 0 and this
    // cannot trigger.
    if (args.size() <= first)
        failUsage(value.takesNamedFields()
                      ? "format " + target.type + " needs its fields as NAME=VALUE (" + value.fieldNames() + ")"
                      : "format " + target.type + " needs a value");
    try {
        Json object;
        // JSON is considered only for a sole remaining argument; among several, one starting with
        // a brace is handled like the others in the loop below.
        if (args.size() == first + 1 && readJsonArgument(args[first], object)) {
            value.assignJson(fieldsOf(object));
            return;
        }
        for (size_t i = first; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // Only the first equals sign splits, so "a=b=c" is name "a" with value "b=c". If "a"
            // is no field and the value also has a main field, a sole argument is taken whole,
            // equals sign included.
            size_t equals = arg.find('=');
            std::string name = equals == std::string::npos ? std::string() : arg.substr(0, equals);
            // NAME=VALUE when NAME is a field of the value (or the value has
            // only named fields); otherwise the whole argument is the main field.
            if (value.hasField(name) || (!name.empty() && value.takesNamedFields()))
                value.assign(name, arg.substr(equals + 1));
            else if (args.size() == first + 1)
                value.assignMain(arg);
            else
                failUsage("\"" + arg + "\" is not NAME=VALUE; the fields of " + target.type + " are " +
                          value.fieldNames());
        }
    } catch (const FieldError& error) {
        failUsage(error.message);
    }
}

// FORMAT's TYPE: the first argument, or the "type" of the one object that
// `parse --json` printed.
std::string formatType(const std::vector<std::string>& args, size_t& first) {
    // Needs at least one argument, which runFormat checks beforehand. On return, first is the
    // index where fillValue starts reading.
    Json object;
    first = 1;
    if (args.size() == 1 && readJsonArgument(args[0], object)) {
        for (size_t i = 0; i < object.keys().size(); ++i) {
            if (object.keys()[i] == "type" && object.items()[i].kind() == Json::Kind::String) {
                // The same argument also holds the fields, so fillValue has to read it again from
                // index 0.
                first = 0;
                return object.items()[i].asString();
            }
        }
        failUsage("the JSON object names no \"type\": give TYPE before it");
    }
    return args[0];
}

}  // namespace

int runParse(const Invocation& invocation) {
    // Batch mode leaves before the count check, which would otherwise demand a TYPE and a TEXT on
    // the command line.
    if (invocation.batch) return runBatch(invocation);
    const auto& args = invocation.arguments;
    if (args.size() < 2) failUsage("parse takes TYPE TEXT... (or --batch)");
    Session session;
    Target target = resolveTarget(session, args[0]);
    int exitCode = kExitOk;
    for (size_t i = 1; i < args.size(); ++i) {
        ParseReport report = parseOne(session, target, args[i], invocation.capacity);
        // One failure marks the whole run as failed, but the remaining texts are still converted
        // and printed.
        if (report.result != SD_OK) exitCode = kExitFailed;
        printLine(invocation, report.json, report.text);
    }
    return exitCode;
}

int runFormat(const Invocation& invocation) {
    const auto& args = invocation.arguments;
    if (args.empty()) failUsage("format takes TYPE and the value's fields");
    size_t first = 1;
    // Also sets first, so it must come before fillValue.
    std::string type = formatType(args, first);
    Session session;
    Target target = resolveTarget(session, type);
    ValueKind kind = target.datatype.formatKind;
    Value value(kind);
    fillValue(value, target, args, first);
    SDContext* context = target.needsContext ? session.context() : nullptr;
    // Called even for kinds that fillValue leaves empty, so that the reported result is the
    // library's own answer.
    Value::Formatted formatted = value.format(context, target.id, invocation.capacity);

    Json json = Json::object();
    json.set("type", Json::string(target.type));
    json.set("code", Json::number(uint64_t{target.datatype.code}));
    json.set("value", value.fields());
    json = resultJson(json, "result", formatted.result);
    // Written whether or not there is text; when the buffer is too small, the text output shows it
    // next to the capacity.
    json.set("length", Json::number(uint64_t{formatted.length}));
    if (formatted.hasText) json.set("formatted", Json::string(formatted.text));
    const char* note = formatted.hasText ? formattedNote(kind, formatted.text) : nullptr;
    // Here "note" concerns the formatted text, which parse reports as "formattedNote"; in parse
    // output "note" is about the input.
    if (note != nullptr) json.set("note", Json::string(note));

    std::string text = typeLabel(target) + "  " + outcome(formatted.result);
    if (formatted.hasText)
        text += "\n  formatted: " + jsonQuoted(formatted.text) + " (length " + std::to_string(formatted.length) + ")";
    else if (formatted.result == SDERR_BUFFERTOOSMALL)
        text += "\n  length: " + std::to_string(formatted.length) + " (capacity " +
                std::to_string(invocation.capacity) + ")";
    if (note != nullptr) text += "\n  note: " + std::string(note);
    if (kind == ValueKind::None) text += " (this code has no converter: nothing was converted)";
    for (const std::string& line : value.fieldLines()) text += "\n  " + line;
    printLine(invocation, json, text);
    return formatted.result == SD_OK ? kExitOk : kExitFailed;
}

}  // namespace sdtool
