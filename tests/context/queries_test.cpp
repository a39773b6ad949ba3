// The nine queries: indexes that name no schema, the capacity protocol of
// the string queries, what callbacks receive and what reaches the client,
// and the built-in namespaces.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>

#include "schema_fixture.h"

namespace contexttest {
namespace {

constexpr SDResult kOddCode = 7;  // not a library code: must pass through unchanged

class Queries : public RegistryTest {
protected:
    // Schemas numbered 101 to 106 at indexes 65 to 70; the one at 70 has a
    // DTD name, a 32-unit prefix and every callback. Number 9 has no
    // getNodeInfo.
    void SetUp() override {
        // The base class goes first, since the registrations below need what it sets up. A failed
        // ASSERT in here makes GoogleTest skip the test body, though TearDown still runs.
        RegistryTest::SetUp();
        std::vector<SDSchemaInfo> schemas;
        for (int i = 0; i < 5; ++i) {
            // The names run from urn:fillera to urn:fillere.
            schemas.push_back(makeSchema(static_cast<uint16_t>(101 + i), u"urn:filler" + std::u16string(1, u'a' + i)));
        }
        schemas.push_back(makeSchema(106, u"urn:full", u"abcdefghijklmnopqrstuvwxyz012345", u"full.dtd"));
        SDSchemaInfo withoutNodeInfo = makeSchema(9, u"urn:nine");
        withoutNodeInfo.getNodeInfo = nullptr;
        schemas.push_back(withoutNodeInfo);
        ASSERT_EQ(registerSlot(0, schemas), SD_OK);
        // Made after the registration, because a context takes its numbered entries when it is
        // created: schema 9 is then found at index 9.
        context_ = std::make_unique<Context>();
        // A looked-up URI is appended at the next free index, so it is the order of these lookups
        // that gives 65 to 69, and 70 to urn:full. Reordering them would break kFull.
        for (int i = 0; i < 5; ++i) {
            ASSERT_EQ(namespaceIdOf(*context_, u"urn:filler" + std::u16string(1, u'a' + i)), 65 + i);
        }
        ASSERT_EQ(namespaceIdOf(*context_, u"urn:full"), kFull);
        // The callbacks record into and answer from variables outside this class, so what an
        // earlier test left there has to be cleared.
        lastCall = {};
        callbackResult = SD_OK;
        returnedId = 0;
    }
    void TearDown() override {
        // The context is released before the base class undoes its own set-up. If SetUp stopped
        // early, the pointer is empty and reset does nothing.
        context_.reset();
        RegistryTest::TearDown();
    }
    SDContext* context() const { return context_->get(); }

