// sdtool parse and format: one value through the library's converters,
// chosen by datatype code as the dispatch chooses them.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "commands.h"
#include "datatypes.h"
#include "text.h"
#include "values.h"

namespace sdtool {

namespace {

// What TYPE names: a datatype code, or one attribute of a schema.
struct Target {
    std::string type;
    SDId id = 0;
    Datatype datatype{};
    bool needsContext = false;
};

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
    if (datatype->code == 58 || datatype->code == 59)
        failUsage("code " + std::to_string(datatype->code) +
                  " is converted by a schema: name the attribute as {URI}element@attribute");
    target.datatype = *datatype;
    target.id = datatype->code << 26;
    return target;
}

std::string typeLabel(const Target& target) {
    if (target.needsContext) return target.type + " [" + datatypeLabel(target.datatype.code) + "]";
    return datatypeLabel(target.datatype.code);
}

std::string outcome(SDResult result) {
    if (result == SD_OK) return "SD_OK";
    return resultLabel(result) + ": " + resultMeaning(result);
}

Json resultJson(Json json, const char* key, SDResult result) {
    json.set(key, Json::string(resultName(result)));
    json.set(std::string(key) + "Code", Json::number(int64_t{result}));
    return json;
}

struct ParseReport {
    SDResult result;
    Json json;
    std::string text;       // for people, several lines
    std::string batchLine;  // for --batch without --json
};

ParseReport parseOne(Session& session, const Target& target, const std::string& utf8, uint32_t capacity) {
    SDContext* context = target.needsContext ? session.context() : nullptr;
    ValueKind kind = target.datatype.parseKind;
    Value value(kind);
    SDResult result = value.parse(context, target.id, toUtf16(utf8));

    ParseReport report{result, Json::object(), {}, {}};
    report.json.set("type", Json::string(target.type));
    report.json.set("code", Json::number(uint64_t{target.datatype.code}));
    report.json.set("text", Json::string(utf8));
    report.json = resultJson(report.json, "result", result);
    report.text = typeLabel(target) + " " + jsonQuoted(utf8) + "  " + outcome(result);
    std::string fieldsLine;
    bool converts = kind != ValueKind::None && kind != ValueKind::NotImplemented;
    if (kind == ValueKind::None) report.text += " (this code has no converter: nothing was converted)";
    if (converts) {
        Json fields = value.fields();
        report.json.set("value", fields);
        for (const std::string& line : value.fieldLines()) report.text += "\n  " + line;
        for (size_t i = 0; i < fields.keys().size(); ++i)
            fieldsLine += (i ? " " : "") + fields.keys()[i] + "=" + fields.items()[i].dump();
        // The value as the formatter gives it back; for a text value, as a
        // host text record holding the parsed copy.
        Value::Formatted formatted = value.format(context, target.id, capacity);
        report.json = resultJson(report.json, "formatResult", formatted.result);
        if (formatted.hasText) {
            report.json.set("formatted", Json::string(formatted.text));
            report.text += "\n  formatted: " + jsonQuoted(formatted.text);
        } else {
            report.text += "\n  formatted: " + outcome(formatted.result);
        }
        report.batchLine = resultName(result) + "\t" + (formatted.hasText ? tabSafe(formatted.text) : "") + "\t" + fieldsLine;
    } else {
        report.batchLine = resultName(result) + "\t\t";
    }
    return report;
}

int runBatch(const Invocation& invocation) {
    if (!invocation.arguments.empty()) failUsage("parse --batch reads TYPE<TAB>TEXT lines from standard input and takes no arguments");
    Session session;
    int exitCode = kExitOk;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t tab = line.find('\t');
        try {
            if (tab == std::string::npos) throw CommandError{kExitFailed, "a line must be TYPE<TAB>TEXT"};
            Target target = resolveTarget(session, line.substr(0, tab));
            ParseReport report = parseOne(session, target, line.substr(tab + 1), invocation.capacity);
            if (report.result != SD_OK) exitCode = kExitFailed;
            printLine(invocation, report.json, report.batchLine);
        } catch (const CommandError& error) {
            // One bad line gets its own answer; the others still run.
            exitCode = kExitFailed;
            Json json = Json::object().set("error", Json::string(error.message));
            if (error.hasResult) json = resultJson(json, "result", error.result);
            printLine(invocation, json, "error\t" + tabSafe(error.message));
        }
    }
    std::fflush(stdout);
    return exitCode;
}

