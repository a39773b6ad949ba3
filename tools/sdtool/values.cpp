/*
 * Holds one datatype value in the memory layout that the library's converters use, and moves it
 * between that layout, named fields, JSON and text. Numbers, dates, times and durations lie in
 * bytes_ and are described by FieldSpec tables, so assigning and printing them are loops over a
 * table; text, schema and reference kinds have branches of their own. A value is filled field by
 * field through assign, or by the library through parse. To format it, formatterArgument builds
 * the records that the library expects inside the Value itself. Bad fields throw FieldError, while
 * library failures come back as an SDResult.
 */
#include "values.h"

#include <cstddef>
#include <cstring>
#include <set>
#include <span>

#include "tavsd/tavsd.h"
#include "text.h"

namespace sdtool {

namespace {

// Flag and I32 share one storage form, as do Bool32, Hex32 and U32. They differ in the words they
// accept, in how fieldText shows them and, for Flag, in the tracking of presence.
enum class FieldType { Flag, Bool32, Hex32, I32, I16, I8, U32, U16, U8, U64, F32, F64 };

// One row ties a field's public name to its place in the record. The offset counts from the start
// of bytes_, and the type decides how many bytes are read or written there, so both must match the
// library's struct.
struct FieldSpec {
    const char* name;
    FieldType type;
    size_t offset;
    const char* presence;  // a flag that giving this field sets to 1, unless the flag is given too
};

// Adds the offset of a nested struct to that of a field inside it; decltype finds the nested type
// without naming it. AT(SDTime, time, seconds) is where time starts in SDTime plus where seconds
// lies within time.
#define AT(record, part, field) (offsetof(record, part) + offsetof(decltype(record::part), field))

constexpr FieldSpec kValue[] = {{"value", FieldType::I32, 0, nullptr}};

// One single-row table per type. A scalar starts at offset 0, and its one row is what lets
// assignMain take a bare value.
template <FieldType type>
constexpr FieldSpec kScalar[] = {{"value", type, 0, nullptr}};

// Five rows without a trailing comma, which the place of use supplies. The last four imply
// tzPresent, so giving tzHours=2 alone yields a value that has a time zone.
#define TIMEZONE_FIELDS(record)                                                       \
    {"tzPresent", FieldType::Flag, AT(record, timeZone, present), nullptr},           \
        {"tzUtc", FieldType::Flag, AT(record, timeZone, utc), "tzPresent"},           \
        {"tzNegative", FieldType::Flag, AT(record, timeZone, negative), "tzPresent"}, \
        {"tzHours", FieldType::I32, AT(record, timeZone, hours), "tzPresent"}, {      \
        "tzMinutes", FieldType::I32, AT(record, timeZone, minutes), "tzPresent"       \
    }

constexpr FieldSpec kDate[] = {
    {"negative", FieldType::Flag, offsetof(SDDate, negative), nullptr},
    {"year", FieldType::I32, AT(SDDate, date, year), nullptr},
    {"month", FieldType::I32, AT(SDDate, date, month), nullptr},
    {"day", FieldType::I32, AT(SDDate, date, day), nullptr},
    TIMEZONE_FIELDS(SDDate),
};

constexpr FieldSpec kTime[] = {
    {"hours", FieldType::I32, AT(SDTime, time, hours), nullptr},
    {"minutes", FieldType::I32, AT(SDTime, time, minutes), nullptr},
    {"seconds", FieldType::F64, AT(SDTime, time, seconds), nullptr},
    TIMEZONE_FIELDS(SDTime),
};

constexpr FieldSpec kDateTime[] = {
    {"negative", FieldType::Flag, offsetof(SDDateTime, negative), nullptr},
    {"year", FieldType::I32, AT(SDDateTime, date, year), nullptr},
    {"month", FieldType::I32, AT(SDDateTime, date, month), nullptr},
    {"day", FieldType::I32, AT(SDDateTime, date, day), nullptr},
    {"hours", FieldType::I32, AT(SDDateTime, time, hours), nullptr},
    {"minutes", FieldType::I32, AT(SDDateTime, time, minutes), nullptr},
    {"seconds", FieldType::F64, AT(SDDateTime, time, seconds), nullptr},
    TIMEZONE_FIELDS(SDDateTime),
};

// Each component has its own flag, because a zero that was given differs from a component left
// out: years=0 sets yearsPresent to 1, while omitting years leaves the flag alone.
constexpr FieldSpec kDuration[] = {
    {"negative", FieldType::Flag, offsetof(SDDuration, negative), nullptr},
    {"yearsPresent", FieldType::Flag, offsetof(SDDuration, yearsPresent), nullptr},
    {"years", FieldType::I32, offsetof(SDDuration, years), "yearsPresent"},
    {"monthsPresent", FieldType::Flag, offsetof(SDDuration, monthsPresent), nullptr},
    {"months", FieldType::I32, offsetof(SDDuration, months), "monthsPresent"},
    {"daysPresent", FieldType::Flag, offsetof(SDDuration, daysPresent), nullptr},
    {"days", FieldType::I32, offsetof(SDDuration, days), "daysPresent"},
    {"hoursPresent", FieldType::Flag, offsetof(SDDuration, hoursPresent), nullptr},
    {"hours", FieldType::I32, offsetof(SDDuration, hours), "hoursPresent"},
    {"minutesPresent", FieldType::Flag, offsetof(SDDuration, minutesPresent), nullptr},
    {"minutes", FieldType::I32, offsetof(SDDuration, minutes), "minutesPresent"},
    {"secondsPresent", FieldType::Flag, offsetof(SDDuration, secondsPresent), nullptr},
    {"seconds", FieldType::F64, offsetof(SDDuration, seconds), "secondsPresent"},
};

// Kinds without a table get an empty span, and callers rely on that: assign reports that there is
// no value to give, and writeFields falls back to fields(). One row means a single bare value,
// more rows mean named fields. The tables are constants, so the span stays valid.
std::span<const FieldSpec> fieldTable(ValueKind kind) {
    switch (kind) {
        case ValueKind::Boolean: return kScalar<FieldType::Bool32>;
        case ValueKind::HexBinary: return kScalar<FieldType::Hex32>;
        case ValueKind::Int32: return kValue;
        case ValueKind::Int16: return kScalar<FieldType::I16>;
        case ValueKind::Int8: return kScalar<FieldType::I8>;
        case ValueKind::UInt32: return kScalar<FieldType::U32>;
        case ValueKind::UInt16: return kScalar<FieldType::U16>;
        case ValueKind::UInt8: return kScalar<FieldType::U8>;
        case ValueKind::UInt64: return kScalar<FieldType::U64>;
        case ValueKind::Float: return kScalar<FieldType::F32>;
        case ValueKind::Double: return kScalar<FieldType::F64>;
        case ValueKind::Date: return kDate;
        case ValueKind::Time: return kTime;
        case ValueKind::DateTime: return kDateTime;
        case ValueKind::Duration: return kDuration;
        default: return {};
    }
}

// Copies through memcpy because bytes_ is raw storage: reading it through a cast pointer would
// break the aliasing rules and could be misaligned. The caller must name the type that the field
// really has.
template <class T>
T load(const unsigned char* bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

template <class T>
void store(unsigned char* bytes, size_t offset, T value) {
    std::memcpy(bytes + offset, &value, sizeof value);
}

// Widens by signedness, so the byte 0xFF reads as -1 from an I8 field and as 255 from a U8 field.
Json fieldJson(const FieldSpec& field, const unsigned char* bytes) {
    switch (field.type) {
        case FieldType::Flag:
        case FieldType::I32: return Json::number(int64_t{load<int32_t>(bytes, field.offset)});
        case FieldType::I16: return Json::number(int64_t{load<int16_t>(bytes, field.offset)});
        case FieldType::I8: return Json::number(int64_t{load<int8_t>(bytes, field.offset)});
        case FieldType::Bool32:
        case FieldType::Hex32:
        case FieldType::U32: return Json::number(uint64_t{load<uint32_t>(bytes, field.offset)});
        case FieldType::U16: return Json::number(uint64_t{load<uint16_t>(bytes, field.offset)});
        case FieldType::U8: return Json::number(uint64_t{load<uint8_t>(bytes, field.offset)});
        case FieldType::U64: return Json::number(load<uint64_t>(bytes, field.offset));
        case FieldType::F32: return Json::real(load<float>(bytes, field.offset));
        case FieldType::F64: return Json::real(load<double>(bytes, field.offset));
    }
    return Json::null();
}

// Strings are shown without JSON quotes. Hex32 and Bool32 add a second reading: 15 is shown as
// "0x0000000F (15)", and any nonzero Bool32 as true.
std::string fieldText(const FieldSpec& field, const unsigned char* bytes) {
    Json json = fieldJson(field, bytes);
    std::string text = json.kind() == Json::Kind::String ? json.asString() : json.dump();
    if (field.type == FieldType::Hex32) return hexText(json.asUnsigned(), 8) + " (" + text + ")";
    if (field.type == FieldType::Bool32) return text + (json.asUnsigned() ? " (true)" : " (false)");
    return text;
}

// Does not return, which is why assignField can dereference its optional right after calling it.
[[noreturn]] void badValue(const std::string& name, const std::string& text, const char* expected) {
    throw FieldError{"field " + name + ": \"" + text + "\" is not " + expected};
}

// The limits are applied while parsing, so the casts below cannot drop bits: 40000 for an I16
// field is refused because it exceeds 32767. Nothing is stored when the text is refused.
void assignField(const FieldSpec& field, unsigned char* bytes, const std::string& text) {
    const std::string name = field.name;
    switch (field.type) {
        case FieldType::Flag: {
            if (text == "true") return store<int32_t>(bytes, field.offset, 1);
            if (text == "false") return store<int32_t>(bytes, field.offset, 0);
            // Numbers other than 0 and 1 are stored as given, so the record can carry any 32-bit
            // flag value to the library.
            auto v = parseSigned(text, INT32_MIN, INT32_MAX);
            if (!v) badValue(name, text, "a flag (0, 1, true or false)");
            return store<int32_t>(bytes, field.offset, static_cast<int32_t>(*v));
        }
        case FieldType::Bool32: {
            if (text == "true") return store<uint32_t>(bytes, field.offset, 1);
            if (text == "false") return store<uint32_t>(bytes, field.offset, 0);
            auto v = parseUnsigned(text, UINT32_MAX);
            if (!v) badValue(name, text, "true, false or an unsigned 32-bit number");
            return store<uint32_t>(bytes, field.offset, static_cast<uint32_t>(*v));
        }
        case FieldType::I32: {
            auto v = parseSigned(text, INT32_MIN, INT32_MAX);
            if (!v) badValue(name, text, "a 32-bit integer");
            return store<int32_t>(bytes, field.offset, static_cast<int32_t>(*v));
        }
        case FieldType::I16: {
            auto v = parseSigned(text, INT16_MIN, INT16_MAX);
            if (!v) badValue(name, text, "a 16-bit integer");
            return store<int16_t>(bytes, field.offset, static_cast<int16_t>(*v));
        }
        case FieldType::I8: {
            auto v = parseSigned(text, INT8_MIN, INT8_MAX);
            if (!v) badValue(name, text, "an 8-bit integer");
            return store<int8_t>(bytes, field.offset, static_cast<int8_t>(*v));
        }
        case FieldType::Hex32:
        case FieldType::U32: {
            auto v = parseUnsigned(text, UINT32_MAX);
            if (!v) badValue(name, text, "an unsigned 32-bit number");
            return store<uint32_t>(bytes, field.offset, static_cast<uint32_t>(*v));
        }
        case FieldType::U16: {
            auto v = parseUnsigned(text, UINT16_MAX);
            if (!v) badValue(name, text, "an unsigned 16-bit number");
            return store<uint16_t>(bytes, field.offset, static_cast<uint16_t>(*v));
        }
        case FieldType::U8: {
            auto v = parseUnsigned(text, UINT8_MAX);
            if (!v) badValue(name, text, "an unsigned 8-bit number");
            return store<uint8_t>(bytes, field.offset, static_cast<uint8_t>(*v));
        }
        case FieldType::U64: {
            auto v = parseUnsigned(text, UINT64_MAX);
            if (!v) badValue(name, text, "an unsigned 64-bit number");
            return store<uint64_t>(bytes, field.offset, *v);
        }
        case FieldType::F32: {
            auto v = parseReal(text);
            if (!v) badValue(name, text, "a number");
            // Read as a double and then rounded to float, so extra digits are dropped without a
            // complaint.
            return store<float>(bytes, field.offset, static_cast<float>(*v));
        }
        case FieldType::F64: {
            auto v = parseReal(text);
            if (!v) badValue(name, text, "a number");
            return store<double>(bytes, field.offset, *v);
        }
    }
}

// A JSON member's value as the text that the command line would carry.
std::string jsonScalarText(const std::string& name, const Json& value) {
    // Turning members back into text sends JSON through the same checks as the command line, so 5
    // and "5" assign the same value. Null becomes the word that assign expects for reference and
    // owner; arrays and objects are refused.
    switch (value.kind()) {
        case Json::Kind::Null: return "null";
        case Json::Kind::Bool: return value.asBool() ? "true" : "false";
        case Json::Kind::Signed: return std::to_string(value.asSigned());
        case Json::Kind::Unsigned: return std::to_string(value.asUnsigned());
        case Json::Kind::Real:
        case Json::Kind::String: return value.asString();
        default: throw FieldError{"field " + name + ": a number, a string, true, false or null is expected"};
    }
}

bool hasTimeZone(ValueKind kind) {
    return kind == ValueKind::Date || kind == ValueKind::Time || kind == ValueKind::DateTime;
}

// A host text record: length, 12 bytes the library does not read, then the
// units and a zero, 16 bytes in.
const SDHostText* makeHostText(std::vector<uint64_t>& storage, const std::u16string& text) {
    // Counts the header, the units and the terminator, rounded up to whole 8-byte words: two
    // characters need 16 + 3 * 2 = 22 bytes, hence 3 words. The uint64_t storage also aligns the
    // record.
    size_t bytes = offsetof(SDHostText, text) + (text.size() + 1) * sizeof(SDChar);
    storage.assign((bytes + 7) / 8, 0);
    auto* record = reinterpret_cast<SDHostText*>(storage.data());
    // The length leaves out the terminator, which the zero fill has already put in place. The
    // returned pointer lasts only until the storage is changed or destroyed.
    record->length = static_cast<uint32_t>(text.size());
    auto* units = reinterpret_cast<unsigned char*>(storage.data()) + offsetof(SDHostText, text);
    std::memcpy(units, text.data(), text.size() * sizeof(SDChar));
    return record;
}

}  // namespace

Value::Value(ValueKind kind) : kind_(kind) {}

// Kinds without a table are settled first, then the tz shorthand, then the table rows. Giving a
// field again replaces its value. Malformed UTF-8 in a text is reported by toUtf16 and not as a
// FieldError.
void Value::assign(const std::string& name, const std::string& text) {
    if (kind_ == ValueKind::Text) {
        if (name != "text") throw FieldError{"a text value has one field, text"};
        text_ = toUtf16(text);
        return;
    }
    if (kind_ == ValueKind::Id || kind_ == ValueKind::IdRef) {
        if (name == "reference" || (kind_ == ValueKind::Id && name == "owner")) {
            // A pointer cannot be typed in, so null is the one value these two fields take. It
            // sets a mark that formatterArgument and fields() look at before the other fields.
            if (text != "null") throw FieldError{"field " + name + ": only null can be given"};
            (name == "owner" ? nullOwner_ : nullReference_) = true;
            return;
        }
        if (name == "text") {
            text_ = toUtf16(text);
            // Kept apart from text_ so that an empty text still counts as given when
            // formatterArgument chooses the reference kind.
            hasText_ = true;
            return;
        }
        if (name == "kind" || name == "number") {
            auto v = parseUnsigned(text, UINT32_MAX);
            if (!v) badValue(name, text, "an unsigned 32-bit number");
            if (name == "kind") {
                referenceKind_ = static_cast<uint32_t>(*v);
                // Remembers that the kind was chosen, since 0 is itself a usable kind and could
                // not stand for "not given".
                kindGiven_ = true;
            } else {
                number_ = static_cast<uint32_t>(*v);
            }
            return;
        }
        throw FieldError{"unknown field " + name + "; the fields are " + fieldNames()};
    }
    if (kind_ == ValueKind::Schema) {
        if (name == "u32") {
            auto v = parseUnsigned(text, UINT32_MAX);
            if (!v) badValue(name, text, "an unsigned 32-bit number");
            // Overwrites the first four bytes in the machine's byte order and leaves the rest. It
            // shares storage with the bytes field, so whichever is given later wins where they
            // overlap.
            store<uint32_t>(bytes_, 0, static_cast<uint32_t>(*v));
            return;
        }
        if (name == "bytes") {
            // Accepts fewer bytes than the buffer holds; those after the given ones keep their
            // contents. Odd lengths are refused because each byte takes two digits.
            if (text.size() % 2 != 0 || text.size() / 2 > sizeof bytes_)
                badValue(name, text, "pairs of hexadecimal digits");
            for (size_t i = 0; i < text.size(); i += 2) {
                // The prefix makes parseUnsigned read the pair as hexadecimal: "3F" is parsed as
                // "0x3F" and gives 63.
                auto v = parseUnsigned("0x" + text.substr(i, 2), 0xFF);
                if (!v) badValue(name, text, "pairs of hexadecimal digits");
                bytes_[i / 2] = static_cast<unsigned char>(*v);
            }
            return;
        }
        throw FieldError{"unknown field " + name + "; the fields are " + fieldNames()};
    }
    if (hasTimeZone(kind_) && name == "tz") {
        // Shorthand: empty (none), Z, or +HH:MM / -HH:MM.
        assign("tzPresent", text.empty() ? "0" : "1");
        // Assigning tzPresent just before has marked it as explicit, so this assignment does not
        // switch it back to 1 when the text is empty.
        assign("tzUtc", text == "Z" ? "1" : "0");
        if (text.empty() || text == "Z") return;
        if (text.size() < 4 || (text[0] != '+' && text[0] != '-') || text.find(':') == std::string::npos)
            badValue(name, text, "empty, Z, +HH:MM or -HH:MM");
        size_t colon = text.find(':');
        // The sign goes into its own flag and the hours are stored without it: "-05:30" gives
        // tzNegative 1, tzHours 5 and tzMinutes 30. The shortest form let through is like "+5:0".
        assign("tzNegative", text[0] == '-' ? "1" : "0");
        assign("tzHours", text.substr(1, colon - 1));
        assign("tzMinutes", text.substr(colon + 1));
        return;
    }
    auto table = fieldTable(kind_);
    for (const FieldSpec& field : table) {
        if (name != field.name) continue;
        assignField(field, bytes_, text);
        if (field.presence != nullptr) {
            // Giving a field marks it present, unless its flag was given too.
            for (const FieldSpec& flag : table) {
                // Makes the order of arguments irrelevant: with years=3 and yearsPresent=0 the
                // flag ends at 0 either way, because a flag given first is in explicitFlags_ and
                // one given later overwrites the implied 1.
                if (std::strcmp(flag.name, field.presence) == 0 && !explicitFlags_.contains(flag.name))
                    store<int32_t>(bytes_, flag.offset, 1);
            }
        } else if (field.type == FieldType::Flag) {
            // Only flags that imply no other flag are recorded, and these include every flag that
            // a presence entry names.
            explicitFlags_.insert(field.name);
        }
        return;
    }
    // An empty table means that the kind takes no value at all, which deserves a clearer message
    // than an unknown field name.
    if (table.empty()) throw FieldError{"this datatype has no value to give"};
    throw FieldError{"unknown field " + name + "; the fields are " + fieldNames()};
}

// Picks the field that an unnamed argument stands for: text for text and reference kinds, u32 for
// a schema, or the only row of a one-row table. Records with several fields have no such default
// and are refused.
void Value::assignMain(const std::string& text) {
    switch (kind_) {
        case ValueKind::Text:
        case ValueKind::Id:
        case ValueKind::IdRef: return assign("text", text);
        case ValueKind::Schema: return assign("u32", text);
        default: break;
    }
    auto table = fieldTable(kind_);
    if (table.size() == 1) return assign(table[0].name, text);
    if (table.empty()) throw FieldError{"this datatype has no value to give"};
    throw FieldError{"give the fields as NAME=VALUE (" + fieldNames() + ") or as one JSON object"};
}

// Keys and items run in parallel. Members are assigned in their order in the object, so those
// before a bad one have already taken effect when FieldError is thrown. A null member is skipped,
// except for the two fields where null is itself the value.
void Value::assignJson(const Json& object) {
    if (object.kind() != Json::Kind::Object) throw FieldError{"a JSON object of fields is expected"};
    for (size_t i = 0; i < object.keys().size(); ++i) {
        const std::string& name = object.keys()[i];
        const Json& member = object.items()[i];
        // A value as `parse --json` prints it reads back: text fields are strings.
        if (member.kind() == Json::Kind::Null && name != "reference" && name != "owner") continue;
        assign(name, jsonScalarText(name, member));
    }
}

// Uses the same names that assign accepts, so the object can be given back to assignJson. The tz
// shorthand is left out because the separate time zone fields already cover it.
Json Value::fields() const {
    Json out = Json::object();
    switch (kind_) {
        case ValueKind::Text: out.set("text", Json::string(toUtf8(text_))); return out;
        case ValueKind::Schema: {
            std::string hex;
            // hexText pads each byte to two digits and substr drops its "0x", giving 32 digits in
            // memory order.
            for (size_t i = 0; i < 16; ++i) hex += hexText(bytes_[i], 2).substr(2);
            out.set("u32", Json::number(uint64_t{load<uint32_t>(bytes_, 0)}));
            out.set("bytes", Json::string(hex));
            return out;
        }
        case ValueKind::Id:
        case ValueKind::IdRef:
            // A null owner hides everything else, and a null reference hides kind, number and
            // text, because the formatter is then given no record that holds them.
            if (nullOwner_) return out.set("owner", Json::null());
            if (nullReference_) return out.set("reference", Json::null());
            if (kindGiven_) out.set("kind", Json::number(uint64_t{referenceKind_}));
            out.set("number", Json::number(uint64_t{number_}));
            if (hasText_) out.set("text", Json::string(toUtf8(text_)));
            return out;
        default: break;
    }
    for (const FieldSpec& field : fieldTable(kind_)) out.set(field.name, fieldJson(field, bytes_));
    return out;
}

std::vector<std::string> Value::fieldLines() const {
    std::vector<std::string> lines;
    if (kind_ == ValueKind::Schema) {
        uint32_t u32 = load<uint32_t>(bytes_, 0);
        lines.push_back("u32: " + hexText(u32, 8) + " (" + std::to_string(u32) + ")");
        // Relies on fields() setting u32 first and bytes second; reordering them there would break
        // this index.
        lines.push_back("bytes: " + fields().items()[1].asString());
        return lines;
    }
    if (kind_ == ValueKind::Text || kind_ == ValueKind::Id || kind_ == ValueKind::IdRef) {
        Json json = fields();
        for (size_t i = 0; i < json.keys().size(); ++i) lines.push_back(json.keys()[i] + ": " + json.items()[i].dump());
        return lines;
    }
    for (const FieldSpec& field : fieldTable(kind_))
        lines.push_back(std::string(field.name) + ": " + fieldText(field, bytes_));
    return lines;
}

// Has to agree with the names that assign accepts, including the tz shorthand, which is in no
// table.
bool Value::hasField(const std::string& name) const {
    switch (kind_) {
        case ValueKind::Text: return name == "text";
        case ValueKind::Schema: return name == "u32" || name == "bytes";
        case ValueKind::Id:
        case ValueKind::IdRef:
            return name == "kind" || name == "number" || name == "text" || name == "reference" ||
                   (kind_ == ValueKind::Id && name == "owner");
        default: break;
    }
    if (hasTimeZone(kind_) && name == "tz") return true;
    for (const FieldSpec& field : fieldTable(kind_)) {
        if (name == field.name) return true;
    }
    return false;
}

// True where one bare value is not the whole story: the reference kinds and the tables with more
// than one row. An empty table gives false.
bool Value::takesNamedFields() const {
    switch (kind_) {
        case ValueKind::Text:
        case ValueKind::Schema: return false;
        case ValueKind::Id:
        case ValueKind::IdRef: return true;
        default: return fieldTable(kind_).size() > 1;
    }
}

// Feeds the error messages of assign and assignMain, so a field added to the text, schema or
// reference branches must be added here by hand; table fields appear by themselves.
std::string Value::fieldNames() const {
    switch (kind_) {
        case ValueKind::Text: return "text";
        case ValueKind::Schema: return "u32, bytes (hexadecimal, in memory order)";
        case ValueKind::IdRef: return "kind, number, text, reference (null)";
        case ValueKind::Id: return "kind, number, text, reference (null), owner (null)";
        default: break;
    }
    std::string names;
    for (const FieldSpec& field : fieldTable(kind_)) names += (names.empty() ? "" : ", ") + std::string(field.name);
    if (hasTimeZone(kind_)) names += ", tz (Z, +HH:MM, -HH:MM or empty)";
    return names.empty() ? "none" : names;
}

SDResult Value::parse(SDContext* context, SDId id, const std::u16string& text) {
    return parse(context, id, text.c_str(), text.size());
}

// Replaces the stored value with what the library reads from the text. The fields mean something
// only when the result is SD_OK, so check it before printing them.
SDResult Value::parse(SDContext* context, SDId id, const SDChar* text, size_t length) {
    void* target = bytes_;
    if (kind_ == ValueKind::Text) {
        // The text converter copies the text and its terminator, so it needs
        // exactly that much room.
        text_.resize(length + 1);
        target = text_.data();
    } else {
        // A schema's converter may leave bytes it does not use; show zeros
        // there, not what an earlier text left.
        std::memset(bytes_, 0, kind_ == ValueKind::Schema ? sizeof bytes_ : 64);
    }
    // The library gets no length, so the text must be zero-terminated; `length` serves only to
    // size the room for a text value.
    SDResult result = SDAttributeFromString(context, id, text, target);
    // Cuts the text at its first zero, dropping the terminator's slot: "abc" was given four units
    // and ends at size 3. The string's own terminator bounds the scan even if the converter wrote
    // none.
    if (kind_ == ValueKind::Text) text_.resize(std::char_traits<char16_t>::length(text_.c_str()));
    return result;
}

// Prints the table fields straight from bytes_, without building a Json object for each value. The
// styles give `"month":5,"day":7` or `month=5 day=7`; the braces around the JSON form are left to
// the caller. Text is quoted as JSON in both styles.
void Value::writeFields(Output& out, FieldStyle style) const {
    const bool json = style == FieldStyle::JsonMembers;
    // Writes the separator before a field rather than after it, so no trailing comma is left; the
    // caller says which field is first. Names go out unescaped, which suits the fixed names used
    // here.
    auto name = [&](const char* field, bool first) {
        if (!first) out.put(json ? ',' : ' ');
        if (json) {
            out.put('"');
            out.put(field);
            out.put("\":");
        } else {
            out.put(field);
            out.put('=');
        }
    };
    switch (kind_) {
        case ValueKind::Text:
            name("text", true);
            out.putJsonString(text_.data(), text_.size());
            return;
        case ValueKind::Schema: {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            name("u32", true);
            out.putUnsigned(load<uint32_t>(bytes_, 0));
            name("bytes", false);
            out.put('"');
            for (size_t i = 0; i < 16; ++i) {
                // High half first, then the low half: 0x3F is written as 3 and F, matching the
                // upper case of fields().
                out.put(kDigits[bytes_[i] >> 4]);
                out.put(kDigits[bytes_[i] & 15]);
            }
            out.put('"');
            return;
        }
        default: break;
    }
    auto table = fieldTable(kind_);
    if (table.empty()) {
        // The reference kinds are formatted only, never parsed in bulk.
        Json object = fields();
        for (size_t i = 0; i < object.keys().size(); ++i) {
            name(object.keys()[i].c_str(), i == 0);
            out.put(object.items()[i].dump());
        }
        return;
    }
    bool first = true;
    for (const FieldSpec& field : table) {
        name(field.name, first);
        first = false;
        switch (field.type) {
            case FieldType::Flag:
            case FieldType::I32: out.putSigned(load<int32_t>(bytes_, field.offset)); break;
            case FieldType::I16: out.putSigned(load<int16_t>(bytes_, field.offset)); break;
            case FieldType::I8: out.putSigned(load<int8_t>(bytes_, field.offset)); break;
            case FieldType::Bool32:
            case FieldType::Hex32:
            case FieldType::U32: out.putUnsigned(load<uint32_t>(bytes_, field.offset)); break;
            case FieldType::U16: out.putUnsigned(load<uint16_t>(bytes_, field.offset)); break;
            case FieldType::U8: out.putUnsigned(load<uint8_t>(bytes_, field.offset)); break;
            case FieldType::U64: out.putUnsigned(load<uint64_t>(bytes_, field.offset)); break;
            case FieldType::F32: out.putReal(load<float>(bytes_, field.offset), true); break;
            case FieldType::F64: out.putReal(load<double>(bytes_, field.offset), true); break;
        }
    }
}

// Returns the argument in the shape each kind needs: the address of a text pointer, an owner
// record, the address of a reference pointer, or bytes_ itself. Although const, it rebuilds
// records held in this object, so the pointer is good only until the next call or change to the
// Value, and two threads must not format the same Value at once.
const void* Value::formatterArgument() const {
    switch (kind_) {
        case ValueKind::Text: hostTextPointer_ = makeHostText(hostText_, text_); return &hostTextPointer_;
        case ValueKind::Id:
        case ValueKind::IdRef: {
            const SDHostText* text = hasText_ ? makeHostText(hostText_, text_) : nullptr;
            // Without a given kind, a text selects 2 and its absence selects 1, so "number" alone
            // or "text" alone is enough to describe a reference.
            uint32_t kind = kindGiven_ ? referenceKind_ : hasText_ ? 2 : 1;
            // Starts from an empty record so that nothing from an earlier call remains in the
            // payload.
            reference_ = SDReference{};
            reference_.kind = kind;
            if (kind == 0) {
                // Kind 0 goes through a separate target record that carries both number and text;
                // the other kinds use just one of them. The text pointer is null if no text was
                // given.
                target_ = SDReferenceTarget{nullptr, number_, text};
                reference_.payload.target = &target_;
            } else if (kind == 2 || kind == 4) {
                reference_.payload.text = text;
            } else {
                reference_.payload.number = number_;
            }
            // IdRef passes the address of this pointer, so a null reference is a valid argument
            // that points to null, whereas a null owner makes the argument itself null.
            referencePointer_ = nullReference_ ? nullptr : &reference_;
            if (kind_ == ValueKind::IdRef) return &referencePointer_;
            owner_ = SDIdOwner{};
            owner_.reference = referencePointer_;
            return nullOwner_ ? nullptr : &owner_;
        }
        default: return bytes_;
    }
}

SDResult Value::formatInto(SDContext* context, SDId id, SDChar* buffer, uint32_t capacity, SDStringRef& out) const {
    // The reference goes in describing the caller's buffer and comes back describing the result.
    // The text may lie elsewhere, so read it through out.text and not through the buffer.
    out = SDStringRef{capacity, buffer};
    return SDAttributeToString(context, id, formatterArgument(), &out);
}

// Formats into a temporary buffer and returns a UTF-8 copy, so the result does not depend on the
// buffer or on the library's storage afterwards.
Value::Formatted Value::format(SDContext* context, SDId id, uint32_t capacity) const {
    // A capacity of 0 still allocates one unit, so the library gets a real address while being
    // told that there is no room.
    std::vector<SDChar> buffer(capacity == 0 ? 1 : capacity, u'\0');
    SDStringRef out{};
    Formatted formatted;
    formatted.result = formatInto(context, id, buffer.data(), capacity, out);
    // Kept as the library reported it, whatever the outcome; the limit below affects only how much
    // text is copied.
    formatted.length = out.length;
    // hasText stays false after a failure and for kinds without a value, which lets callers tell
    // "no text" from an empty text.
    if (formatted.result == SD_OK && kind_ != ValueKind::None && kind_ != ValueKind::NotImplemented) {
        uint32_t length = out.length;
        // A converter that copies into the buffer never reports more than fits.
        if (out.text == buffer.data() && length > capacity) length = capacity;
        formatted.hasText = true;
        formatted.text = toUtf8(out.text, length);
    }
    return formatted;
}

}  // namespace sdtool