    // An index in the context, not the schema's number, which is 106. Shifted into the namespace
    // field it is 0x118000.
    static constexpr uint16_t kFull = 70;
    std::unique_ptr<Context> context_;
};

// Besides the result, this pins what happens to each output when no schema is found: the element
// count becomes 0, while the others keep what the caller had in them.
TEST_F(Queries, IndexesThatNameNoSchemaAnswerNotFound) {
    // 0 is always empty, 64 is empty here, 71 is the count, the rest lie beyond.
    for (uint16_t ns : {0, 64, 71, 4094, 4095, 0xFFFF}) {
        SCOPED_TRACE(ns);
        uint32_t count = 99;
        EXPECT_EQ(SDGetElementCount(context(), ns, &count), SDERR_NOTFOUND);
        EXPECT_EQ(count, 0u);
        // The address of count serves only as a recognisable value that must survive the call.
        void* first = &count;
        void* second = &count;
        EXPECT_EQ(SDGetNodeFactory(context(), ns, &first, &second), SDERR_NOTFOUND);
        EXPECT_EQ(first, &count);
        EXPECT_EQ(second, &count);
        SDChar buffer[4] = {u'x', u'x', u'x', u'x'};
        using StringQuery = SDResult (*)(SDContext*, uint16_t, SDChar*, uint32_t*);
        for (StringQuery query :
             {StringQuery{SDGetNamespaceUri}, StringQuery{SDGetNamespaceDTD}, StringQuery{SDGetNamespacePrefix}}) {
            // Here the capacity stays at 4. Only once a schema is found does it come back as a
            // length.
            uint32_t capacity = 4;
            EXPECT_EQ(query(context(), ns, buffer, &capacity), SDERR_NOTFOUND);
            EXPECT_EQ(capacity, 4u);
            EXPECT_EQ(buffer[0], u'x');
        }
        SDId id = 0x1234;
        EXPECT_EQ(SDGetElementIdFromName(context(), ns, u"e", &id), SDERR_NOTFOUND);
        EXPECT_EQ(SDGetAttributeIdFromName(context(), ns, 0, u"a", &id), SDERR_NOTFOUND);
        EXPECT_EQ(id, 0x1234u);

        // An id has just 12 bits for the index, so 0xFFFF is cut to 4095 here, whereas the queries
        // above receive it whole.
        const SDId idOfIndex = static_cast<SDId>(ns & 0xFFF) << 14 | 5;
        const SDStringRef* name = reinterpret_cast<const SDStringRef*>(&count);
        EXPECT_EQ(SDGetNameFromId(context(), idOfIndex, &name), SDERR_NOTFOUND);
        EXPECT_EQ(name, reinterpret_cast<const SDStringRef*>(&count));
        EXPECT_EQ(SDGetNodeInfo(context(), idOfIndex, &count), SDERR_NOTFOUND);
        // None of the queries in this round may have reached a callback.
        EXPECT_EQ(lastCall.slot, nullptr);
    }
}

// One call of a string query. The capacity counts units including the terminator, while the length
// that comes back leaves it out.
struct TextCase {
    uint16_t ns;
    SDResult (*query)(SDContext*, uint16_t, SDChar*, uint32_t*);
    uint32_t capacity;
    bool nullBuffer;
    SDResult result;
    std::u16string_view text;  // the text copied, or whose length comes back
};

// The XML URI has 36 units: a capacity of 36 is too small and 37 is enough, and both calls set the
// capacity to 36. An empty DTD name still needs one unit. A null buffer copies nothing, but the
// capacity is checked all the same: 1000 succeeds and 0 fails.
TEST_F(Queries, StringQueriesNeedRoomForTheTerminator) {
    constexpr std::u16string_view xml = u"http://www.w3.org/XML/1998/namespace";
    constexpr std::u16string_view prefix32 = u"abcdefghijklmnopqrstuvwxyz012345";
    const TextCase cases[] = {
        {2, SDGetNamespaceUri, 36, false, SDERR_BUFFERTOOSMALL, xml},
        {2, SDGetNamespaceUri, 37, false, SD_OK, xml},
        {2, SDGetNamespaceUri, 0, false, SDERR_BUFFERTOOSMALL, xml},
        {2, SDGetNamespaceUri, 1000, true, SD_OK, xml},
        {4, SDGetNamespaceUri, 42, false, SD_OK, u"http://www.w3.org/2001/XMLSchema-instance"},
        {2, SDGetNamespacePrefix, 3, false, SDERR_BUFFERTOOSMALL, u"xml"},
        {2, SDGetNamespacePrefix, 4, false, SD_OK, u"xml"},
        {4, SDGetNamespacePrefix, 4, false, SD_OK, u"xsi"},
        {2, SDGetNamespaceDTD, 0, false, SDERR_BUFFERTOOSMALL, u""},
        {2, SDGetNamespaceDTD, 1, false, SD_OK, u""},
        {4, SDGetNamespaceDTD, 1, false, SD_OK, u""},
        {kFull, SDGetNamespaceDTD, 8, false, SDERR_BUFFERTOOSMALL, u"full.dtd"},
        {kFull, SDGetNamespaceDTD, 9, false, SD_OK, u"full.dtd"},
        {kFull, SDGetNamespacePrefix, 32, false, SDERR_BUFFERTOOSMALL, prefix32},
        {kFull, SDGetNamespacePrefix, 33, false, SD_OK, prefix32},
        {kFull, SDGetNamespaceUri, 9, false, SD_OK, u"urn:full"},
        {kFull, SDGetNamespaceUri, 0, true, SDERR_BUFFERTOOSMALL, u"urn:full"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.ns << ", capacity " << c.capacity << ", " << narrow(c.text));
        std::array<SDChar, 64> buffer;
        buffer.fill(u'#');
        uint32_t capacity = c.capacity;
        EXPECT_EQ(c.query(context(), c.ns, c.nullBuffer ? nullptr : buffer.data(), &capacity), c.result);
        // Holds for failures as well, which lets a client learn the length from a first call and
        // come back with one unit more.
        EXPECT_EQ(capacity, c.text.size());
        // Units the query may have changed: the text and its terminator after a successful copy,
        // otherwise none.
        const size_t written = c.result == SD_OK && !c.nullBuffer ? c.text.size() + 1 : 0;
        if (written != 0) {
            EXPECT_EQ(std::u16string_view(buffer.data(), c.text.size()), c.text);
            EXPECT_EQ(buffer[c.text.size()], 0);
        }
        // After a failure or with a null buffer this covers the whole array, so a partial copy
        // would be noticed.
        for (size_t i = written; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], u'#') << "unit " << i;
    }
}

// Covers the queries that read plain fields of a schema, and shows that either output of the node
// factory query may be null.
TEST_F(Queries, FieldsAndNodeFactory) {
    uint32_t count = 99;
    EXPECT_EQ(SDGetElementCount(context(), kFull, &count), SD_OK);
    EXPECT_EQ(count, 12u);
    void* first = nullptr;
    void* second = nullptr;
    EXPECT_EQ(SDGetNodeFactory(context(), kFull, &first, &second), SD_OK);
    EXPECT_EQ(first, reinterpret_cast<void*>(0x1111));
    EXPECT_EQ(second, reinterpret_cast<void*>(0x2222));
    // Cleared so that the next check cannot pass on the value of the previous call.
    second = nullptr;
    EXPECT_EQ(SDGetNodeFactory(context(), kFull, nullptr, &second), SD_OK);
    EXPECT_EQ(second, reinterpret_cast<void*>(0x2222));
    EXPECT_EQ(SDGetNodeFactory(context(), kFull, nullptr, nullptr), SD_OK);
    // A schema without getNodeInfo answers the other queries.
    int nodeInfo = 0;
    // A missing callback gives the same answer as a missing schema; the element count on the next
    // line shows that index 9 does hold one.
    EXPECT_EQ(SDGetNodeInfo(context(), 9u << 14 | 1, &nodeInfo), SDERR_NOTFOUND);
    EXPECT_EQ(SDGetElementCount(context(), 9, &count), SD_OK);
    EXPECT_EQ(lastCall.slot, nullptr);
}

// Ids reach callbacks with the namespace field cleared and everything else
// as the client gave it; results come back unchanged.
TEST_F(Queries, CallbacksReceiveMaskedIdsAndPointersAsGiven) {
    // Comes to 0xAC11AABC. The low part, 0x2ABC, fits in 14 bits and so does not touch the
    // namespace field.
    const SDId attribute = 0xAC000000u | kFull << 14 | 0x2ABC;
    const SDId masked = 0xAC002ABCu;
    // SDERR_NOTFOUND is also the library's own answer, so the recorded slot is what shows that it
    // came from the callback here.
    for (SDResult code : {SD_OK, kOddCode, SDERR_NOTFOUND}) {
        SCOPED_TRACE(code);
        callbackResult = code;
        int nodeInfo = 0;
        EXPECT_EQ(SDGetNodeInfo(context(), attribute, &nodeInfo), code);
        EXPECT_STREQ(lastCall.slot, "getNodeInfo");
        EXPECT_EQ(lastCall.id, masked);
        EXPECT_EQ(lastCall.first, &nodeInfo);

        const SDStringRef* name = nullptr;
        EXPECT_EQ(SDGetNameFromId(context(), attribute, &name), code);
        EXPECT_STREQ(lastCall.slot, "getNameFromId");
        EXPECT_EQ(lastCall.id, masked);
        EXPECT_EQ(lastCall.first, &name);
    }
}

// What the schema's callback answers and what the client should then see. A null id means that the
// client passes no place for the result, so its variable keeps the 0 it started with.
struct NameToIdCase {
    SDResult callbackResult;
    SDId fromSchema;
    bool nullId;
    SDId expected;  // what the client's id holds afterwards
};

// The schema gives ids without a namespace, and the query puts the index in: 5 becomes 0x118005.
// With the field already set, adding would give 0x230005, but ORing leaves 0x118005. When the
// callback fails, its 5 reaches the client as it is.
TEST_F(Queries, NameToIdOrsTheIndexOnlyOnSuccess) {
    const NameToIdCase cases[] = {
        {SD_OK, 5, false, 0x118005},                // index 70 ORed in
        {SD_OK, 0x7C000005, false, 0x7C118005},     // datatype code kept
        {SD_OK, kFull << 14 | 5, false, 0x118005},  // field already set: OR, not add
        {SD_OK, 5, true, 0},
        {kOddCode, 5, false, 5},  // the callback's id, untouched
        {kOddCode, 5, true, 0},
    };
    const SDChar* name = u"element";
    // An element of index 3, although index 70 is asked. Its namespace field is cleared before the
    // callback sees it, which leaves 0x8000002A.
    const SDId element = 0x80000000u | 3u << 14 | 42;
    for (const NameToIdCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.callbackResult << ", id " << c.fromSchema
                                        << (c.nullId ? ", null" : ""));
        callbackResult = c.callbackResult;
        returnedId = c.fromSchema;

        SDId id = 0;
        EXPECT_EQ(SDGetElementIdFromName(context(), kFull, name, c.nullId ? nullptr : &id), c.callbackResult);
        EXPECT_STREQ(lastCall.slot, "getElementIdFromName");
        EXPECT_EQ(lastCall.first, name);
        // The callback gets the client's own pointer, null included, so a callback has to cope
        // with null itself.
        EXPECT_EQ(lastCall.second, c.nullId ? nullptr : &id);
        EXPECT_EQ(id, c.expected);

        // Reset so that the id from the element query cannot satisfy the check of the attribute
        // query.
        id = 0;
        EXPECT_EQ(SDGetAttributeIdFromName(context(), kFull, element, name, c.nullId ? nullptr : &id),
                  c.callbackResult);
        EXPECT_STREQ(lastCall.slot, "getAttributeIdFromName");
        EXPECT_EQ(lastCall.id, 0x8000002Au);
        EXPECT_EQ(lastCall.first, name);
        EXPECT_EQ(id, c.expected);
    }
}

