// sdtool namespaces, id and name: what a fresh context holds, and names to
// ids and back.
#include <cstdio>
#include <vector>

#include "commands.h"
#include "datatypes.h"
#include "registry_view.h"
#include "tavsd/tavsd.h"
#include "text.h"

namespace sdtool {

namespace {

using TextQuery = SDResult (*)(SDContext*, uint16_t, SDChar*, uint32_t*);

// A namespace text through the size query (capacity 0) and the copy.
bool namespaceText(SDContext* context, uint16_t ns, TextQuery query, std::string& out) {
    uint32_t capacity = 0;
    // With no room offered, "buffer too small" is the answer that means a text exists. Any other
    // result, SD_OK included, returns false and leaves out untouched.
    SDResult result = query(context, ns, nullptr, &capacity);
    if (result != SDERR_BUFFERTOOSMALL) return false;
    // One unit more than the size query asked for: a reported 20 gives a buffer of 21, and 21 is
    // what the second call is told. After that call capacity is read as the length of the text.
    std::vector<SDChar> buffer(capacity + 1);
    capacity += 1;
    if (query(context, ns, buffer.data(), &capacity) != SD_OK) return false;
    out = toUtf8(buffer.data(), capacity);
    return true;
}

// index is the place in this context, number the schema's own namespace number. They are equal for
// indexes 1 to 64 and may differ above.
struct Entry {
    uint16_t index;
    uint32_t number;
    std::string uri, prefix, dtd;
    uint32_t elements;
    bool builtIn;
};

// Only a missing URI makes this false, meaning there is no schema to list at the index. A missing
// prefix or DTD leaves an empty string, because namespaceText does not write on failure.
bool readEntry(SDContext* context, uint16_t index, uint32_t number, Entry& entry) {
    entry = Entry{index, number, {}, {}, {}, 0, false};
    if (!namespaceText(context, index, SDGetNamespaceUri, entry.uri)) return false;
    namespaceText(context, index, SDGetNamespacePrefix, entry.prefix);
    namespaceText(context, index, SDGetNamespaceDTD, entry.dtd);
    SDGetElementCount(context, index, &entry.elements);
    // Every registered schema has both node-factory words; the built-in ones
    // have none.
    entry.builtIn = SDGetNodeFactory(context, index, nullptr, nullptr) == SDERR_NOTFOUND;
    return true;
}

// Width is counted in bytes of UTF-8, and a longer text is returned whole, so a long prefix shifts
// the columns after it instead of being cut.
std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace

std::string datatypeLabel(uint32_t code) {
    const Datatype& type = datatypeOfCode(code);
    // Tested before the table's name, so these two codes get this wording whether or not the table
    // names them.
    if (code == 58 || code == 59) return "code " + std::to_string(code) + ", converted by the schema";
    if (type.name != nullptr) return std::string(type.name) + " (code " + std::to_string(code) + ")";
    return "code " + std::to_string(code) + (code == 0 ? ", an element" : ", no converter");
}

// Returns the object still open to additions: runId and runName add "name" to it. A datatype
// without a name gives null for datatypeName, not an empty string.
Json idJson(SDId id) {
    Json json = Json::object();
    json.set("id", Json::string(hexText(id, 8)));
    json.set("value", Json::number(uint64_t{id}));
    json.set("datatype", Json::number(uint64_t{SD_ID_DATATYPE(id)}));
    const char* name = datatypeOfCode(SD_ID_DATATYPE(id)).name;
    json.set("datatypeName", name ? Json::string(name) : Json::null());
    json.set("namespace", Json::number(uint64_t{SD_ID_NAMESPACE(id)}));
    json.set("local", Json::number(uint64_t{SD_ID_LOCAL(id)}));
    return json;
}

std::string idLine(SDId id) {
    return hexText(id, 8) + "  datatype " + datatypeLabel(SD_ID_DATATYPE(id)) + ", namespace " +
           std::to_string(SD_ID_NAMESPACE(id)) + ", local " + std::to_string(SD_ID_LOCAL(id));
}

int runNamespaces(const Invocation& invocation) {
    if (!invocation.arguments.empty()) failUsage("namespaces takes no arguments");
    Session session;
    SDContext* context = session.context();
    std::vector<Entry> entries;
    // Indexes 1 to 64 hold the schema of that namespace number.
    for (uint16_t index = 1; index <= 64; ++index) {
        // A number nobody has taken yields no URI and is skipped, so gaps in the range leave no
        // empty rows.
        Entry entry;
        if (readEntry(context, index, index, entry)) entries.push_back(entry);
    }
    // Other registered schemas are reached by URI: numbers above 64, and a
    // second schema of a number already taken. Asking appends them, in
    // registry order, at the indexes a client would get.
    for (const RegisteredSchema& schema : registeredSchemas()) {
        uint16_t index = 0;
        // An index up to 64 was listed by the loop above. A schema numbered 5 that holds index 5
        // is skipped here, while one numbered 70 comes back above 64 and is listed.
        if (SDGetNamespaceId(context, schema.uri.c_str(), &index) != SD_OK || index <= 64) continue;
        Entry entry;
        // The number has to come from the registry's record, since above 64 the index no longer
        // tells it.
        if (readEntry(context, index, schema.namespaceNumber, entry)) entries.push_back(entry);
    }

    if (invocation.json) {
        Json list = Json::array();
        for (const Entry& e : entries) {
            list.push(Json::object()
                          .set("index", Json::number(uint64_t{e.index}))
                          .set("number", Json::number(uint64_t{e.number}))
                          .set("uri", Json::string(e.uri))
                          .set("prefix", Json::string(e.prefix))
                          .set("dtd", Json::string(e.dtd))
                          .set("elements", Json::number(uint64_t{e.elements}))
                          .set("builtIn", Json::boolean(e.builtIn)));
        }
        printLine(invocation, Json::object().set("namespaces", list), "");
        return kExitOk;
    }
    std::printf("index  number  prefix  elements  origin    URI  (DTD)\n");
    for (const Entry& e : entries) {
        std::string line = rightAligned(std::to_string(e.index), 5) + "  " + rightAligned(std::to_string(e.number), 6) +
                           "  " + padded(e.prefix, 6) + "  " + rightAligned(std::to_string(e.elements), 8) + "  " +
                           padded(e.builtIn ? "built-in" : "provider", 8) + "  " + e.uri;
        // Only a schema with a DTD gets the last column, so nothing may be printed after it by
        // position.
        if (!e.dtd.empty()) line += "  (" + e.dtd + ")";
        std::printf("%s\n", line.c_str());
    }
    return kExitOk;
}

int runId(const Invocation& invocation) {
    const auto& args = invocation.arguments;
    // The count is checked before the Session is made, so a usage error costs no start of the
    // library.
    if (args.size() < 2 || args.size() > 3) failUsage("id takes URI ELEMENT [ATTRIBUTE]");
    Session session;
    uint16_t ns = session.namespaceIndex(args[0]);
    // The element comes first because the attribute is looked up under the element's id, not under
    // the namespace alone.
    SDId element = session.elementId(ns, args[0], args[1]);
    Json json = Json::object();
    json.set("uri", Json::string(args[0]));
    json.set("namespace", Json::number(uint64_t{ns}));
    json.set("element", idJson(element).set("name", Json::string(args[1])));
    std::string text = "element    " + padded(args[1], 12) + "  " + idLine(element);
    if (args.size() == 3) {
        SDId attribute = session.attributeId(ns, args[0], element, args[2]);
        json.set("attribute", idJson(attribute).set("name", Json::string(args[2])));
        text += "\nattribute  " + padded(args[2], 12) + "  " + idLine(attribute);
    }
    printLine(invocation, json, text);
    return kExitOk;
}

int runName(const Invocation& invocation) {
    const auto& args = invocation.arguments;
    if (args.size() != 2) failUsage("name takes URI ID");
    // The upper limit keeps the value within the 32 bits of an SDId, so no digits are lost when it
    // is used as one.
    auto given = parseUnsigned(args[1], UINT32_MAX);
    if (!given) failUsage("\"" + args[1] + "\" is not an id (a 32-bit number, decimal or 0x...)");
    Session session;
    // This index is put into the id from bit 14 up: index 3 adds 3 << 14, which is 0xC000. The id
    // printed below can therefore differ from the one given.
    uint16_t ns = session.namespaceIndex(args[0]);
    // The URI says which schema answers: the id's own namespace field is
    // replaced by that schema's index.
    SDId id = SD_ID_MASKED(*given) | (static_cast<SDId>(ns) << 14);
    const SDStringRef* name = nullptr;
    SDResult result = SDGetNameFromId(session.context(), id, &name);
    // A success that brings no name is treated as a failed lookup too, and reported as
    // SDERR_NOTFOUND since SD_OK would explain nothing.
    if (result != SD_OK || name == nullptr)
        failLookup("namespace \"" + args[0] + "\" has no name for id " + hexText(id, 8),
                   result != SD_OK ? result : SDERR_NOTFOUND);
    // The conversion goes by the stored length and does not look for a terminator.
    std::string text = toUtf8(name->text, name->length);
    printLine(invocation, idJson(id).set("name", Json::string(text)), text + "  " + idLine(id));
    return kExitOk;
}

}  // namespace sdtool
