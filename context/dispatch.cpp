// Attribute value conversion chosen by the datatype code of an SDId: the
// table of built-in converters by code, then the one conversion that both
// directions run.
#include "context/dispatch.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "context/context.h"
#include "datatypes/converters.h"
#include "datatypes/datatype_table.h"
#include "datatypes/value_kinds.h"
#include "registry/callback_marks.h"
#include "tavsd/tavsd.h"

namespace tavsd::internal {
namespace {

// Covers codes 0 to 61. Initializers are positional, so a row added or dropped in the middle
// shifts the converters of every later code. A surplus row fails to compile, while a missing one
// leaves the tail as null pairs without a diagnostic.
constexpr size_t kConverterTableSize = 62;

// One row of the table, with both directions of a code side by side. convertAttribute receives a
// pointer to one of these two members, so a single body serves both directions. The member order
// matters, because the rows are brace-initialized by position.
struct ConverterPair {
    FromStringConverter fromString;
    ToStringConverter toString;
};

// Indexed by datatype code; a code without a row of the datatype table keeps
// the empty pair. A code given twice fails the build.
constexpr std::array<ConverterPair, kConverterTableSize> buildConvertersByCode() {
    std::array<ConverterPair, kConverterTableSize> table{};
    auto fill = [&table](uint32_t code, ConverterPair pair) {
        if (table[code].fromString != nullptr) throw "a datatype code has two rows";
        table[code] = pair;
    };
#define TAVSD_CONVERTER_ROW(code, name, Kind, ...) fill(code, {kinds::Kind::parse, kinds::Kind::format});
    TAVSD_DATATYPE_CODES(TAVSD_CONVERTER_ROW, TAVSD_CONVERTER_ROW, TAVSD_CONVERTER_ROW)
#undef TAVSD_CONVERTER_ROW
    return table;
}

constexpr std::array<ConverterPair, kConverterTableSize> kConvertersByCode = buildConvertersByCode();

// The first code past the table; it and every higher code convert nothing.
constexpr uint32_t kFirstCodeWithoutConverter = 61;
constexpr uint32_t kSchemaCode58 = SD_TYPE_SCHEMA58;
constexpr uint32_t kSchemaCode59 = SD_TYPE_SCHEMA59;
static_assert(kConvertersByCode[kSchemaCode58].fromString == nullptr &&
              kConvertersByCode[kSchemaCode59].fromString == nullptr);

// Codes 58 and 59 go to the schema's own callback of that code (the id's
// namespace index masked out), the others to the built-in converter of the
// code. `arguments` are the direction's own: (text, value) or (value, out).
template <class SchemaConverter, class BuiltinConverter, class... Arguments>
SDResult convertAttribute(const SDContext* context, SDId id, SchemaConverter SDSchemaInfo::*schema58,
                          SchemaConverter SDSchemaInfo::*schema59, BuiltinConverter ConverterPair::*builtin,
                          Arguments... arguments) {
    const uint32_t code = SD_ID_DATATYPE(id);
    if (code == kSchemaCode58 || code == kSchemaCode59) {
        const SchemaRecord* record = contextRecord(context, SD_ID_NAMESPACE(id));
        if (record == nullptr) return SDERR_NOTFOUND;
        const SchemaConverter convert = record->info.*(code == kSchemaCode58 ? schema58 : schema59);
        if (convert == nullptr) return SDERR_NOTFOUND;
        return callSchema(record, [&] { return convert(SD_ID_MASKED(id), arguments...); });
    }
    if (code >= kFirstCodeWithoutConverter) return SD_OK;
    const BuiltinConverter convert = kConvertersByCode[code].*builtin;
    return convert == nullptr ? SD_OK : convert(arguments...);
}

}  // namespace

SDResult convertFromString(const SDContext* context, SDId id, const SDChar* text, void* value) {
    return convertAttribute(context, id, &SDSchemaInfo::attributeFromString58, &SDSchemaInfo::attributeFromString59,
                            &ConverterPair::fromString, text, value);
}

SDResult convertToString(const SDContext* context, SDId id, const void* value, SDStringRef* out) {
    return convertAttribute(context, id, &SDSchemaInfo::attributeToString58, &SDSchemaInfo::attributeToString59,
                            &ConverterPair::toString, value, out);
}

}  // namespace tavsd::internal
