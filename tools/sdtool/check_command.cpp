// sdtool check: whole documents through the registry. A streaming XML
// parser (expat) reads each document in blocks of fixed size; every element
// and attribute of a namespace that a context knows is resolved through the
// context and the schema's callbacks, and every attribute value is converted
// by its datatype code. Memory does not grow with the number of elements:
// the parser keeps one block, and the caches of names below are capped. It
// grows with what the parser must hold whole (the largest start tag, and the
// names of the elements open at once), and input past the limits of
// InputLimits is refused before it is held.
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands.h"
#include "datatypes.h"
#include "gzip_input.h"
#include "input_limits.h"
#include "name_cache.h"
#include "name_forms.h"
#include "notes.h"
#include "output.h"
#include "progress.h"
#include "schema_instance.h"
#include "schema_option.h"
#include "source_excerpt.h"
#include "tavsd/tavsd.h"
#include "text.h"
#include "values.h"

namespace sdtool {

namespace {

// Expat joins a namespace URI and the local name with this byte, which no
// well-formed XML 1.0 document can hold.
constexpr char kSeparator = '\x01';
// Both the room asked of the parser and the most that one read may bring: 65536 bytes, which also
// fits the int that XML_ParseBuffer takes.
constexpr size_t kBlock = 1 << 16;
// The namespace cache and the summary's list keep a bounded number of
// bounded names, whatever a hostile document declares.
constexpr size_t kCachedNamespaces = 4096;
// A longer URI is still looked up, but the map does not keep it; the one-entry memory of the last
// URI does.
constexpr size_t kCachedUriBytes = 1024;
// Names past this number are still counted, just not listed.
constexpr size_t kNamedPassedOver = 32;
// A longer URI is listed as its beginning and "...".
constexpr size_t kShownUriBytes = 256;

// Lets the map be searched with a string_view without building a std::string first. That works
// because the standard gives a string and a view of the same characters the same hash, and because
// std::equal_to<> compares the two directly.
struct Transparent {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, Transparent, std::equal_to<>>;

// One name as expat reports it: "URI\1local", or "local".
struct QName {
    // Both views point into the string expat handed to the handler, so a QName must not outlive
    // that call. What has to last, such as lastUri_, is copied.
    std::string_view uri;
    std::string_view local;
    // Tells an unprefixed attribute from a prefixed one, which decides whose namespace it is
    // looked up in.
    bool hasNamespace = false;
};

// "urn:a\1item" gives the URI "urn:a" and the local name "item"; "item" alone gives an empty URI
// and hasNamespace false.
QName splitName(std::string_view name) {
    QName q;
    size_t first = name.find(kSeparator);
    if (first == std::string_view::npos) {
        q.local = name;
        return q;
    }
    q.hasNamespace = true;
    q.uri = name.substr(0, first);
    q.local = name.substr(first + 1);
    return q;
}

// One object collects the counts over all the documents of a run, and the summary and the exit
// code are taken from it. A note under --strict is counted in failures and in strictFailures but
// not in notes, so strictFailures is a part of failures.
struct Totals {
    uint64_t documents = 0;
    uint64_t unreadable = 0;
    uint64_t elements = 0;
    // Counts attempts: a value that its converter refuses is included, while one that is not valid
    // UTF-8 is reported before it gets that far.
    uint64_t converted = 0;
    uint64_t failures = 0;
    uint64_t warnings = 0;
    uint64_t notes = 0;
    uint64_t strictFailures = 0;  // notes counted as failures by --strict
    // Counts the elements and attributes passed over, not distinct namespaces: five elements of
    // one unknown namespace add five here and one entry to the set.
    uint64_t passedOverCount = 0;
    std::set<std::string, std::less<>> passedOver;  // the first few, by name
};

// Failures, and notes under --strict, decide the exit code. Value is no complaint at all: it is
// the line that shows a converted value when values are asked for.
enum class FindingKind { Failure, Warning, Note, Value };

const char* findingName(FindingKind kind) {
    switch (kind) {
        case FindingKind::Failure: return "failure";
        case FindingKind::Warning: return "warning";
        case FindingKind::Note: return "note";
        case FindingKind::Value: return "value";
    }
    return "failure";
}

// Feeds documents to expat and judges what its handlers report. A start tag goes from onStart
// through withinLimits() to element(), then to attribute() for each attribute, and complaints end
// in finding(). One Checker serves all the files of a run: the session, the totals and the name
// caches carry over, while the parser, the depth and the refusal belong to one document and are
// set anew by document().
class Checker {
public:
    // Members are initialised in the order they are declared, so capacity_ has to stay declared
    // before buffer_. A capacity of 0 still gets a buffer of one unit, so that data() points at
    // storage, while the converters are told 0.
    Checker(const Invocation& invocation, Session& session, Output& out, Totals& totals)
        : json_(invocation.json),
          values_(invocation.values),
          strict_(invocation.strict),
          capacity_(invocation.capacity),
          session_(session),
          out_(out),
          totals_(totals),
          buffer_(capacity_ == 0 ? 1 : capacity_),
          stdoutIsTerminal_(isatty(STDOUT_FILENO) == 1),
          limits_(invocation.limits),
          sourceOnOut_(showSource(invocation.sourceLines, invocation.json, STDOUT_FILENO)),
          sourceOnErr_(showSource(invocation.sourceLines, invocation.json, STDERR_FILENO)) {}

