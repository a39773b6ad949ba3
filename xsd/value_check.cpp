// The facet checks behind the schema's converters of codes 58 and 59: the
// built-in's own reading first (the library's parser where it has one, else
// the lexical check), then every restriction step's facets; a list item by
// item, a union by its members in order.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <cmath>
#include <string>

#include "lexical_forms.h"
#include "simple_types.h"
#include "tavsd/tavsd.h"

namespace tavsd::xsd {

namespace {

// Texts up to this many units are normalised on the stack; longer ones that
// need normalising take one heap copy.
constexpr size_t kScratchUnits = 1024;

// One match block per thread, made on the thread's first pattern check and
// reused by every later one (PCRE2 keeps its backtracking frames in it).
struct ThreadMatchData {
    // One offset pair is enough because callers want a yes or no and never read the match
    // positions.
    pcre2_match_data_16* data = pcre2_match_data_create_16(1, nullptr);
    ~ThreadMatchData() { pcre2_match_data_free_16(data); }
};

// Tests the whole text, not a part of it, because compilePattern anchors its patterns at both
// ends.
bool matches(pcre2_code_16* pattern, std::u16string_view text) {
    thread_local ThreadMatchData block;
    // Without a match block the value counts as not matching, so running out of memory rejects it
    // instead of skipping the facet.
    if (block.data == nullptr) return false;
    int rc =
        pcre2_match_16(pattern, reinterpret_cast<PCRE2_SPTR16>(text.data()), text.size(), 0, 0, block.data, nullptr);
    // Zero is a match too: PCRE2 returns it when the pattern captured more groups than the single
    // offset pair can hold. Negative results are no match or an error, and both reject.
    return rc >= 0;
}

// Turns UTF-16 into UTF-8 for messages and cuts long values. The size is tested before a character
// is added and characters are added whole, so the result can reach 83 bytes but is not cut inside
// a character.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < 80; ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            // The extra ++i steps over the second unit.
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(text[++i]) - 0xDC00);
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes, for example U+20AC: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The reason is built only when asked for: the check path allocates nothing.
template <class Reason>
bool reject(std::string* why, std::u16string_view text, Reason reason) {
    // reason runs right here or not at all, which is why the callers' lambdas can capture their
    // locals by reference.
    if (why != nullptr) *why = "'" + narrow(text) + "' " + reason();
    return false;
}

// Gives the number that range and enumeration facets compare. Instants go through instantValue,
// other kinds through the library's double parser, which needs a terminated string and hence the
// copy.
bool realValue(const BuiltinType& builtin, std::u16string_view text, double& value) {
    if (builtin.kind == ValueKind::Instant) return instantValue(builtin.code, text, value);
    char16_t buffer[kScratchUnits + 1];
    std::u16string heap;
    const char16_t* terminated = buffer;
    if (text.size() <= kScratchUnits) {
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
    } else {
        heap.assign(text);
        terminated = heap.c_str();
    }
    // NaN is refused because every ordered comparison with it is false: it would pass a minimum
    // and a maximum alike.
    return SDDoubleFromString(terminated, &value) == SD_OK && !std::isnan(value);
}

// Binary values are measured in octets, not in characters of their written form. For text, size()
// would not do, since it counts a surrogate pair as two.
int64_t lengthOf(const BuiltinType& builtin, std::u16string_view text) {
    if (builtin.kind == ValueKind::Binary)
        return static_cast<int64_t>(binaryOctets(builtin.kind, builtin.lexical, text));
    return static_cast<int64_t>(codePointCount(text));
}

// A limit of -1 means the facet is absent, so 0 is a real limit: maxLength 0 lets through nothing
// but an empty value. The caller chooses the unit, and checkList passes its number of items.
bool lengthFacets(const FacetStep& step, int64_t length, std::u16string_view text, std::string* why) {
    if (step.length >= 0 && length != step.length) {
        return reject(why, text, [&] { return std::string("does not have length " + std::to_string(step.length)); });
    }
    if (step.minLength >= 0 && length < step.minLength) {
        return reject(why, text,
                      [&] { return std::string("is shorter than minLength " + std::to_string(step.minLength)); });
    }
    if (step.maxLength >= 0 && length > step.maxLength) {
        return reject(why, text,
                      [&] { return std::string("is longer than maxLength " + std::to_string(step.maxLength)); });
    }
    return true;
}

bool patternFacet(const FacetStep& step, std::u16string_view text, std::string* why) {
    if (step.pattern != nullptr && !matches(step.pattern, text)) {
        return reject(why, text, [&] { return std::string("does not match the pattern " + step.patternText); });
    }
    return true;
}

// Compares unit by unit with forms normalised at load time, so text must be normalised already or
// a stray space would make it fail.
bool textEnumeration(const FacetStep& step, std::u16string_view text, std::string* why) {
    if (!step.hasEnumeration) return true;
    for (const std::u16string& allowed : step.enumeration) {
        if (allowed == text) return true;
    }
    return reject(why, text, [&] {
        return std::string("is not one of the " + std::to_string(step.enumeration.size()) + " enumerated values");
    });
}

// The facets of one step on an atomic value already read.
bool atomicStep(const SimpleType& type, const FacetStep& step, std::u16string_view text, std::string* why) {
    // Needs a type with a built-in root, which lists and unions lack; checkAny sends only atomic
    // types this way.
    const BuiltinType& builtin = *type.builtin;
    switch (builtin.kind) {
        case ValueKind::Decimal: {
            DecimalValue value;
            if (!readDecimal(text, value))
                return reject(why, text, [&] { return std::string("is not a decimal number"); });
            // Decimals are matched by value through compareDecimal, not by spelling, so 5.0 can
            // match an enumerated 5. An enumerated text that does not read as a decimal is passed
            // over.
            if (step.hasEnumeration) {
                bool found = false;
                for (const std::u16string& allowed : step.enumeration) {
                    DecimalValue candidate;
                    if (readDecimal(allowed, candidate) && compareDecimal(value, candidate) == 0) {
                        found = true;
                        break;
                    }
                }
                if (!found)
                    return reject(why, text, [&] { return std::string("is not one of the enumerated values"); });
            }
            if (step.minimum.present) {
                DecimalValue bound;
                readDecimal(step.minimum.text, bound);
                int c = compareDecimal(value, bound);
                // Equality fails only for an exclusive bound: with minExclusive 0 the value 0
                // gives c == 0 and is rejected, while minInclusive 0 accepts it.
                if (c < 0 || (c == 0 && !step.minimum.inclusive)) {
                    return reject(why, text, [&] {
                        return std::string(std::string("is below ") +
                                           (step.minimum.inclusive ? "minInclusive " : "minExclusive ") +
                                           narrow(step.minimum.text));
                    });
                }
            }
            if (step.maximum.present) {
                DecimalValue bound;
                readDecimal(step.maximum.text, bound);
                int c = compareDecimal(value, bound);
                if (c > 0 || (c == 0 && !step.maximum.inclusive)) {
                    return reject(why, text, [&] {
                        return std::string(std::string("is above ") +
                                           (step.maximum.inclusive ? "maxInclusive " : "maxExclusive ") +
                                           narrow(step.maximum.text));
                    });
                }
            }
            if (step.totalDigits >= 0 && static_cast<int64_t>(totalDigits(value)) > step.totalDigits) {
                return reject(why, text, [&] {
                    return std::string("has more than " + std::to_string(step.totalDigits) + " digits");
                });
            }
            if (step.fractionDigits >= 0 && static_cast<int64_t>(fractionDigits(value)) > step.fractionDigits) {
                return reject(why, text, [&] {
                    return std::string("has more than " + std::to_string(step.fractionDigits) + " fraction digits");
                });
            }
            break;
        }
        case ValueKind::Real:
        case ValueKind::Instant: {
            // The text is turned into a number only if a facet of this step compares numbers. A
            // step with just a pattern goes straight to the pattern check.
            if (step.hasEnumeration || step.minimum.present || step.maximum.present) {
                double value = 0;
                if (!realValue(builtin, text, value))
                    return reject(why, text, [&] { return std::string("cannot be compared"); });
                if (step.hasEnumeration) {
                    bool found = false;
                    // The comparison is of doubles worked out at load time, so spelling does not
                    // matter: the times 12:00:00Z and 14:00:00+02:00 both become 43200 and count
                    // as equal.
                    for (double allowed : step.enumerationReals) found = found || allowed == value;
                    if (!found)
                        return reject(why, text, [&] { return std::string("is not one of the enumerated values"); });
                }
                if (step.minimum.present &&
                    (value < step.minimum.real || (value == step.minimum.real && !step.minimum.inclusive))) {
                    return reject(why, text, [&] {
                        return std::string("is below " +
                                           std::string(step.minimum.inclusive ? "minInclusive " : "minExclusive ") +
                                           narrow(step.minimum.text));
                    });
                }
                if (step.maximum.present &&
                    (value > step.maximum.real || (value == step.maximum.real && !step.maximum.inclusive))) {
                    return reject(why, text, [&] {
                        return std::string("is above " +
                                           std::string(step.maximum.inclusive ? "maxInclusive " : "maxExclusive ") +
                                           narrow(step.maximum.text));
                    });
                }
            }
            break;
        }
        // Both kinds compare enumerations as text. Length comes first, so a value that breaks both
        // facets is reported for its length.
        case ValueKind::Text:
        case ValueKind::Binary:
            if (!lengthFacets(step, lengthOf(builtin, text), text, why)) return false;
            if (!textEnumeration(step, text, why)) return false;
            break;
        case ValueKind::Other:
            if (!textEnumeration(step, text, why)) return false;
            break;
    }
    // Patterns apply to every kind and look at the written form, not the value: 5.0 may equal an
    // enumerated 5 and still fail a pattern that allows digits alone.
    return patternFacet(step, text, why);
}

// A text with its white space normalised: in a buffer on the stack, or past
// kScratchUnits (the one allocation of the conversion path) on the heap.
class NormalisedText {
public:
    NormalisedText(WhiteSpace rule, std::u16string_view text) {
        bool overflow = false;
        // Tries the stack buffer first. On overflow the whole text is normalised again into the
        // heap buffer, so nothing is kept from the first attempt.
        view_ = normaliseWhiteSpace(rule, text, scratch_, kScratchUnits, &overflow);
        if (overflow) {
            heap_.resize(text.size() + 1);
            view_ = normaliseWhiteSpace(rule, text, heap_.data(), heap_.size(), &overflow);
        }
    }
    // A copy's view_ would still point into the scratch_ of the object it was copied from, so
    // copying is ruled out. For the same reason a view must not be used after its NormalisedText
    // is gone.
    NormalisedText(const NormalisedText&) = delete;
    NormalisedText& operator=(const NormalisedText&) = delete;
    std::u16string_view view() const { return view_; }

private:
    char16_t scratch_[kScratchUnits + 1];
    std::u16string heap_;
    std::u16string_view view_;
};

// Checks the built-in's own reading first, then the facets. The library parser gets the text as it
// came, while the lexical check and the facets get the normalised form.
bool checkAtomic(const SimpleType& type, std::u16string_view text, bool terminated, std::string* why) {
    const BuiltinType& builtin = *type.builtin;
    const NormalisedText normalisedText(type.whiteSpace, text);
    std::u16string_view normalised = normalisedText.view();
    if (builtin.lexical == Lexical::Library) {
        // The library's own reading of the built-in decides, on the text as
        // the library would see it for an attribute of the built-in itself.
        const char16_t* input = text.data();
        char16_t copy[kScratchUnits + 1];
        std::u16string copyHeap;
        // An item cut from a list is followed by the rest of the list, not by a zero. Without this
        // copy the parser would read "1 2" when asked about the item "1".
        if (!terminated) {
            if (text.size() <= kScratchUnits) {
                text.copy(copy, text.size());
                copy[text.size()] = 0;
                input = copy;
            } else {
                copyHeap.assign(text);
                input = copyHeap.c_str();
            }
        }
        // Room for the parsed value, which is thrown away: only the parser's result code counts.
        // It must be large enough and aligned for every type that libraryParser can return a
        // parser for.
        alignas(8) unsigned char value[64];
        TextToValue parse = libraryParser(builtin.code);
        if (parse != nullptr && parse(input, value) != SD_OK) {
            return reject(why, text, [&] { return std::string("is not a valid " + std::string(builtin.name)); });
        }
    } else if (!lexicallyValid(builtin.lexical, builtin.sign, normalised)) {
        return reject(why, text, [&] { return std::string("is not a valid " + std::string(builtin.name)); });
    }
    // Walks from the type itself up to its root, since a restriction adds to the facets it
    // inherits. With maxInclusive 10 here and minInclusive 5 on the base, 3 passes the first level
    // and fails at the second.
    for (const SimpleType* level = &type; level != nullptr; level = level->base) {
        for (const FacetStep& step : level->steps) {
            if (!atomicStep(type, step, normalised, why)) return false;
        }
    }
    return true;
}

// Declared ahead because lists and unions call back into it for their items and members.
bool checkAny(const SimpleType& type, std::u16string_view text, bool terminated, std::string* why, uint32_t depth);

bool checkList(const SimpleType& type, std::u16string_view text, std::string* why, uint32_t depth) {
    // Collapsing leaves single spaces between items and none at the ends, so the loop below can
    // split at each space without meeting empty items.
    const NormalisedText normalisedText(WhiteSpace::Collapse, text);
    std::u16string_view normalised = normalisedText.view();
    int64_t items = 0;
    // For "10 20" the first item is 0 to 2, start moves to 3, the second runs to the end at 5, and
    // start = 6 stops the loop. An empty list never enters it and goes on to the facets with 0
    // items.
    for (size_t start = 0; start < normalised.size();) {
        size_t end = normalised.find(u' ', start);
        if (end == std::u16string_view::npos) end = normalised.size();
        // Passing why on makes the message name the failing item rather than the whole list. The
        // item is a slice, hence terminated is false.
        if (!checkAny(*type.item, normalised.substr(start, end - start), false, why, depth + 1)) return false;
        ++items;
        start = end + 1;
    }
    for (const SimpleType* level = &type; level != nullptr; level = level->base) {
        for (const FacetStep& step : level->steps) {
            // The length facets of a list count items, not characters: "10 20" has length 2.
            if (!lengthFacets(step, items, normalised, why)) return false;
            if (!textEnumeration(step, normalised, why)) return false;
            if (!patternFacet(step, normalised, why)) return false;
        }
    }
    return true;
}

// The first member that accepts the text settles it. Members see the text as it came, because each
// has its own white space rule.
bool checkUnion(const SimpleType& type, std::u16string_view text, bool terminated, std::string* why, uint32_t depth) {
    bool passed = false;
    for (const SimpleType* member : type.members) {
        // Members get no why: a refusal by one is no failure while another may accept, and the
        // single message below speaks for them all.
        if (checkAny(*member, text, terminated, nullptr, depth + 1)) {
            passed = true;
            break;
        }
    }
    if (!passed) return reject(why, text, [&] { return std::string("is none of the union's member types"); });
    // Saves normalising the text when no level of the chain has a facet to check.
    if (!type.hasFacets()) return true;
    const NormalisedText normalisedText(WhiteSpace::Collapse, text);
    std::u16string_view normalised = normalisedText.view();
    // Only enumeration and pattern are looked at here, the two value facets that XML Schema allows
    // on a union.
    for (const SimpleType* level = &type; level != nullptr; level = level->base) {
        for (const FacetStep& step : level->steps) {
            if (!textEnumeration(step, normalised, why)) return false;
            if (!patternFacet(step, normalised, why)) return false;
        }
    }
    return true;
}

// The common entry for values, list items and union members. depth starts at 0 in checkValue and
// grows by one per nesting, so level 32 is still checked and level 33 is refused.
bool checkAny(const SimpleType& type, std::u16string_view text, bool terminated, std::string* why, uint32_t depth) {
    if (!type.unusable.empty())
        return reject(why, text, [&] { return std::string("cannot be checked: " + type.unusable); });
    // The reader refuses derivation cycles; this bounds a union of unions.
    if (depth > 32) return reject(why, text, [&] { return std::string("nests lists and unions too deeply"); });
    switch (type.variety) {
        case Variety::Atomic: return checkAtomic(type, text, terminated, why);
        case Variety::List: return checkList(type, text, why, depth);
        case Variety::Union: return checkUnion(type, text, terminated, why, depth);
    }
    // Reached only if variety holds none of the three enumerators; the value is then refused.
    return false;
}

// Days from 1970-01-01 in the Gregorian calendar, negative before it. Years are counted from
// March, so that a leap day falls at the end of a year and does not shift the months after it.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    // Rounds down for negative years too: plain division would put year -1 in era 0, whereas (-1 -
    // 399) / 400 gives -1 and leaves yearOfEra at 399.
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    // March is month 0 and February month 11. The fraction yields the days before a month: April
    // gives (153 + 2) / 5 = 31, May (306 + 2) / 5 = 61.
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives
    // era 4 and dayOfEra 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468;
}

