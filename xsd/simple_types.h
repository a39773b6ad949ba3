// The simple types of a loaded set as the schema's converters check them: a
// built-in at the root, the facets of every restriction step on the way, and
// the members of lists and unions.
#ifndef TAVSD_XSD_SIMPLE_TYPES_H
#define TAVSD_XSD_SIMPLE_TYPES_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "builtin_types.h"

typedef struct pcre2_real_code_16 pcre2_code_16;

namespace tavsd::xsd {

enum class Variety : uint8_t { Atomic, List, Union };

// A range bound, read once at load time in the kind's terms.
struct Bound {
    bool present = false;
    bool inclusive = true;
    std::u16string text;  // the normalised lexical form (decimals are compared as text parts)
    double real = 0;      // Real and Instant kinds
};

// The facets of one restriction step. Every step of a chain must hold; the
// patterns of one step are alternatives of each other.
struct FacetStep {
    std::vector<std::u16string> enumeration;  // normalised lexical forms
    std::vector<double> enumerationReals;     // Real and Instant kinds: the values
    bool hasEnumeration = false;
    int64_t length = -1;
    int64_t minLength = -1;
    int64_t maxLength = -1;
    Bound minimum;
    Bound maximum;
    int64_t totalDigits = -1;
    int64_t fractionDigits = -1;
    pcre2_code_16* pattern = nullptr;  // the step's patterns joined as alternatives
    std::string patternText;           // the XML Schema text, for messages

    FacetStep() = default;
    FacetStep(const FacetStep&) = delete;
    FacetStep& operator=(const FacetStep&) = delete;
    FacetStep(FacetStep&& other) noexcept;
    FacetStep& operator=(FacetStep&&) = delete;
    ~FacetStep();
};

struct SimpleType {
    std::string name;  // for messages: "xs:int", "{urn:x}Price", "anonymous type at FILE:LINE"
    Variety variety = Variety::Atomic;
    const BuiltinType* builtin = nullptr;  // the atomic root; for lists and unions, null
    WhiteSpace whiteSpace = WhiteSpace::Preserve;
    const SimpleType* base = nullptr;        // the type this one restricts, whose facets hold too
    std::vector<FacetStep> steps;            // this type's own facets (zero or one step)
    const SimpleType* item = nullptr;        // list
    std::vector<const SimpleType*> members;  // union
    // A facet that could not be taken (a pattern that does not translate or
    // compile, too many enumeration values): every value then fails, with
    // this reason, rather than pass a check it should not.
    std::string unusable;

    // Facets here or on a type it restricts.
    bool hasFacets() const { return !steps.empty() || (base != nullptr && base->hasFacets()); }
    // The datatype code its attributes' ids carry.
    uint32_t datatypeCode() const;
    // The built-in at the bottom of an atomic type, "list", or "union".
    std::string builtinName() const;
    std::vector<std::string> describeFacets() const;
};

// The check that the schema's converters of codes 58 and 59 run on an
// attribute value. On failure *why (when given) receives the reason; the
// check path itself allocates nothing when why is null.
bool checkValue(const SimpleType& type, std::u16string_view text, std::string* why);

// Compiles pattern (PCRE2 syntax from translateXsdRegex); null with message
// on failure.
pcre2_code_16* compilePattern(const std::string& pattern, std::string& message);

// A comparable number for an instant (dateTime, date, time), read with the
// library's parsers; false when the text is not one.
bool instantValue(uint32_t code, std::u16string_view text, double& seconds);

}  // namespace tavsd::xsd

#endif  // TAVSD_XSD_SIMPLE_TYPES_H