    // One document; false when it could not be read or is not well-formed
    // (reported).
    bool document(const std::string& file);

private:
    // expat hands back the pointer given to XML_SetUserData, the Checker itself. The limits come
    // first because withinLimits() also counts the depth, and a refused tag must not be looked up.
    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        auto& checker = *static_cast<Checker*>(self);
        if (checker.withinLimits()) checker.element(name, attributes);
    }
    // Undoes the step that withinLimits() made for the same element. expat reports an end for an
    // empty tag such as <a/> too, so the two stay paired.
    static void XMLCALL onEnd(void* self, const XML_Char*) { --static_cast<Checker*>(self)->depth_; }
    // Comments and processing instructions are held whole as well.
    static void XMLCALL onComment(void* self, const XML_Char*) {
        static_cast<Checker*>(self)->markupWithinLimit("comment");
    }
    static void XMLCALL onInstruction(void* self, const XML_Char*, const XML_Char*) {
        static_cast<Checker*>(self)->markupWithinLimit("processing instruction");
    }
    // Catches a finished comment or instruction, which may have arrived within one block;
    // pendingWithinLimit() covers those still unfinished when a block ends. Exactly tagBytes bytes
    // are still accepted.
    void markupWithinLimit(const char* kind) {
        if (static_cast<uint64_t>(XML_GetCurrentByteCount(parser_)) > limits_.tagBytes)
            refuse(std::string(kind) + " longer than " + std::to_string(limits_.tagBytes) + " bytes (" +
                   raiseHint("--max-tag-bytes") + ")");
    }

    // In the start handler: false, with the parser stopped and the refusal
    // kept, when the tag or the nesting goes past its limit.
    bool withinLimits();
    // After a block: false when the parser holds more of one unfinished
    // piece of markup than a tag may have.
    bool pendingWithinLimit(uint64_t fed);
    void refuse(std::string message);
    // The input line at the parser's position (the error's, or the current
    // event's), as a caret excerpt; `at` moves it within the event.
    std::string excerptAt(const char* at = nullptr) const;

    void element(const char* name, const char** attributes);
    void attribute(const QName& element, int32_t elementNs, SDId elementId, bool elementKnown, const char* name,
                   const char* text);
    void schemaInstanceAttribute(const QName& element, const QName& attribute, std::string_view text);

    int32_t namespaceIndex(std::string_view uri);
    Lookup elementId(uint16_t ns, std::string_view local);
    Lookup attributeId(uint16_t ns, SDId element, std::string_view local);
    // Makes the Value of a kind at its first use and hands out the same object afterwards, so a
    // result has to be used up before the next attribute of that kind is parsed. The array ends at
    // ValueKind::Schema, so a kind added after that one needs a larger array.
    Value& valueOf(ValueKind kind) {
        auto& slot = valuesByKind_[static_cast<size_t>(kind)];
        if (!slot) slot = std::make_unique<Value>(kind);
        return *slot;
    }

    // Counts first, so the total stays exact once the list is full.
    void passOver(std::string_view uri) {
        ++totals_.passedOverCount;
        if (totals_.passedOver.size() >= kNamedPassedOver) return;
        // uri[cut] is the first byte left out. If a two-byte character sits at bytes 255 and 256,
        // the cut at 256 falls on its second byte and moves back to 255, which drops the character
        // whole.
        size_t cut = std::min(uri.size(), kShownUriBytes);
        // Never inside a UTF-8 sequence.
        while (cut < uri.size() && cut > 0 && (static_cast<unsigned char>(uri[cut]) & 0xC0) == 0x80) --cut;
        std::string shown(uri.substr(0, cut));
        if (cut < uri.size()) shown += "...";
        // Two long URIs that share their shown beginning become one entry, since the set holds the
        // shortened form.
        totals_.passedOver.insert(std::move(shown));
    }

    // Where the current start tag, or one attribute in it, begins (1-based).
    // `at` is where it is in the parser's buffer, when known.
    void position(const QName* attribute, uint64_t& line, uint64_t& column, const char** at = nullptr) const;
    void readTag(uint64_t line, uint64_t column) const;

    // text is shown for an attribute only. message may be null for a Value, where it is the note
    // on the formatted text; in the plain output the other kinds need one. formatted and
    // formatResult go with Value.
    void finding(FindingKind kind, const QName& element, const QName* attribute, std::string_view text, SDResult result,
                 const char* message, const SDStringRef* formatted = nullptr, SDResult formatResult = SD_OK);
    void putSubject(const QName& element, const QName* attribute);
    bool reportIoError(const std::string& file, const std::string& message, uint64_t line, uint64_t column,
                       bool located, const std::string& excerpt = {});