// The offset to subtract from a local time to reach UTC: +02:00 gives 7200, -05:30 gives -19800. A
// value without a zone counts as UTC, which lets it be compared with those that have one.
double zoneSeconds(const SDTimeZone& zone) {
    if (!zone.present || zone.utc) return 0;
    double offset = zone.hours * 3600.0 + zone.minutes * 60.0;
    return zone.negative ? -offset : offset;
}

}  // namespace

// SimpleType keeps its steps in a vector, which needs this constructor to relocate them, since
// copying is deleted.
FacetStep::FacetStep(FacetStep&& other) noexcept
    : enumeration(std::move(other.enumeration)),
      enumerationReals(std::move(other.enumerationReals)),
      hasEnumeration(other.hasEnumeration),
      length(other.length),
      minLength(other.minLength),
      maxLength(other.maxLength),
      minimum(std::move(other.minimum)),
      maximum(std::move(other.maximum)),
      totalDigits(other.totalDigits),
      fractionDigits(other.fractionDigits),
      pattern(other.pattern),
      patternText(std::move(other.patternText)) {
    // Ownership of the compiled pattern moves along. Left in place, the pointer would be freed by
    // both destructors.
    other.pattern = nullptr;
}

FacetStep::~FacetStep() {
    if (pattern != nullptr) pcre2_code_free_16(pattern);
}

