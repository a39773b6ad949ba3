// A value of one datatype as sdtool holds it between the library's parser
// and formatter: its storage, its fields by name (for output, and for
// `format` to fill), and the calls through the library's dispatch.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "datatypes.h"
#include "json.h"
#include "output.h"
#include "tavsd/sdtypes.h"

namespace sdtool {

// Thrown for a field name or value that the user gave wrongly (exit 2).
struct FieldError {
    std::string message;
};

class Value {
public:
    explicit Value(ValueKind kind);

    ValueKind kind() const { return kind_; }

    // Fills the value from NAME=VALUE texts, or from a single VALUE for kinds
    // that have one main field; throws FieldError.
    void assign(const std::string& name, const std::string& text);
    void assignMain(const std::string& text);
    void assignJson(const Json& object);

    // The fields as JSON (numbers, flags as 0/1, text as strings).
    Json fields() const;
    // The same as "name: value" lines for people.
    std::vector<std::string> fieldLines() const;
    bool hasField(const std::string& name) const;
    // False for the kinds whose one field may be given alone (scalars, text).
    bool takesNamedFields() const;
    // The names `format` accepts, for messages and --help.
    std::string fieldNames() const;

    SDResult parse(SDContext* context, SDId id, const std::u16string& text);
    // The same for a zero-terminated text of `length` units; reuses the
    // value's storage, so a value kept across lines allocates nothing once it
    // has held its longest text.
    SDResult parse(SDContext* context, SDId id, const SDChar* text, size_t length);

    // The formatter's text into the caller's buffer: `out` as the formatter
    // left it (its text may point at the value's own storage).
    SDResult formatInto(SDContext* context, SDId id, SDChar* buffer, uint32_t capacity, SDStringRef& out) const;

    // The fields as `fields()` gives them, written straight out: as
    // name=value pairs parted by spaces (text members quoted as JSON), or as
    // the members of a JSON object without its braces.
    enum class FieldStyle { Pairs, JsonMembers };
    void writeFields(Output& out, FieldStyle style) const;

    struct Formatted {
        SDResult result = SD_OK;
        uint32_t length = 0;  // the text's length, or what the formatter reported
        bool hasText = false;
        std::string text;
    };
    Formatted format(SDContext* context, SDId id, uint32_t capacity) const;

private:
    const void* formatterArgument() const;

    ValueKind kind_;
    alignas(16) unsigned char bytes_[1024] = {};  // scalar and record kinds, and schema values
    std::u16string text_;                         // Text kind (parse output, format input)
    std::set<std::string> explicitFlags_;         // presence flags given by name
    // Id and IdRef: the host records that the formatters read.
    bool hasText_ = false;
    bool nullReference_ = false;
    bool nullOwner_ = false;
    bool kindGiven_ = false;
    uint32_t referenceKind_ = 0;
    uint32_t number_ = 0;
    mutable std::vector<uint64_t> hostText_;
    mutable SDReferenceTarget target_{};
    mutable SDReference reference_{};
    mutable const SDReference* referencePointer_ = nullptr;
    mutable SDIdOwner owner_{};
    mutable const SDHostText* hostTextPointer_ = nullptr;
};

}  // namespace sdtool