    bool json_;
    bool values_;
    bool strict_;
    uint32_t capacity_;
    Session& session_;
    Output& out_;
    Totals& totals_;
    // Borrowed: the unique_ptr in document() owns the parser, so this may be used only while that
    // call runs, which is also when the handlers run.
    XML_Parser parser_ = nullptr;
    // The name shown in findings, "<stdin>" for "-".
    std::string file_;
    std::vector<SDChar> buffer_;
    bool stdoutIsTerminal_;
    InputLimits limits_;
    bool sourceOnOut_;
    bool sourceOnErr_;
    // The number of elements open now, including the one whose start tag is being handled.
    uint64_t depth_ = 0;
    // The refusal of input past a limit, from a handler.
    struct Refusal {
        // A handler has no return value that document() could see, so the refusal waits here until
        // XML_ParseBuffer returns. The position and the excerpt are taken at the moment of
        // refusal.
        bool refused = false;
        std::string message, excerpt;
        uint64_t line = 0, column = 0;
    } refusal_;
    // The attributes of the current start tag as written, read when a
    // finding first needs a position in it.
    struct WrittenAttribute {
        // Points into the parser's own buffer, as does the pointer below, so an entry is good only
        // during the handler call of its start tag.
        std::string_view name;
        uint64_t line, column;
        const char* at;
    };
    // Mutable because position() and readTag() are const and fill it on demand; a tag without
    // findings on its attributes is not walked at all.
    mutable std::vector<WrittenAttribute> written_;
    // Whether written_ describes the current tag; element() clears it for each start tag.
    mutable bool tagRead_ = false;
    // The place of the attribute being handled in the list the parser passed, set by element() and
    // used by position() to find it in written_.
    size_t attributeIndex_ = 0;
    // Scratch shared by the namespace, element and attribute lookups and by the value conversion.
    // Each decode replaces the one before, so attribute() has to finish its lookups before it
    // decodes the value.
    Utf16Text units_;
    // Unknown namespaces are kept as well, as -1, so asking for them again does not reach the
    // context.
    TextMap<int32_t> namespaces_;
    NameCache elements_;
    NameCache attributes_;
    // Goes together with lastIndex_: both are set at the end of namespaceIndex(). Empty means that
    // nothing is remembered.
    std::string lastUri_;
    int32_t lastIndex_ = -1;
    std::unique_ptr<Value> valuesByKind_[static_cast<size_t>(ValueKind::Schema) + 1];
};

// Gives the context's number for a namespace, or -1 when it has none or the URI cannot be decoded.
// It tries the last URI, then the map, then the context.
int32_t Checker::namespaceIndex(std::string_view uri) {
    // Documents mostly stay in one namespace for long runs of elements.
    if (!lastUri_.empty() && uri == lastUri_) return lastIndex_;
    int32_t index = -1;
    if (auto found = namespaces_.find(uri); found != namespaces_.end()) {
        index = found->second;
    } else {
        size_t badOffset = 0;
        uint16_t ns = 0;
        if (units_.decode(uri, badOffset) && SDGetNamespaceId(session_.context(), units_.data(), &ns) == SD_OK)
            index = ns;
        // A URI that is too long, or that comes when the map is full, is not stored here. It is
        // still remembered as the last one below, so a run of names in it costs one lookup.
        if (namespaces_.size() < kCachedNamespaces && uri.size() <= kCachedUriBytes)
            namespaces_.emplace(std::string(uri), index);
    }
    // A copy, because the view points at expat's string, which is gone after the handler.
    lastUri_.assign(uri);
    lastIndex_ = index;
    return index;
}

// Elements have no owner, so their key carries 0 where an attribute's carries its element. Failed
// lookups are handed to the cache too, so that a repeated unknown name need not be asked for
// again.
Lookup Checker::elementId(uint16_t ns, std::string_view local) {
    if (const Lookup* cached = elements_.find(ns, 0, local)) return *cached;
    // The answer for a name that cannot be decoded, which is then reported like an unknown one.
    Lookup lookup{SDERR_NOTFOUND, 0};
    size_t badOffset = 0;
    if (units_.decode(local, badOffset))
        lookup.result = SDGetElementIdFromName(session_.context(), ns, units_.data(), &lookup.id);
    elements_.store(ns, 0, local, lookup);
    return lookup;
}

// The element is part of the key, since the same attribute name may have another id, and so
// another datatype, on another element. It is 0 for a prefixed attribute on an element that is not
// known.
Lookup Checker::attributeId(uint16_t ns, SDId element, std::string_view local) {
    if (const Lookup* cached = attributes_.find(ns, element, local)) return *cached;
    Lookup lookup{SDERR_NOTFOUND, 0};
    size_t badOffset = 0;
    if (units_.decode(local, badOffset))
        lookup.result = SDGetAttributeIdFromName(session_.context(), ns, element, units_.data(), &lookup.id);
    attributes_.store(ns, element, local, lookup);
    return lookup;
}

// Resolves the element, then hands over its attributes whatever came of it: a prefixed attribute
// may belong to a known namespace even when its element does not. An element without a namespace
// is neither counted nor warned about.
void Checker::element(const char* name, const char** attributes) {
    QName element = splitName(name);
    int32_t ns = -1;
    Lookup id{SDERR_NOTFOUND, 0};
    bool known = false;
    if (element.hasNamespace) {
        ns = namespaceIndex(element.uri);
        if (ns < 0) {
            passOver(element.uri);
        } else {
            // Counted once its namespace is known, so an element that the namespace lacks is
            // included.
            ++totals_.elements;
            id = elementId(static_cast<uint16_t>(ns), element.local);
            known = id.result == SD_OK;
            if (!known)
                finding(FindingKind::Warning, element, nullptr, {}, id.result, "no such element in the namespace");
        }
    }
    // Forgets the attribute positions of the previous tag; without this a finding here would get
    // its place from there. The element's own warning above does not need them, as position()
    // returns before it reads the tag.
    tagRead_ = false;
    // expat passes names and values in turn, ended by a null: the name at 0 with its value at 1,
    // the next name at 2. Half the index is thus the attribute's place in the tag.
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        attributeIndex_ = i / 2;
        attribute(element, ns, known ? id.id : 0, known, attributes[i], attributes[i + 1]);
    }
}

// Finds the attribute's id, takes the datatype code out of it and converts the text with the
// converter for that code. Most exits are early: a value gets at most one failure, warning or
// note, and then a Value line only if it was converted.
void Checker::attribute(const QName& element, int32_t elementNs, SDId elementId, bool elementKnown, const char* name,
                        const char* text) {
    QName attribute = splitName(name);
    int32_t ns = elementNs;
    if (attribute.hasNamespace) {
        // Tested before the lookup, so these attributes are neither passed over nor looked up in
        // the registry.
        if (attribute.uri == kSchemaInstanceUri) return schemaInstanceAttribute(element, attribute, text);
        ns = namespaceIndex(attribute.uri);
        if (ns < 0) return passOver(attribute.uri);
    } else if (!elementKnown) {
        // An unprefixed attribute belongs to its element, which the
        // namespace lacks (warned) or which has no namespace known here.
        return;
    }
    // ns cannot be negative here, so the cast is exact: a prefixed attribute has just been
    // checked, and an unprefixed one gets this far only on a known element, which implies a known
    // namespace.
    Lookup id = attributeId(static_cast<uint16_t>(ns), elementId, attribute.local);
    std::string_view value(text);
    if (id.result != SD_OK)
        return finding(FindingKind::Warning, element, &attribute, value, id.result,
                       "no such attribute on that element");

    // The id carries the datatype code in itself, so no further question to the schema is needed
    // to choose a converter.
    ValueKind kind = datatypeOfCode(SD_ID_DATATYPE(id.id)).parseKind;
    size_t badOffset = 0;
    // From here units_ holds the value in place of the attribute's name. The conversion and the
    // explanation of a rejection both read it, so no lookup may come between them.
    if (!units_.decode(value, badOffset)) {
        std::string complaint = utf8Complaint(value, badOffset);
        return finding(FindingKind::Failure, element, &attribute, value, SDERR_BADCHAR, complaint.c_str());
    }
    SDContext* context = session_.context();
    Value& converted = valueOf(kind);
    SDResult result = converted.parse(context, id.id, units_.data(), units_.size());
    // Counted before the result is looked at, so refused values and the references handled next
    // are included.
    ++totals_.converted;
    // ID and IDREF values are references that the host supplies: the library
    // converts no text of them, and their form is checked here.
    if (result == SDERR_NOTIMPLEMENTED && isNameReferenceCode(SD_ID_DATATYPE(id.id))) {
        // A well-formed reference ends here without a note or a Value line, since there is no
        // converted value to show.
        if (const char* complaint = nameReferenceComplaint(SD_ID_DATATYPE(id.id), value))
            finding(FindingKind::Failure, element, &attribute, value, SDERR_BADCHAR, complaint);
        return;
    }
    if (result != SD_OK) {
        // A schema of --schema says which of its checks the text failed.
        std::string why = explainRunSchemaRejection(attribute.hasNamespace ? attribute.uri : element.uri, id.id,
                                                    units_.data(), units_.size());
        // The message need last only for this call: finding() writes it out before it returns and
        // keeps no pointer to it.
        return finding(FindingKind::Failure, element, &attribute, value, result,
                       why.empty() ? resultMeaning(result).c_str() : why.c_str());
    }
    // Beside the converters' own notes: a name type's form, and for a type
    // of --schema that restricts a built-in, the notes of that built-in.
    const char* note = lenientNote(kind, value, result);
    // The sources of notes are asked in turn and the first answer stands, so a value gets one note
    // at most.
    if (note == nullptr) note = nameFormNote(SD_ID_DATATYPE(id.id), value);
    if (note == nullptr && kind == ValueKind::Schema)
        note = runSchemaBaseNote(attribute.hasNamespace ? attribute.uri : element.uri, id.id, value);
    // The remark on a missing converter gives way to a more precise note.
    if (note != nullptr)
        finding(FindingKind::Note, element, &attribute, value, result, note);
    else if (kind == ValueKind::None)
        finding(FindingKind::Note, element, &attribute, value, result,
                "the datatype code has no converter: nothing converts");
    // The Value line comes in addition to a note and after it. ValueKind::None has nothing to
    // format.
    if (values_ && kind != ValueKind::None) {
        SDStringRef formatted{};
        SDResult formatResult = converted.formatInto(context, id.id, buffer_.data(), capacity_, formatted);
        // Text inside buffer_ can be no longer than the buffer's capacity: with a capacity of 16
        // and a reported length of 20, 16 units are read. Text that lies elsewhere keeps its
        // length.
        if (formatted.text == buffer_.data() && formatted.length > capacity_) formatted.length = capacity_;
        const char* formatNote = formatResult == SD_OK ? formattedNote(datatypeOfCode(SD_ID_DATATYPE(id.id)).formatKind,
                                                                       formatted.text, formatted.length)
                                                       : nullptr;
        finding(FindingKind::Value, element, &attribute, value, result, formatNote, &formatted, formatResult);
    }
}

// xsi:schemaLocation and its kin are the tool's to know: the registry's
// built-in entry for their namespace declares no attributes.
void Checker::schemaInstanceAttribute(const QName& element, const QName& attribute, std::string_view text) {
    // The qualified name is needed: the member function of the same name hides the free one that
    // does the classifying.
    switch (sdtool::schemaInstanceAttribute(attribute.local)) {
        case InstanceAttribute::Known: return;
        case InstanceAttribute::Nil:
            // xsi:nil is the one attribute of this namespace whose value is checked, so it alone
            // counts as converted.
            ++totals_.converted;
            if (!isBooleanForm(text))
                finding(FindingKind::Failure, element, &attribute, text, SDERR_BADCHAR, "not a valid xs:boolean form");
            return;
        case InstanceAttribute::Unknown:
            finding(FindingKind::Warning, element, &attribute, text, SDERR_NOTFOUND,
                    "no such attribute in the XMLSchema-instance namespace");
            return;
    }
}

// Must run inside the start handler, with line and column at the tag's '<'. For <a x='1' y="2"> at
// column 1 it records x at column 4 and y at column 10.
void Checker::readTag(uint64_t line, uint64_t column) const {
    // The parser tells where the start tag begins; its attributes are found
    // by walking the tag's bytes once, which the parser still holds. A
    // document in another encoding than UTF-8 finds none and keeps the tag's
    // position.
    tagRead_ = true;
    // Emptied before the early returns, so a tag that cannot be read leaves no entries rather than
    // those of an earlier tag. The flag is already set, so the attempt is not repeated for the
    // tag's other attributes.
    written_.clear();
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(parser_, &offset, &size);
    if (context == nullptr || offset < 0 || offset >= size) return;
    // The view runs to the end of what the parser holds, which may be well past this tag; the walk
    // itself finds where the tag ends.
    std::string_view tag(context + offset, static_cast<size_t>(size - offset));
    uint64_t l = line, c = column;
    size_t i = 0;
    // Moves one byte on and keeps the position in step. UTF-8 continuation bytes do not advance
    // the column, so a two-byte character counts as one column; a line feed starts the next line
    // at column 1.
    auto step = [&] {
        if (tag[i] == '\n') {
            ++l;
            c = 1;
        } else if ((static_cast<unsigned char>(tag[i]) & 0xC0) != 0x80) {
            ++c;
        }
        ++i;
    };
    auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    if (i >= tag.size() || tag[i] != '<') return;
    while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '>' && tag[i] != '/') step();
    // One round per attribute: the space before it, the name, the '=' up to the opening quote,
    // then the value and its closing quote.
    while (i < tag.size()) {
        while (i < tag.size() && isSpace(tag[i])) step();
        // '>' and '/' end the tag only where a name could begin. Inside a value the walk goes
        // straight past them to the closing quote.
        if (i >= tag.size() || tag[i] == '>' || tag[i] == '/') return;
        size_t start = i;
        // The position is taken before the name is walked, so it is that of the name's first
        // character.
        WrittenAttribute attribute{{}, l, c, tag.data() + i};
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=') step();
        attribute.name = tag.substr(start, i - start);
        // Namespace declarations are no attributes to the parser's caller.
        if (attribute.name != "xmlns" && attribute.name.substr(0, 6) != "xmlns:") written_.push_back(attribute);
        while (i < tag.size() && tag[i] != '"' && tag[i] != '\'') step();
        if (i >= tag.size()) return;
        // The value ends at the same kind of quote that opened it, so the apostrophe in a="it's"
        // does not end it.
        char quote = tag[i];
        step();
        while (i < tag.size() && tag[i] != quote) step();
        if (i < tag.size()) step();
    }
}