// The text must be followed by a zero unit, because terminated is passed as true and a library
// parser may then read straight from text.data().
bool checkValue(const SimpleType& type, std::u16string_view text, std::string* why) {
    return checkAny(type, text, true, why, 0);
}

// Both anchors are set because an XML Schema pattern has to match the whole value. The caller owns
// the result; stored in a FacetStep, it is freed by that step's destructor.
pcre2_code_16* compilePattern(const std::string& pattern, std::string& message) {
    // Each char becomes one unit with no UTF-8 decoding, so characters beyond ASCII have to arrive
    // as escapes.
    std::u16string wide(pattern.begin(), pattern.end());
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16* code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(wide.data()), wide.size(),
                                           PCRE2_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_NO_AUTO_CAPTURE,
                                           &error, &offset, nullptr);
    if (code == nullptr) {
        PCRE2_UCHAR16 buffer[256];
        int length = pcre2_get_error_message_16(error, buffer, 256);
        message.clear();
        // A negative length, PCRE2's sign that it could not give the full text, skips the loop and
        // leaves the message empty; the null result still reports the failure.
        for (int i = 0; i < length; ++i) message += char(buffer[i] < 0x80 ? buffer[i] : '?');
        return nullptr;
    }
    // The result can be ignored: where JIT is not available, pcre2_match_16 runs the same pattern
    // in its interpreter.
    pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE);
    return code;
}

