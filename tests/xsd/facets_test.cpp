// Values through the schema's own converters (codes 58 and 59): each row an
// attribute of the facets fixture, a text, and whether it passes.
#include <gtest/gtest.h>

#include <cstring>

#include "schema_files.h"

namespace {

using tavsd::xsd::SchemaSet;

// Loads and serves the facets fixture before each test, then checks what its converters accept,
// write and report. A text goes from attribute name to id, from the datatype code inside the id to
// the converter of that code, and the result is compared with the expected one. The converters are
// handed only an id, a text and a buffer, so the set is served before the first call and stays so
// until TearDown.
class Facets : public ::testing::Test {
protected:
    void SetUp() override {
        set = SchemaSet::load({XSD_FIXTURES "/facets.xsd"});
        tavsd::xsd::serveSchemaSet(set);
        // The fixture must load without a single message. A failure here makes gtest skip the test
        // body but still run TearDown, so the set served above is withdrawn either way.
        ASSERT_EQ(xsdtest::allDiagnostics(*set), "");
    }
    void TearDown() override { tavsd::xsd::serveSchemaSet(nullptr); }

    SDId id(const std::u16string& attribute) {
        xsdtest::Lookup lookup(*set, "urn:tavsd:test:facets");
        SDId result = 0;
        EXPECT_EQ(lookup.attribute(u"item", attribute, &result), SD_OK);
        return result;
    }
    // Returns only the converter's result; the value written is thrown away. The buffer is larger
    // and more strictly aligned than these texts need, because the value's type depends on the
    // attribute.
    SDResult convert(const std::u16string& attribute, const std::u16string& text) {
        xsdtest::Lookup lookup(*set, "urn:tavsd:test:facets");
        SDId attributeId = id(attribute);
        alignas(8) unsigned char value[512];
        switch (SD_ID_DATATYPE(attributeId)) {
            case 58: return lookup.info.attributeFromString58(attributeId, text.c_str(), value);
            case 59: return lookup.info.attributeFromString59(attributeId, text.c_str(), value);
            // A code other than 58 or 59 has no schema converter to test. ADD_FAILURE already
            // fails the test, so -1 only gives the function something to return.
            default: ADD_FAILURE() << "code " << SD_ID_DATATYPE(attributeId); return -1;
        }
    }

    std::shared_ptr<const SchemaSet> set;
};

TEST_F(Facets, EachFacetListAndUnion) {
    struct Row {
        std::u16string attribute;
        std::u16string text;
        bool passes;
    };
    // Rows sit on both sides of a limit where they can. For amount, 1234.5 has five digits and
    // passes while 12345.6 has six and fails; 123.45 has two fraction digits and passes while
    // 1.234 has three and fails. In blob, the last letter before one "=" carries two unused bits:
    // "8" is 60, binary 111100, and passes; "9" is 61, binary 111101, and fails. --02-29 passes
    // because the value has no year that could rule it out.
    const Row rows[] = {
        {u"percent", u"0", true},
        {u"percent", u"100", true},
        {u"percent", u"101", false},
        {u"percent", u"-1", false},
        {u"percent", u"ten", false},  // the library's int reading decides first
        {u"half", u"49", true},
        {u"half", u"50", false},   // its own maxExclusive
        {u"half", u"120", false},  // its base's maxInclusive
        {u"sku", u"ABC-1234", true},
        {u"sku", u"X-7", true},  // the step's second pattern
        {u"sku", u"abc-1234", false},
        {u"sku", u"ABC-12345", false},
        {u"code", u"abc", true},
        {u"code", u"\U0001F600bc", true},  // length counts characters, not UTF-16 units
        {u"code", u"ab", false},
        {u"name", u"a", false},
        {u"name", u"abcd", true},
        {u"name", u"abcde", false},
        {u"colour", u"red", true},
        {u"colour", u"  dark \t green ", true},  // token: compared collapsed
        {u"colour", u"blue", false},
        {u"amount", u"123.45", true},
        {u"amount", u"0123.40", true},  // leading and trailing zeros are no digits
        {u"amount", u"1234.5", true},
        {u"amount", u"12345.6", false},  // six digits
        {u"amount", u"1.234", false},    // three fraction digits
        {u"amount", u"0", false},        // minExclusive 0
        {u"amount", u"-1", false},
        {u"ratio", u"0.5", true},
        {u"ratio", u"1", true},
        {u"ratio", u"1.5", false},
        {u"level", u"2", true},
        {u"level", u"3", false},
        {u"since", u"2024-01-01", true},
        {u"since", u"2023-12-31", false},
        {u"percents", u" 1 2  100 ", true},
        {u"percents", u"", true},
        {u"percents", u"1 101", false},  // an item fails
        {u"few", u"1 2 3", true},
        {u"few", u"1 2 3 4", false},  // list length
        {u"width", u"42", true},
        {u"width", u"auto", true},  // second member
        {u"width", u"wide", false},
        {u"width", u"200", false},
        {u"tokens", u"a b-c d.e", true},
        {u"tokens", u"a b,c", false},
        {u"price", u"-12.50", true},
        {u"price", u".5", true},
        {u"price", u"1e3", false},
        {u"price", u"12,5", false},
        {u"price", u"", false},
        {u"blob", u"SGVsbG8=", true},
        {u"blob", u"SGVsbG8", false},
        {u"blob", u"SGVsbG9=", false},  // padding bits must be zero
        {u"year", u"2024", true},
        {u"year", u"-0044Z", true},
        {u"year", u"24", false},
        {u"month", u"2024-12", true},
        {u"month", u"2024-13", false},
        {u"day", u"--02-29", true},
        {u"day", u"--02-30", false},
        {u"lang", u"en-GB", true},
        {u"lang", u"english-language", true},
        {u"lang", u"englishes", false},  // nine letters
        {u"qname", u"md:EntityDescriptor", true},
        {u"qname", u"a:b:c", false},
        {u"below", u"-1", true},
        {u"below", u"0", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.attribute.begin(), row.attribute.end()) + " = '" +
                     std::string(row.text.begin(), row.text.end()) + "'");
        // A rejected row must give exactly SDERR_BADCHAR; any other error fails the test as well.
        EXPECT_EQ(convert(row.attribute, row.text), row.passes ? SD_OK : SDERR_BADCHAR);
    }
}