// Gives the start of the tag, and then the attribute's own start if it can be found. When it
// cannot, the line and column stay at the tag and *at stays null, so callers get a usable place
// either way.
void Checker::position(const QName* attribute, uint64_t& line, uint64_t& column, const char** at) const {
    line = XML_GetCurrentLineNumber(parser_);
    // expat counts columns from 0, the reports from 1.
    column = XML_GetCurrentColumnNumber(parser_) + 1;
    if (at != nullptr) *at = nullptr;
    if (attribute == nullptr) return;
    // line and column still hold the tag's start at this point, which is where readTag() begins
    // counting.
    if (!tagRead_) readTag(line, column);
    // The attribute as written: its local name alone, or after some prefix.
    auto isIt = [&](std::string_view name) {
        if (!attribute->hasNamespace) return name == attribute->local;
        // The written name carries a prefix where the parser's carries a URI, so the part after
        // the colon is compared: "p:lang" fits the local name "lang", and a bare "lang" does not
        // fit a name with a namespace.
        size_t colon = name.find(':');
        return colon != std::string_view::npos && name.substr(colon + 1) == attribute->local;
    };
    // The parser hands the attributes over in the order they are written.
    const WrittenAttribute* found = nullptr;
    // The place in the list is tried first because it also tells apart two attributes with the
    // same local name under different prefixes. The search by name covers a place that does not
    // fit.
    if (attributeIndex_ < written_.size() && isIt(written_[attributeIndex_].name)) {
        found = &written_[attributeIndex_];
    } else {
        for (const WrittenAttribute& candidate : written_) {
            if (isIt(candidate.name)) {
                found = &candidate;
                break;
            }
        }
    }
    if (found == nullptr) return;  // a default from the DTD, or another encoding
    line = found->line;
    column = found->column;
    if (at != nullptr) *at = found->at;
}

