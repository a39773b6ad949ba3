// The schema's converters of codes 58 and 59 and the name lookups allocate
// nothing once a thread has run its first pattern check (which makes the
// thread's match block).
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "schema_files.h"

namespace {

// Serves the facets fixture and sends a fixed grid of attributes and texts through the code 58 and
// 59 converters twice, counting allocations over the second pass only. The first pass lets the
// thread make whatever it allocates once, so the two counter readings around the second must be
// equal. Conversion results are ignored, since passing and rejected texts both have to stay free
// of allocations.
TEST(XsdAllocations, LookupsAndConversionsAllocateNothing) {
    std::shared_ptr<const tavsd::xsd::SchemaSet> set = tavsd::xsd::SchemaSet::load({XSD_FIXTURES "/facets.xsd"});
    tavsd::xsd::serveSchemaSet(set);
    xsdtest::Lookup lookup(*set, "urn:tavsd:test:facets");
    const std::u16string attributes[] = {u"percent", u"half",  u"sku",      u"code", u"colour", u"amount",
                                         u"ratio",   u"since", u"percents", u"few",  u"width",  u"price",
                                         u"blob",    u"year",  u"lang",     u"qname"};
    const std::u16string texts[] = {u"42", u"ABC-1234", u"  dark green ", u"12.5", u"1 2 3", u"auto", u"x y", u""};
    alignas(8) unsigned char value[512];
    auto runAll = [&] {
        SDId element = 0;
        lookup.info.getElementIdFromName(u"item", &element);
        for (const std::u16string& attribute : attributes) {
            SDId id = 0;
            // A failed ASSERT here returns from the lambda only, not from the test.
            ASSERT_EQ(lookup.info.getAttributeIdFromName(element, attribute.c_str(), &id), SD_OK);
            for (const std::u16string& text : texts) {
                // An attribute with any other code is looked up but not converted.
                if (SD_ID_DATATYPE(id) == 58) lookup.info.attributeFromString58(id, text.c_str(), value);
                if (SD_ID_DATATYPE(id) == 59) lookup.info.attributeFromString59(id, text.c_str(), value);
            }
        }
    };
    runAll();  // the thread's match block
    allocations::countMallocs(true);
    // Only the difference of two readings is used, so the counter need not start at zero.
    uint64_t before = allocations::mallocCount();
    runAll();
    uint64_t after = allocations::mallocCount();
    allocations::countMallocs(false);
    EXPECT_EQ(after - before, 0u);
    tavsd::xsd::serveSchemaSet(nullptr);
}

}  // namespace