// The value's fields from FORMAT's arguments: one JSON object, NAME=VALUE
// pairs, or the single main field of a scalar or text.
void fillValue(Value& value, const Target& target, const std::vector<std::string>& args) {
    // A datatype without a formatter has no fields: the library's answer
    // (SDERR_NOTIMPLEMENTED, or nothing converted) says more than a
    // complaint about the value would.
    if (value.kind() == ValueKind::None || value.kind() == ValueKind::NotImplemented) return;
    try {
        if (args.size() == 2 && !args[1].empty() && args[1][0] == '{') {
            Json object;
            std::string error;
            if (!Json::parse(args[1], object, error)) failUsage("the JSON value cannot be read: " + error);
            value.assignJson(object);
            return;
        }
        for (size_t i = 1; i < args.size(); ++i) {
            const std::string& arg = args[i];
            size_t equals = arg.find('=');
            std::string name = equals == std::string::npos ? std::string() : arg.substr(0, equals);
            // NAME=VALUE when NAME is a field of the value (or the value has
            // only named fields); otherwise the whole argument is the main field.
            if (value.hasField(name) || (!name.empty() && value.takesNamedFields()))
                value.assign(name, arg.substr(equals + 1));
            else if (args.size() == 2)
                value.assignMain(arg);
            else
                failUsage("\"" + arg + "\" is not NAME=VALUE; the fields of " + target.type + " are " + value.fieldNames());
        }
    } catch (const FieldError& error) {
        failUsage(error.message);
    }
}

}  // namespace

int runParse(const Invocation& invocation) {
    if (invocation.batch) return runBatch(invocation);
    const auto& args = invocation.arguments;
    if (args.size() < 2) failUsage("parse takes TYPE TEXT... (or --batch)");
    Session session;
    Target target = resolveTarget(session, args[0]);
    int exitCode = kExitOk;
    for (size_t i = 1; i < args.size(); ++i) {
        ParseReport report = parseOne(session, target, args[i], invocation.capacity);
        if (report.result != SD_OK) exitCode = kExitFailed;
        printLine(invocation, report.json, report.text);
    }
    return exitCode;
}

int runFormat(const Invocation& invocation) {
    const auto& args = invocation.arguments;
    if (args.empty()) failUsage("format takes TYPE and the value's fields");
    Session session;
    Target target = resolveTarget(session, args[0]);
    ValueKind kind = target.datatype.formatKind;
    Value value(kind);
    fillValue(value, target, args);
    SDContext* context = target.needsContext ? session.context() : nullptr;
    Value::Formatted formatted = value.format(context, target.id, invocation.capacity);

    Json json = Json::object();
    json.set("type", Json::string(target.type));
    json.set("code", Json::number(uint64_t{target.datatype.code}));
    json.set("value", value.fields());
    json = resultJson(json, "result", formatted.result);
    json.set("length", Json::number(uint64_t{formatted.length}));
    if (formatted.hasText) json.set("formatted", Json::string(formatted.text));

    std::string text = typeLabel(target) + "  " + outcome(formatted.result);
    if (formatted.hasText) text += "\n  formatted: " + jsonQuoted(formatted.text) + " (length " + std::to_string(formatted.length) + ")";
    else if (formatted.result == SDERR_BUFFERTOOSMALL)
        text += "\n  length: " + std::to_string(formatted.length) + " (capacity " + std::to_string(invocation.capacity) + ")";
    if (kind == ValueKind::None) text += " (this code has no converter: nothing was converted)";
    for (const std::string& line : value.fieldLines()) text += "\n  " + line;
    printLine(invocation, json, text);
    return formatted.result == SD_OK ? kExitOk : kExitFailed;
}

}  // namespace sdtool