bool Checker::withinLimits() {
    // Counted before the comparison, so the limit is the deepest level allowed: with a limit of 2,
    // <a><b/></a> passes and an element inside b is refused.
    ++depth_;
    if (depth_ > limits_.depth) {
        refuse("elements nested deeper than " + std::to_string(limits_.depth) + " levels (" + raiseHint("--max-depth") +
               ")");
        return false;
    }
    // The current event is the whole start tag, so its byte count covers the attributes too. This
    // catches a long tag that was complete before pendingWithinLimit() could see it unfinished.
    if (static_cast<uint64_t>(XML_GetCurrentByteCount(parser_)) > limits_.tagBytes) {
        refuse("start tag longer than " + std::to_string(limits_.tagBytes) + " bytes (" + raiseHint("--max-tag-bytes") +
               ")");
        return false;
    }
    return true;
}

// The bytes fed so far, less the place the parser has reached, are those it still holds. With
// 196608 bytes fed, the parser at 60000 and a limit of 100000, the 136608 held are refused.
bool Checker::pendingWithinLimit(uint64_t fed) {
    XML_Index parsed = XML_GetCurrentByteIndex(parser_);
    // A negative index means that the parser has no position to measure from, so nothing is
    // refused.
    if (parsed < 0 || fed - static_cast<uint64_t>(parsed) <= limits_.tagBytes) return true;
    // What the unfinished piece is, by its first bytes.
    static constexpr std::pair<std::string_view, const char*> kKinds[] = {
        {"<!--", "comment"}, {"<?", "processing instruction"}, {"<!", "declaration"}, {"</", "end tag"},
        {"<", "start tag"},  {"", "piece of markup"},
    };
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(parser_, &offset, &size);
    std::string_view head;
    // Four bytes are enough, since the longest beginning in the table, "<!--", has four.
    if (context != nullptr && offset >= 0 && offset < size)
        head = std::string_view(context + offset, static_cast<size_t>(std::min(size - offset, 4)));
    const char* kind = "piece of markup";
    // The first fit wins, so the table's order matters: "<!--" stands before "<!", the plain "<"
    // after the longer ones, and the empty entry last, where it fits whatever is left.
    for (const auto& [start, name] : kKinds) {
        if (head.substr(0, start.size()) == start) {
            kind = name;
            break;
        }
    }
    refuse(std::string(kind) + " longer than " + std::to_string(limits_.tagBytes) + " bytes (" +
           raiseHint("--max-tag-bytes") + ")");
    return false;
}