// Results compare meaningfully only within one code: dates count from 1970, times from midnight.
// Codes other than the three below return false.
bool instantValue(uint32_t code, std::u16string_view text, double& seconds) {
    char16_t buffer[kScratchUnits + 1];
    // Longer texts are refused outright, so this path needs no heap copy.
    if (text.size() > kScratchUnits) return false;
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    switch (code) {
        case 15: {
            SDDateTime value{};
            if (SDDateTimeFromString(buffer, &value) != SD_OK) return false;
            int64_t year = value.negative ? -int64_t(value.date.year) : value.date.year;
            // Local time minus the zone offset gives UTC: 1970-01-02T01:00:00+01:00 becomes 86400
            // + 3600 - 3600 = 86400.
            seconds = double(daysFromCivil(year, value.date.month, value.date.day)) * 86400.0 +
                      value.time.hours * 3600.0 + value.time.minutes * 60.0 + value.time.seconds -
                      zoneSeconds(value.timeZone);
            return true;
        }
        case 17: {
            SDDate value{};
            if (SDDateFromString(buffer, &value) != SD_OK) return false;
            int64_t year = value.negative ? -int64_t(value.date.year) : value.date.year;
            // A date stands for the midnight that begins it in its own zone: 2000-03-01 in UTC is
            // day 11017, or 951868800 seconds.
            seconds =
                double(daysFromCivil(year, value.date.month, value.date.day)) * 86400.0 - zoneSeconds(value.timeZone);
            return true;
        }
        case 16: {
            SDTime value{};
            if (SDTimeFromString(buffer, &value) != SD_OK) return false;
            // The result is not wrapped into one day: 01:00:00+02:00 gives 3600 - 7200 = -3600 and
            // so sorts before 00:00:00Z.
            seconds = value.time.hours * 3600.0 + value.time.minutes * 60.0 + value.time.seconds -
                      zoneSeconds(value.timeZone);
            return true;
        }
        default: return false;
    }
}