// Index 2 knows two names, lang as number 1 and space as number 2, both with datatype code 31. The
// element passed in may belong to another namespace or be 0.
TEST_F(Queries, XmlNamespaceAnswersLangAndSpace) {
    const SDId elementOfIndex70 = kFull << 14 | 1;
    SDId id = 0;
    EXPECT_EQ(SDGetAttributeIdFromName(context(), 2, elementOfIndex70, u"lang", &id), SD_OK);
    EXPECT_EQ(id, 0x7C008001u);
    EXPECT_EQ(SDGetAttributeIdFromName(context(), 2, elementOfIndex70, u"space", &id), SD_OK);
    EXPECT_EQ(id, 0x7C008002u);
    EXPECT_EQ(SDGetAttributeIdFromName(context(), 2, 0, u"space", nullptr), SD_OK);
    // Names match exactly: another case, a trailing blank, an empty name, a shorter and a longer
    // one all fail and leave the id alone.
    for (std::u16string_view other : {u"Lang", u"lang ", u"", u"spac", u"spaces"}) {
        SCOPED_TRACE(narrow(other));
        const std::u16string text(other);
        id = 0x1234;
        EXPECT_EQ(SDGetAttributeIdFromName(context(), 2, 0, text.c_str(), &id), SDERR_NOTFOUND);
        EXPECT_EQ(id, 0x1234u);
    }

    const SDStringRef* name = nullptr;
    EXPECT_EQ(SDGetNameFromId(context(), 0x7C008002u, &name), SD_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->length, 5u);
    EXPECT_EQ(std::u16string_view(name->text), u"space");
    EXPECT_EQ(SDGetNameFromId(context(), 0x7C008001u, &name), SD_OK);
    // One unit more than the length is compared, so the stored name must end in a terminator.
    EXPECT_EQ(std::u16string_view(name->text, name->length + 1), std::u16string_view(u"lang", 5));
    // The whole id has to match: these have code 0, number 3, number 0 and code 30 in turn.
    for (SDId other : {0x8001u, 0x7C008003u, 0x7C000000u | 2u << 14, 0x78008001u}) {
        SCOPED_TRACE(other);
        name = reinterpret_cast<const SDStringRef*>(&id);
        EXPECT_EQ(SDGetNameFromId(context(), other, &name), SDERR_NOTFOUND);
        // Here the name is set to null on failure, unlike at an index without a schema, where the
        // client's pointer stays as it was.
        EXPECT_EQ(name, nullptr);
    }
}