// Keeps the message with the parser's present position, then stops the parser for good: XML_FALSE
// means it cannot be resumed. XML_ParseBuffer then reports an error of its own, so document() has
// to look at refusal_ first.
void Checker::refuse(std::string message) {
    refusal_.refused = true;
    refusal_.message = std::move(message);
    refusal_.line = XML_GetCurrentLineNumber(parser_);
    refusal_.column = XML_GetCurrentColumnNumber(parser_) + 1;
    if (sourceOnErr_) refusal_.excerpt = excerptAt();
    XML_StopParser(parser_, XML_FALSE);
}

std::string Checker::excerptAt(const char* at) const {
    int offset = 0, size = 0;
    const char* context = XML_GetInputContext(parser_, &offset, &size);
    // An offset equal to the size is accepted here, unlike in readTag(): an error may stand at the
    // very end of the input.
    if (context == nullptr || offset < 0 || offset > size) return {};
    if (at == nullptr) at = context + offset;
    XML_Index index = XML_GetCurrentByteIndex(parser_);
    // The index counts from the start of the document and the offset from the start of the bytes
    // still held. They are equal only while those bytes begin with the document's first: index
    // 70000 with offset 5000 means that the first 65000 are gone.
    bool startsInput = index >= 0 && index == offset;
    return sourceExcerpt(context, context + size, at, startsInput);
}

// Writes {urn:a}item for an element, {urn:a}item@sku for its own attribute and
// {urn:a}item@{urn:b}lang for one with a namespace.
void Checker::putSubject(const QName& element, const QName* attribute) {
    auto putName = [&](const QName& name) {
        if (name.hasNamespace) {
            out_.put('{');
            out_.put(name.uri);
            out_.put('}');
        }
        out_.put(name.local);
    };
    putName(element);
    if (attribute == nullptr) return;
    out_.put('@');
    // An attribute without a prefix is the element's own.
    if (attribute->hasNamespace)
        putName(*attribute);
    else
        out_.put(attribute->local);
}

// Counts a finding, places it and writes it as one JSON object or one line of text. It has to be
// called from within a handler, because the position is that of the parser's current event.
void Checker::finding(FindingKind kind, const QName& element, const QName* attribute, std::string_view text,
                      SDResult result, const char* message, const SDStringRef* formatted, SDResult formatResult) {
    // A Value adds to none of the counts.
    if (kind == FindingKind::Failure) ++totals_.failures;
    if (kind == FindingKind::Warning) ++totals_.warnings;
    // --strict: a note is a failure; it keeps its words and says why it
    // counts.
    bool strictFailure = kind == FindingKind::Note && strict_;
    if (strictFailure) {
        ++totals_.failures;
        ++totals_.strictFailures;
    } else if (kind == FindingKind::Note) {
        ++totals_.notes;
    }
    uint64_t line = 0, column = 0;
    const char* at = nullptr;
    position(attribute, line, column, &at);
    if (json_) {
        out_.put("{\"file\":");
        out_.putJsonString(file_);
        out_.put(",\"line\":");
        out_.putUnsigned(line);
        out_.put(",\"column\":");
        out_.putUnsigned(column);
        out_.put(",\"kind\":\"");
        // Under --strict the kind reads "failure" and "strict":true is added, while the key of the
        // message further down goes by the original kind and stays "note".
        out_.put(findingName(strictFailure ? FindingKind::Failure : kind));
        if (strictFailure)
            out_.put("\",\"strict\":true,\"namespace\":");
        else
            out_.put("\",\"namespace\":");
        out_.putJsonString(element.uri);
        out_.put(",\"element\":");
        out_.putJsonString(element.local);
        if (attribute != nullptr) {
            if (attribute->hasNamespace) {
                out_.put(",\"attributeNamespace\":");
                out_.putJsonString(attribute->uri);
            }
            out_.put(",\"attribute\":");
            out_.putJsonString(attribute->local);
            out_.put(",\"text\":");
            out_.putJsonString(text);
        }
        out_.put(",\"result\":\"");
        putResultName(out_, result);
        out_.put("\",\"code\":");
        out_.putSigned(result);
        if (message != nullptr) {
            const char* key = kind == FindingKind::Note    ? ",\"note\":"
                              : kind == FindingKind::Value ? ",\"formattedNote\":"
                                                           : ",\"message\":";
            out_.put(key);
            out_.putJsonString(message);
        }
        // Given for a Value only. The formatter's result is written even when it failed; the
        // formatted text only when it succeeded.
        if (formatted != nullptr) {
            out_.put(",\"formatResult\":\"");
            putResultName(out_, formatResult);
            out_.put("\",\"formatResultCode\":");
            out_.putSigned(formatResult);
            if (formatResult == SD_OK) {
                out_.put(",\"formatted\":");
                out_.putJsonString(formatted->text, formatted->length);
            }
        }
        out_.put('}');
        out_.endLine();
        return;
    }
    out_.put(file_);
    out_.put(':');
    out_.putUnsigned(line);
    out_.put(':');
    out_.putUnsigned(column);
    out_.put(": ");
    if (kind == FindingKind::Warning) out_.put("warning: ");
    putSubject(element, attribute);
    if (attribute != nullptr) {
        out_.put(": ");
        // Quoted and escaped as a JSON string in the plain output too, so a line feed in a value
        // cannot break the finding over two lines.
        out_.putJsonString(text);
    }
    switch (kind) {
        case FindingKind::Value:
            out_.put(" = ");
            if (formatResult == SD_OK) {
                out_.putJsonString(formatted->text, formatted->length);
                if (message != nullptr) {
                    out_.put(": note on the formatted text: ");
                    out_.put(message);
                }
            } else {
                out_.put("formatter: ");
                putResultName(out_, formatResult);
                out_.put(' ');
                out_.putSigned(formatResult);
            }
            break;
        case FindingKind::Note:
            out_.put(strictFailure ? ": failure by --strict: " : ": note: ");
            out_.put(message);
            break;
        // Failures and warnings: the message, then the result's name and number in brackets.
        default:
            out_.put(": ");
            out_.put(message);
            out_.put(" (");
            putResultName(out_, result);
            out_.put(' ');
            out_.putSigned(result);
            out_.put(')');
    }
    out_.endLine();
    // kind is still Note for a note under --strict, so such a finding gets no excerpt. With at
    // null the caret goes to the start of the tag.
    if (kind == FindingKind::Failure && sourceOnOut_) out_.put(excerptAt(at));
}