uint32_t SimpleType::datatypeCode() const {
    if (variety != Variety::Atomic) return kCodeChecked;
    // A plain atomic type keeps its built-in's own code. The unusable test is needed because a
    // type whose facet could not be taken may have no steps, and would otherwise look like the
    // plain built-in.
    if (!hasFacets() && unusable.empty()) return builtin->code;
    return builtin->libraryParses ? kCodeRestricted : kCodeChecked;
}

// Lists and unions are answered first because their builtin is null.
std::string SimpleType::builtinName() const {
    if (variety == Variety::List) return "list";
    if (variety == Variety::Union) return "union";
    return "xs:" + std::string(builtin->name);
}

std::vector<std::string> SimpleType::describeFacets() const {
    std::vector<std::string> out;
    if (variety == Variety::List && item != nullptr) out.push_back("list of " + item->name);
    if (variety == Variety::Union) {
        std::string text = "union of ";
        for (size_t i = 0; i < members.size(); ++i) text += (i ? ", " : "") + members[i]->name;
        out.push_back(text);
    }
    // Lists this type's facets before the inherited ones, so a facet restricted twice shows up
    // twice, the nearer level first.
    for (const SimpleType* level = this; level != nullptr; level = level->base) {
        for (const FacetStep& step : level->steps) {
            // Gives the number of values, not the values, which keeps the text short for large
            // enumerations.
            if (step.hasEnumeration)
                out.push_back("enumeration of " + std::to_string(step.enumeration.size()) + " values");
            if (step.length >= 0) out.push_back("length " + std::to_string(step.length));
            if (step.minLength >= 0) out.push_back("minLength " + std::to_string(step.minLength));
            if (step.maxLength >= 0) out.push_back("maxLength " + std::to_string(step.maxLength));
            if (step.minimum.present)
                out.push_back((step.minimum.inclusive ? "minInclusive " : "minExclusive ") + narrow(step.minimum.text));
            if (step.maximum.present)
                out.push_back((step.maximum.inclusive ? "maxInclusive " : "maxExclusive ") + narrow(step.maximum.text));
            if (step.totalDigits >= 0) out.push_back("totalDigits " + std::to_string(step.totalDigits));
            if (step.fractionDigits >= 0) out.push_back("fractionDigits " + std::to_string(step.fractionDigits));
            if (!step.patternText.empty()) out.push_back("pattern " + step.patternText);
        }
    }
    if (!unusable.empty()) out.push_back("unusable: " + unusable);
    return out;
}

}  // namespace tavsd::xsd