// The element count tells a built-in namespace from an empty index: both give 0, but here the
// result is SD_OK. The other queries in the loop answer SDERR_NOTFOUND, even for lang, which is an
// attribute and not an element.
TEST_F(Queries, BuiltinNamespacesHaveNoOtherCallbacks) {
    for (uint16_t ns : {2, 4}) {
        SCOPED_TRACE(ns);
        uint32_t count = 99;
        EXPECT_EQ(SDGetElementCount(context(), ns, &count), SD_OK);
        EXPECT_EQ(count, 0u);
        int nodeInfo = 0;
        EXPECT_EQ(SDGetNodeInfo(context(), static_cast<SDId>(ns) << 14 | 1, &nodeInfo), SDERR_NOTFOUND);
        EXPECT_EQ(SDGetNodeFactory(context(), ns, nullptr, nullptr), SDERR_NOTFOUND);
        SDId id = 0x1234;
        EXPECT_EQ(SDGetElementIdFromName(context(), ns, u"lang", &id), SDERR_NOTFOUND);
        EXPECT_EQ(id, 0x1234u);
    }
    const SDStringRef* name = nullptr;
    // The id that means lang at index 2 means nothing at index 4, which has no names of its own;
    // the attribute lookup below fails likewise.
    EXPECT_EQ(SDGetNameFromId(context(), 0x7C000000u | 4u << 14 | 1, &name), SDERR_NOTFOUND);
    SDId id = 0x1234;
    EXPECT_EQ(SDGetAttributeIdFromName(context(), 4, 0, u"lang", &id), SDERR_NOTFOUND);
    EXPECT_EQ(id, 0x1234u);
}

}  // namespace
}  // namespace contexttest