// Reports a document that could not be read to its end, whether by an input error, a refusal or
// malformed XML. It returns false in every case, so document() can return its result directly.
bool Checker::reportIoError(const std::string& file, const std::string& message, uint64_t line, uint64_t column,
                            bool located, const std::string& excerpt) {
    ++totals_.unreadable;
    if (json_) {
        // With --json the error joins the findings on standard output, in order; otherwise it goes
        // to standard error.
        out_.put("{\"error\":{\"message\":");
        out_.putJsonString(message);
        out_.put(",\"file\":");
        out_.putJsonString(file);
        if (located) {
            out_.put(",\"line\":");
            out_.putUnsigned(line);
            out_.put(",\"column\":");
            out_.putUnsigned(column);
        }
        out_.put(",\"exit\":2}}");
        out_.endLine();
        return false;
    }
    // Sends out the findings collected so far before the error, so that they appear in the right
    // order where both streams share a terminal.
    out_.flush();
    if (located)
        std::fprintf(stderr, "sdtool: %s:%llu:%llu: %s\n", file.c_str(), static_cast<unsigned long long>(line),
                     static_cast<unsigned long long>(column), message.c_str());
    else
        std::fprintf(stderr, "sdtool: %s: %s\n", file.c_str(), message.c_str());
    std::fputs(excerpt.c_str(), stderr);
    return false;
}

// The document's descriptor, closed at the end ("-" is standard input).
struct Source {
    int fd = -1;
    bool owned = false;
    // Standard input is not owned and stays open.
    ~Source() {
        if (owned) close(fd);
    }
};

// Runs one document through a parser of its own. True means that it was read to the end and is
// well-formed, or that the output failed on the way; findings in it do not make it false.
bool Checker::document(const std::string& file) {
    file_ = file == "-" ? "<stdin>" : file;
    // Counted before the file is opened, so the unreadable ones are a part of documents.
    ++totals_.documents;
    Source source;
    if (file == "-") {
        source.fd = STDIN_FILENO;
    } else {
        source.fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (source.fd < 0)
            return reportIoError(file_, std::string("cannot be read: ") + std::strerror(errno), 0, 0, false);
        source.owned = true;
    }
    struct stat info {};
    // Stays 0, a size not known, for pipes and other inputs that are no regular file.
    uint64_t total = fstat(source.fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
    // Opening a directory for reading succeeds, so it has to be recognised here to get a clear
    // message.
    if (fstat(source.fd, &info) == 0 && S_ISDIR(info.st_mode))
        return reportIoError(file_, "cannot be read: it is a directory", 0, 0, false);

    // The namespace-aware parser resolves prefixes and reports names in the joined form that
    // splitName() takes apart. The unique_ptr frees the parser on each of the returns below.
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kSeparator), XML_ParserFree);
    if (!parser) return reportIoError(file_, "no parser could be created (out of memory)", 0, 0, false);
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, onStart, onEnd);
    XML_SetCommentHandler(parser_, onComment);
    XML_SetProcessingInstructionHandler(parser_, onInstruction);
    // A document that broke off leaves its open elements counted and perhaps a refusal behind;
    // neither may reach the next one.
    depth_ = 0;
    refusal_ = Refusal{};

    // Plain or gzip text alike; the limits hold for the text the parser sees.
    DocumentInput input(source.fd);
    Progress progress(file_, total);
    uint64_t fed = 0;
    for (;;) {
        // The input is read straight into the parser's own buffer. The room has to be asked for
        // again before each read.
        void* block = XML_GetBuffer(parser_, kBlock);
        if (block == nullptr) return reportIoError(file_, "out of memory", 0, 0, false);
        long got = input.read(static_cast<char*>(block), kBlock);
        if (got < 0) {
            progress.erase();
            return reportIoError(file_, input.error(), 0, 0, false);
        }
        fed += static_cast<uint64_t>(got);
        // A read of no bytes is the end. It is still passed on, marked as the last, because only
        // then does expat report a document that stops with elements open.
        bool last = got == 0;
        bool parsed = XML_ParseBuffer(parser_, static_cast<int>(got), last) != XML_STATUS_ERROR;
        // Needed between blocks, as an unfinished tag raises no event that withinLimits() could
        // check. After the last block expat itself reports whatever is unfinished.
        if (parsed && !last) parsed = pendingWithinLimit(fed);
        // Comes before the test of parsed: a refusal makes the parse fail as well, and expat's own
        // message would say merely that parsing was stopped.
        if (refusal_.refused) {
            progress.erase();
            return reportIoError(file_, refusal_.message, refusal_.line, refusal_.column, true, refusal_.excerpt);
        }
        if (!parsed) {
            progress.erase();
            return reportIoError(file_, XML_ErrorString(XML_GetErrorCode(parser_)), XML_GetCurrentLineNumber(parser_),
                                 XML_GetCurrentColumnNumber(parser_) + 1, true, sourceOnErr_ ? excerptAt() : "");
        }
        // Once the output has failed, further findings would reach no one, so the rest of the
        // document is left unread.
        if (last || out_.failed()) break;
        // Findings for the same terminal go out below the line, not into it.
        if (progress.shown() && out_.pending() && stdoutIsTerminal_) {
            progress.erase();
            out_.flush();
        }
        progress.update(input.bytesRead());
    }
    // Cleared before the unique_ptr frees the parser on return.
    parser_ = nullptr;
    return true;
}