TEST_F(Facets, CodesAndValues) {
    EXPECT_EQ(SD_ID_DATATYPE(id(u"plain")), 45u);    // no facets: the library's own code
    EXPECT_EQ(SD_ID_DATATYPE(id(u"percent")), 58u);  // facets over a converted type
    EXPECT_EQ(SD_ID_DATATYPE(id(u"price")), 59u);    // a type the library does not convert
    // A list and a union get code 59 even where their items are integers, as their value is kept
    // as text.
    EXPECT_EQ(SD_ID_DATATYPE(id(u"percents")), 59u);
    EXPECT_EQ(SD_ID_DATATYPE(id(u"width")), 59u);

    xsdtest::Lookup lookup(*set, "urn:tavsd:test:facets");
    // Code 58: the base type's value, and its formatter back.
    int32_t number = 0;
    // The base type of percent is an int, so the converter writes a 32-bit integer and not the
    // text.
    ASSERT_EQ(lookup.info.attributeFromString58(id(u"percent"), u"42", &number), SD_OK);
    EXPECT_EQ(number, 42);
    SDChar buffer[32];
    // The length goes in as the capacity of the buffer and comes back as the length of the text,
    // here 32 and then 2.
    SDStringRef out{32, buffer};
    ASSERT_EQ(lookup.info.attributeToString58(id(u"percent"), &number, &out), SD_OK);
    EXPECT_EQ(std::u16string(out.text, out.length), u"42");
    // Code 59: the text itself, and back with the capacity rule.
    SDChar text[32];
    ASSERT_EQ(lookup.info.attributeFromString59(id(u"price"), u"12.50", text), SD_OK);
    EXPECT_EQ(std::u16string(text), u"12.50");
    // "12.50" has five units and needs a sixth for the terminator, so a capacity of 5 is refused
    // and 6 is the smallest that works.
    SDStringRef small{5, buffer};
    EXPECT_EQ(lookup.info.attributeToString59(id(u"price"), text, &small), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(small.length, 5u);
    SDStringRef enough{6, buffer};
    ASSERT_EQ(lookup.info.attributeToString59(id(u"price"), text, &enough), SD_OK);
    EXPECT_EQ(std::u16string(buffer, enough.length), u"12.50");
    // Each converter answers only its own code.
    EXPECT_EQ(lookup.info.attributeFromString59(id(u"percent"), u"1", text), SDERR_NOTFOUND);
    EXPECT_EQ(lookup.info.attributeFromString58(id(u"price"), u"1", text), SDERR_NOTFOUND);
}

TEST_F(Facets, DescribesTypesAndRejections) {
    std::u16string ns = u"urn:tavsd:test:facets";
    auto type = set->attributeType(ns, id(u"half"));
    ASSERT_TRUE(type.has_value());
    EXPECT_EQ(type->typeName, "{urn:tavsd:test:facets}Half");
    EXPECT_EQ(type->builtinBase, "xs:int");
    EXPECT_EQ(type->datatypeCode, 58u);
    // The type's own facet comes first, then those of its base: 50 is Half's limit, 0 and 100
    // belong to the type it restricts.
    EXPECT_EQ(type->facets, (std::vector<std::string>{"maxExclusive 50", "minInclusive 0", "maxInclusive 100"}));
    // 77 lies within the base's 0 to 100, so only Half's own limit can be the reason.
    EXPECT_EQ(set->explainRejection(ns, id(u"half"), u"77"), "'77' is above maxExclusive 50");
    // An empty explanation means that the value passes.
    EXPECT_EQ(set->explainRejection(ns, id(u"half"), u"7"), "");
    // Patterns of one derivation step are alternatives, so the message shows them joined by a bar
    // and the value has failed both.
    EXPECT_EQ(set->explainRejection(ns, id(u"sku"), u"x"), "'x' does not match the pattern [A-Z]{3}-\\d{4} | X-\\d+");
    // A text that is no decimal at all is reported by its built-in type and not by a facet.
    EXPECT_EQ(set->explainRejection(ns, id(u"price"), u"1,5"), "'1,5' is not a valid decimal");
    // The id alone is not enough: with a namespace outside the set there is no description.
    EXPECT_FALSE(set->attributeType(u"urn:other", id(u"half")).has_value());
}

}  // namespace
