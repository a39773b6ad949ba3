// The XSD provider module loaded by the first SDInit from the default
// provider folder, its schema folder given by TAVSD_SCHEMA_DIR; and a set
// registered as a host program registers one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "schema_files.h"
#include "tavsd/tavsd.h"

namespace {

using tavsd::xsd::SchemaSet;

// Runs the XSD provider through the library's public calls, with schemas from a folder named by an
// environment variable or from a set registered by hand. The order matters: the variable is set
// before start(), because the folder is read during SDInit, and ids are then looked up through a
// context made afterwards. TearDown goes the other way, context first, then the library, then the
// variable, so that the next test does not inherit a folder.
class Provider : public ::testing::Test {
protected:
    xsdtest::SchemaFolder folder;
    // Null means that there is nothing to destroy; a test that destroys the context itself must
    // reset this, or TearDown would do it twice.
    SDContext* context = nullptr;

    void start() {
        ASSERT_EQ(SDInit(), SD_OK);
        ASSERT_EQ(SDCreate(&context), SD_OK);
    }
    void TearDown() override {
        if (context != nullptr) SDDestroy(context);
        SDDeInit();
        unsetenv(tavsd::xsd::kSchemaDirVariable);
    }
    uint16_t index(const std::u16string& uri) {
        uint16_t result = 0;
        EXPECT_EQ(SDGetNamespaceId(context, uri.c_str(), &result), SD_OK);
        return result;
    }
};

TEST_F(Provider, ServesTheSchemaFolderAtTheFirstInit) {
    std::filesystem::copy_file(XSD_FIXTURES "/constructs.xsd", folder.path() + "/constructs.xsd");
    std::filesystem::copy_file(XSD_FIXTURES "/facets.xsd", folder.path() + "/facets.xsd");
    folder.write("notes.txt", "not a schema, not read");
    setenv(tavsd::xsd::kSchemaDirVariable, folder.path().c_str(), 1);
    start();

    uint16_t constructs = index(u"urn:tavsd:test:constructs");
    SDId top = 0;
    ASSERT_EQ(SDGetElementIdFromName(context, constructs, u"top", &top), SD_OK);
    // The id carries the number that this context returned for the namespace.
    EXPECT_EQ(SD_ID_NAMESPACE(top), constructs);
    SDId version = 0;
    ASSERT_EQ(SDGetAttributeIdFromName(context, constructs, top, u"version", &version), SD_OK);
    EXPECT_EQ(SD_ID_DATATYPE(version), 52u);
    uint16_t number = 0;
    ASSERT_EQ(SDAttributeFromString(context, version, u"65535", &number), SD_OK);
    // 65535 is the largest value that fits the uint16_t, so the top of the range survives the
    // conversion.
    EXPECT_EQ(number, 65535);
    const SDStringRef* name = nullptr;
    ASSERT_EQ(SDGetNameFromId(context, version, &name), SD_OK);
    EXPECT_EQ(std::u16string(name->text, name->length), u"version");
    uint32_t count = 0;
    ASSERT_EQ(SDGetElementCount(context, constructs, &count), SD_OK);
    // Counts distinct names: an element declared twice in the fixture counts once.
    EXPECT_EQ(count, 7u);

    // A code-58 attribute of the second namespace: one value passes its
    // facets, one fails them.
    uint16_t facets = index(u"urn:tavsd:test:facets");
    EXPECT_NE(facets, constructs);
    SDId item = 0;
    ASSERT_EQ(SDGetElementIdFromName(context, facets, u"item", &item), SD_OK);
    SDId percent = 0;
    ASSERT_EQ(SDGetAttributeIdFromName(context, facets, item, u"percent", &percent), SD_OK);
    // Must hold before the conversion below, which writes an int32_t into value.
    ASSERT_EQ(SD_ID_DATATYPE(percent), 58u);
    int32_t value = 0;
    EXPECT_EQ(SDAttributeFromString(context, percent, u"42", &value), SD_OK);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(SDAttributeFromString(context, percent, u"142", &value), SDERR_BADCHAR);
    SDId price = 0;
    ASSERT_EQ(SDGetAttributeIdFromName(context, facets, item, u"price", &price), SD_OK);
    SDChar text[16];
    EXPECT_EQ(SDAttributeFromString(context, price, u"9.99", text), SD_OK);
    EXPECT_EQ(SDAttributeFromString(context, price, u"9,99", text), SDERR_BADCHAR);
}

// A pattern check leaves a per-thread block whose destructor keeps the module
// mapped past SDDeInit; the next load must still read the folder anew.
TEST_F(Provider, EachLoadReadsTheFolderAnew) {
    std::filesystem::copy_file(XSD_FIXTURES "/facets.xsd", folder.path() + "/facets.xsd");
    setenv(tavsd::xsd::kSchemaDirVariable, folder.path().c_str(), 1);
    start();
    uint16_t facets = index(u"urn:tavsd:test:facets");
    SDId item = 0;
    SDId sku = 0;
    ASSERT_EQ(SDGetElementIdFromName(context, facets, u"item", &item), SD_OK);
    ASSERT_EQ(SDGetAttributeIdFromName(context, facets, item, u"sku", &sku), SD_OK);
    SDChar value[16];
    // This check against sku's pattern is what creates the per-thread block; without it the unload
    // below would not be the hard case.
    EXPECT_EQ(SDAttributeFromString(context, sku, u"ABC-1234", value), SD_OK);
    SDDestroy(context);
    // Keeps TearDown from destroying the context again should an assertion end the test before the
    // next start().
    context = nullptr;
    SDDeInit();

    // The second folder holds only the other fixture. A set left over from the first load would
    // show up as facets found and constructs missing.
    xsdtest::SchemaFolder second;
    std::filesystem::copy_file(XSD_FIXTURES "/constructs.xsd", second.path() + "/constructs.xsd");
    setenv(tavsd::xsd::kSchemaDirVariable, second.path().c_str(), 1);
    start();
    uint16_t found = 0;
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:tavsd:test:facets", &found), SDERR_NOTFOUND);
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:tavsd:test:constructs", &found), SD_OK);
}

TEST_F(Provider, AnEmptyOrMissingFolderServesNothing) {
    setenv(tavsd::xsd::kSchemaDirVariable, (folder.path() + "/missing").c_str(), 1);
    // start() asserts that SDInit and SDCreate succeed, so a missing folder is no error; only the
    // lookup comes back empty.
    start();
    uint16_t found = 0;
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:tavsd:test:constructs", &found), SDERR_NOTFOUND);
}

TEST_F(Provider, ASetRegisteredAndDeregisteredAsAHostProgramWould) {
    // The folder is empty, so the facets namespace can only come from the set registered below.
    setenv(tavsd::xsd::kSchemaDirVariable, folder.path().c_str(), 1);
    start();
    std::shared_ptr<const SchemaSet> set = SchemaSet::load({XSD_FIXTURES "/facets.xsd"});
    ASSERT_EQ(tavsd::xsd::registerSchemaSet(set), SD_OK);
    SDContext* second = nullptr;
    // A new context is made after registering, and again after deregistering; the one from start()
    // is not used to look for the change.
    ASSERT_EQ(SDCreate(&second), SD_OK);
    uint16_t facets = 0;
    ASSERT_EQ(SDGetNamespaceId(second, u"urn:tavsd:test:facets", &facets), SD_OK);
    SDId item = 0;
    EXPECT_EQ(SDGetElementIdFromName(second, facets, u"item", &item), SD_OK);
    SDDestroy(second);

    EXPECT_EQ(tavsd::xsd::deregisterSchemaSet(), SD_OK);
    EXPECT_EQ(tavsd::xsd::servedSchemaSet(), nullptr);
    ASSERT_EQ(SDCreate(&second), SD_OK);
    EXPECT_EQ(SDGetNamespaceId(second, u"urn:tavsd:test:facets", &facets), SDERR_NOTFOUND);
    SDDestroy(second);
    // With no set registered any more, a second call reports that instead of succeeding quietly.
    EXPECT_EQ(tavsd::xsd::deregisterSchemaSet(), SDERR_NOTFOUND);
}

}  // namespace