// Writes the totals as the last object or lines of the output. The passed-over part names
// namespaces but counts elements and attributes, so the two numbers need not agree.
void printSummary(const Invocation& invocation, Output& out, const Totals& totals) {
    if (invocation.json) {
        // The summary's counts in the order the object lists them.
        static constexpr std::pair<const char*, uint64_t Totals::*> kCounts[] = {
            {"documents", &Totals::documents}, {"unreadable", &Totals::unreadable},
            {"elements", &Totals::elements},   {"converted", &Totals::converted},
            {"failures", &Totals::failures},   {"warnings", &Totals::warnings},
            {"notes", &Totals::notes},         {"passedOver", &Totals::passedOverCount},
        };
        // The first count is preceded by '{', which opens the object, and the others by ','.
        char separator = '{';
        out.put("{\"summary\":");
        for (const auto& [name, member] : kCounts) {
            out.put(separator);
            separator = ',';
            out.putJsonString(name);
            out.put(':');
            out.putUnsigned(totals.*member);
        }
        if (invocation.strict) {
            out.put(",\"strictFailures\":");
            out.putUnsigned(totals.strictFailures);
        }
        out.put(",\"passedOverNamespaces\":[");
        bool first = true;
        for (const std::string& uri : totals.passedOver) {
            if (!first) out.put(',');
            first = false;
            out.putJsonString(uri);
        }
        out.put("]}}");
        out.endLine();
        return;
    }
    // Chooses the word by the number: "1 document", but "0 documents" and "2 documents".
    auto count = [&](uint64_t n, const char* one, const char* many) {
        out.putUnsigned(n);
        out.put(' ');
        out.put(n == 1 ? one : many);
    };
    count(totals.documents, "document", "documents");
    if (totals.unreadable > 0) {
        out.put(" (");
        out.putUnsigned(totals.unreadable);
        out.put(" not read to the end)");
    }
    out.put(", ");
    count(totals.elements, "element", "elements");
    out.put(", ");
    count(totals.converted, "attribute converted", "attributes converted");
    out.put(", ");
    count(totals.failures, "failure", "failures");
    if (totals.strictFailures > 0) {
        out.put(" (");
        out.putUnsigned(totals.strictFailures);
        out.put(" of them notes, by --strict)");
    }
    out.put(", ");
    count(totals.warnings, "warning", "warnings");
    out.put(", ");
    count(totals.notes, "note", "notes");
    out.endLine();
    if (totals.passedOverCount > 0) {
        bool one = totals.passedOverCount == 1;
        count(totals.passedOverCount, "name", "names");
        out.put(one ? " passed over: no schema has its namespace (" : " passed over: no schema has their namespaces (");
        bool first = true;
        for (const std::string& uri : totals.passedOver) {
            if (!first) out.put(", ");
            first = false;
            out.put(uri);
        }
        // A full set means that collecting has stopped, so there may be more namespaces than those
        // listed.
        if (totals.passedOver.size() == kNamedPassedOver) out.put(", ...");
        out.put(')');
        out.endLine();
    }
}

}  // namespace

// Checks the files in the order given and goes on after one that cannot be read, so that the
// others still get their findings and a summary follows.
int runCheck(const Invocation& invocation) {
    if (invocation.arguments.empty()) failUsage("check takes one or more FILE.xml ('-' for standard input)");
    size_t stdinCount = 0;
    // Refused before a document is opened: the first "-" reads the input to its end and would
    // leave nothing for a second.
    for (const std::string& file : invocation.arguments) stdinCount += file == "-" ? 1 : 0;
    if (stdinCount > 1) failUsage("standard input ('-') can be read only once");
    Session session;
    session.context();
    Output out(stdout);
    Totals totals;
    // The Checker keeps references to the session, the output and the totals, so those are
    // declared before it and destroyed after it.
    auto checker = std::make_unique<Checker>(invocation, session, out, totals);
    bool allRead = true;
    for (const std::string& file : invocation.arguments) {
        if (out.failed()) break;
        // document() stands to the left of &&, so it runs even when an earlier file has failed;
        // the other way round the rest would be skipped.
        allRead = checker->document(file) && allRead;
    }
    printSummary(invocation, out, totals);
    out.flush();
    // A document not read to its end outweighs failures found in others. Warnings, and notes
    // without --strict, leave the exit code alone.
    if (!allRead) return kExitUsage;
    return totals.failures > 0 ? kExitFailed : kExitOk;
}

}  // namespace sdtool
