// Contexts over real registrations: the entries of a new context, the
// namespace index of a URI, a full table, failed allocations, and entries
// whose records left the registry.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "context/context.h"
#include "context/namespace_table.h"
#include "registry/registry.h"
#include "schema_fixture.h"

namespace contexttest {
namespace {

constexpr std::u16string_view kXmlUri = u"http://www.w3.org/XML/1998/namespace";
constexpr std::u16string_view kXsiUri = u"http://www.w3.org/2001/XMLSchema-instance";

std::u16string numbered(const char16_t* stem, int n) {
    std::u16string text = stem;
    for (char c : std::to_string(n)) text += static_cast<char16_t>(c);
    return text;
}

// `count` schemas with numbers from 1000 and URIs urn:n0, urn:n1, ...
std::vector<SDSchemaInfo> manySchemas(int count) {
    std::vector<SDSchemaInfo> schemas;
    for (int i = 0; i < count; ++i) {
        schemas.push_back(makeSchema(static_cast<uint16_t>(1000 + i), numbered(u"urn:n", i)));
    }
    return schemas;
}

using Contexts = RegistryTest;

TEST_F(Contexts, NewContextHoldsTheBuiltinsAtTheirNumbers) {
    Context context;
    EXPECT_EQ(context->count, 65u);
    EXPECT_EQ(context->capacity, 128u);
    for (uint16_t ns = 0; ns <= 65; ++ns) {
        SCOPED_TRACE(ns);
        const std::u16string expected = ns == 2   ? std::u16string(kXmlUri)
                                        : ns == 4 ? std::u16string(kXsiUri)
                                                  : u"error 25";
        EXPECT_EQ(uriAt(context, ns), expected);
    }
    EXPECT_EQ(namespaceIdOf(context, kXmlUri), 2);
    EXPECT_EQ(namespaceIdOf(context, kXsiUri), 4);
    EXPECT_EQ(context->count, 65u);
}

TEST_F(Contexts, RegisteredNumbersComeFirstInTableOrder) {
    ASSERT_EQ(registerSlot(0, {makeSchema(2, u"urn:two"), makeSchema(7, u"urn:seven-a")}), SD_OK);
    ASSERT_EQ(registerSlot(1, {makeSchema(7, u"urn:seven-b"), makeSchema(100, u"urn:hundred")}), SD_OK);
    Context context;

    EXPECT_EQ(uriAt(context, 2), u"urn:two");
    EXPECT_EQ(uriAt(context, 4), kXsiUri);
    EXPECT_EQ(uriAt(context, 7), u"urn:seven-a");
    // The built-in record that number 2 displaced is not searched by URI.
    EXPECT_EQ(namespaceIdOf(context, kXmlUri), -SDERR_NOTFOUND);
    EXPECT_EQ(namespaceIdOf(context, u"urn:two"), 2);
    EXPECT_EQ(namespaceIdOf(context, u"urn:seven-a"), 7);
    EXPECT_EQ(namespaceIdOf(context, u"urn:seven-b"), 65);
    EXPECT_EQ(namespaceIdOf(context, u"urn:hundred"), 66);
    EXPECT_EQ(namespaceIdOf(context, u"urn:seven-b"), 65);
    EXPECT_EQ(namespaceIdOf(context, u"urn:hundred"), 66);
    EXPECT_EQ(context->count, 67u);
    EXPECT_EQ(uriAt(context, 66), u"urn:hundred");
}

TEST_F(Contexts, UrisMatchExactly) {
    ASSERT_EQ(registerSlot(0, {makeSchema(100, u"urn:Example")}), SD_OK);
    Context context;
    for (std::u16string_view uri : {u"urn:example", u"URN:Example", u"urn:Exampl", u"urn:Example ", u"urn:Example/",
                                    u"", u"http://www.w3.org/XML/1998/Namespace", u"http://www.w3.org/XML/1998/"}) {
        SCOPED_TRACE(narrow(uri));
        const std::u16string text(uri);
        uint16_t index = 999;
        EXPECT_EQ(SDGetNamespaceId(context, text.c_str(), &index), SDERR_NOTFOUND);
        EXPECT_EQ(index, 999);
    }
    EXPECT_EQ(context->count, 65u);
    EXPECT_EQ(namespaceIdOf(context, u"urn:Example"), 65);
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:Example", nullptr), SD_OK);
}

// Letters that start at a place of their own for each length, so that no
// text of this family is a prefix of another.
std::u16string uriOfLength(int length) {
    std::u16string text;
    for (int k = 0; k < length; ++k) text += static_cast<char16_t>(u'a' + (k + length) % 26);
    return text;
}

// A caller's text may end at the last unit of a readable page, or be followed
// by more text after its terminator, and may start at any unit. Every length
// that a record can hold is found (through the registry, then through the
// table) wherever the text lies; one unit more, or a changed last unit, is not.
TEST_F(Contexts, UrisOfEveryLengthAreFoundWhereverTheTextLies) {
    constexpr int kLongest = 255;
    std::vector<SDSchemaInfo> schemas;
    for (int n = 1; n <= kLongest; ++n) schemas.push_back(makeSchema(static_cast<uint16_t>(1000 + n), uriOfLength(n)));
    ASSERT_EQ(registerSlot(0, std::move(schemas)), SD_OK);
    Context context;

    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(mapping) + page, page, PROT_NONE), 0);
    SDChar* const pageEnd = reinterpret_cast<SDChar*>(static_cast<char*>(mapping) + page);
    auto atPageEnd = [&](const std::u16string& text) {
        SDChar* start = pageEnd - (text.size() + 1);
        std::copy(text.begin(), text.end(), start);
        start[text.size()] = 0;
        return start;
    };
    std::array<SDChar, kLongest + 16> roomy;
    auto withTextAfter = [&](const std::u16string& text, size_t offset) {
        roomy.fill(u'x');
        std::copy(text.begin(), text.end(), roomy.begin() + offset);
        roomy[offset + text.size()] = 0;
        return roomy.data() + offset;
    };

    for (int n = 1; n <= kLongest; ++n) {
        SCOPED_TRACE(n);
        const std::u16string uri = uriOfLength(n);
        const uint16_t expected = static_cast<uint16_t>(64 + n);
        uint16_t index = 0;
        ASSERT_EQ(SDGetNamespaceId(context, atPageEnd(uri), &index), SD_OK);
        EXPECT_EQ(index, expected);
        EXPECT_EQ(SDGetNamespaceId(context, atPageEnd(uri), &index), SD_OK);
        EXPECT_EQ(index, expected);
        for (size_t offset = 0; offset < 8; ++offset) {
            index = 0;
            EXPECT_EQ(SDGetNamespaceId(context, withTextAfter(uri, offset), &index), SD_OK) << "offset " << offset;
            EXPECT_EQ(index, expected) << "offset " << offset;
        }
        std::u16string changed = uri;
        changed.back() = u'#';
        EXPECT_EQ(SDGetNamespaceId(context, atPageEnd(uri + u'z'), &index), SDERR_NOTFOUND);
        EXPECT_EQ(SDGetNamespaceId(context, atPageEnd(changed), &index), SDERR_NOTFOUND);
    }
    EXPECT_EQ(context->count, 65u + kLongest);
    munmap(mapping, 2 * page);
}

// Two texts of one length whose index hashes agree: the table must tell them
// apart by their units, and find each at its own index past the other's slot.
TEST_F(Contexts, UrisWhoseHashesCollideAreToldApart) {
    std::unordered_map<uint32_t, std::u16string> seen;
    std::u16string first;
    std::u16string second;
    for (int n = 100000; n <= 999999 && first.empty(); ++n) {
        const std::u16string uri = numbered(u"urn:c", n);
        const auto [place, fresh] =
            seen.try_emplace(tavsd::internal::hashUri(uri.c_str(), static_cast<uint32_t>(uri.size())), uri);
        if (!fresh) {
            first = place->second;
            second = uri;
        }
    }
    ASSERT_FALSE(first.empty()) << "no two texts of the family share a hash";
    ASSERT_EQ(registerSlot(0, {makeSchema(100, first), makeSchema(101, second)}), SD_OK);
    Context context;
    EXPECT_EQ(namespaceIdOf(context, second), 65);
    EXPECT_EQ(namespaceIdOf(context, first), 66);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(namespaceIdOf(context, first), 66);
        EXPECT_EQ(namespaceIdOf(context, second), 65);
    }
    EXPECT_EQ(context->count, 67u);
}

TEST_F(Contexts, TableFillsAtIndex4094) {
    ASSERT_EQ(registerSlot(0, manySchemas(4031)), SD_OK);
    Context context;
    for (int i = 0; i < 4030; ++i) {
        ASSERT_EQ(namespaceIdOf(context, numbered(u"urn:n", i)), 65 + i) << i;
    }
    uint16_t index = 999;
    EXPECT_EQ(SDGetNamespaceId(context, u"urn:n4030", &index), SDERR_TABLEFULL);
    EXPECT_EQ(index, 999);
    EXPECT_EQ(context->count, 4095u);
    // What the table holds is still found.
    EXPECT_EQ(namespaceIdOf(context, u"urn:n0"), 65);
    EXPECT_EQ(namespaceIdOf(context, u"urn:n4029"), 4094);
    EXPECT_EQ(namespaceIdOf(context, kXmlUri), 2);
    EXPECT_EQ(uriAt(context, 4094), u"urn:n4029");
}

TEST_F(Contexts, CreateLeavesNothingBehindWhenAnAllocationFails) {
    ASSERT_EQ(registerSlot(0, {makeSchema(7, u"urn:seven"), makeSchema(100, u"urn:hundred")}), SD_OK);
    int failures = 0;
    for (uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        const int64_t blocks = HostHeapBlocksInUse();
        SDContext* const untouched = reinterpret_cast<SDContext*>(0x5D);
        SDContext* context = untouched;
        HostHeapFailAt(nth);
        const SDResult result = SDCreate(&context);
        HostHeapFailAt(0);
        if (result == SD_OK) {
            EXPECT_EQ(context->count, 65u);
            EXPECT_EQ(uriAt(context, 7), u"urn:seven");
            EXPECT_EQ(namespaceIdOf(context, u"urn:hundred"), 65);
            SDDestroy(context);
            break;
        }
        ++failures;
        EXPECT_EQ(result, SDERR_NOMEMORY);
        EXPECT_EQ(context, untouched);
        EXPECT_EQ(HostHeapBlocksInUse(), blocks);
        ASSERT_LT(nth, 100u);
    }
    EXPECT_GE(failures, 2);  // the record and its table
}

// A fault while the entries are chosen (here: a schema table slot that
// points at an unreadable page) is caught by the guard; the half-built
// context is released and never reaches the caller.
TEST_F(Contexts, CreateHandsOutNoContextAfterAFault) {
    ASSERT_EQ(registerSlot(0, {makeSchema(7, u"urn:seven")}), SD_OK);
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    tavsd::internal::Registry* registry = tavsd::internal::currentRegistry();
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(registry->schemaCount, 1u);
    tavsd::internal::SchemaRecord* const record = registry->schemas[0];
    registry->schemas[0] = static_cast<tavsd::internal::SchemaRecord*>(page);

    const int64_t blocks = HostHeapBlocksInUse();
    uint32_t lastCode = 0;
    const uint64_t translated = HostTranslatedExceptionCount(&lastCode);
    SDContext* const untouched = reinterpret_cast<SDContext*>(0x5D);
    SDContext* context = untouched;
    const SDResult result = SDCreate(&context);
    registry->schemas[0] = record;
    munmap(page, 4096);

    EXPECT_EQ(result, SDERR_NOTINITIALISED);
    EXPECT_EQ(context, untouched);
    EXPECT_EQ(HostHeapBlocksInUse(), blocks);
    EXPECT_EQ(HostTranslatedExceptionCount(&lastCode), translated + 1);
    EXPECT_EQ(lastCode, HOST_EXCEPTION_ACCESS_VIOLATION);
    // The lock was released: the next creation works.
    Context after;
    EXPECT_EQ(uriAt(after, 7), u"urn:seven");
}

TEST_F(Contexts, FailedGrowthKeepsTheTable) {
    ASSERT_EQ(registerSlot(0, manySchemas(64)), SD_OK);
    Context context;
    for (int i = 0; i < 63; ++i) ASSERT_EQ(namespaceIdOf(context, numbered(u"urn:n", i)), 65 + i);
    ASSERT_EQ(context->count, context->capacity);
    for (uint64_t nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        HostHeapFailAt(nth);
        uint16_t index = 999;
        const SDResult result = SDGetNamespaceId(context, u"urn:n63", &index);
        HostHeapFailAt(0);
        if (result == SD_OK) {
            EXPECT_EQ(index, 128);
            break;
        }
        EXPECT_EQ(result, SDERR_NOMEMORY);
        EXPECT_EQ(index, 999);
        EXPECT_EQ(context->count, 128u);
        for (int i = 0; i < 63; i += 31) EXPECT_EQ(namespaceIdOf(context, numbered(u"urn:n", i)), 65 + i);
        ASSERT_LT(nth, 100u);
    }
    EXPECT_EQ(context->capacity, 256u);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(namespaceIdOf(context, numbered(u"urn:n", i)), 65 + i);
}

TEST_F(Contexts, WithdrawnEntriesAnswerAsEmpty) {
    ASSERT_EQ(registerSlot(0, {makeSchema(7, u"urn:seven")}), SD_OK);
    ASSERT_EQ(registerSlot(1, {makeSchema(100, u"urn:hundred")}), SD_OK);
    Context before;
    ASSERT_EQ(namespaceIdOf(before, u"urn:hundred"), 65);
    ASSERT_EQ(deregisterSlot(0), SD_OK);
    ASSERT_EQ(deregisterSlot(1), SD_OK);

    for (uint16_t ns : {7, 65}) {
        SCOPED_TRACE(ns);
        EXPECT_EQ(uriAt(before, ns), u"error 25");
        uint32_t count = 99;
        EXPECT_EQ(SDGetElementCount(before, ns, &count), SDERR_NOTFOUND);
        EXPECT_EQ(count, 0u);
        const SDStringRef* name = nullptr;
        EXPECT_EQ(SDGetNameFromId(before, static_cast<SDId>(ns) << 14, &name), SDERR_NOTFOUND);
        char value[8];
        EXPECT_EQ(SDAttributeFromString(before, 58u << 26 | static_cast<SDId>(ns) << 14, u"x", value), SDERR_NOTFOUND);
    }
    EXPECT_EQ(namespaceIdOf(before, u"urn:seven"), -SDERR_NOTFOUND);
    EXPECT_EQ(namespaceIdOf(before, u"urn:hundred"), -SDERR_NOTFOUND);

    // The same number and URI registered again: the old entries stay empty,
    // the URIs are appended anew, and new contexts see the new records.
    ASSERT_EQ(registerSlot(0, {makeSchema(7, u"urn:seven")}), SD_OK);
    ASSERT_EQ(registerSlot(1, {makeSchema(100, u"urn:hundred")}), SD_OK);
    EXPECT_EQ(uriAt(before, 7), u"error 25");
    EXPECT_EQ(namespaceIdOf(before, u"urn:seven"), 66);
    EXPECT_EQ(namespaceIdOf(before, u"urn:hundred"), 67);
    EXPECT_EQ(uriAt(before, 65), u"error 25");
    Context after;
    EXPECT_EQ(namespaceIdOf(after, u"urn:seven"), 7);
    EXPECT_EQ(namespaceIdOf(after, u"urn:hundred"), 65);
}

// Every reload withdraws the context's entry and appends the new record at a
// fresh index: an index never comes to mean another schema, so a context
// kept across many reloads fills up and must be made anew.
TEST_F(Contexts, ReloadsFillALongLivedContextForGood) {
    Context longLived;
    int reloads = 0;
    for (;; ++reloads) {
        ASSERT_EQ(registerSlot(0, {makeSchema(100, u"urn:reloaded")}), SD_OK);
        const int index = namespaceIdOf(longLived, u"urn:reloaded");
        if (index < 0) {
            EXPECT_EQ(index, -SDERR_TABLEFULL);
            break;
        }
        ASSERT_EQ(index, 65 + reloads);
        ASSERT_EQ(deregisterSlot(0), SD_OK);
        ASSERT_LT(reloads, 5000);
    }
    EXPECT_EQ(reloads, 4094 - 65 + 1);
    EXPECT_EQ(uriAt(longLived, 65), u"error 25");
    EXPECT_EQ(namespaceIdOf(longLived, u"urn:reloaded"), -SDERR_TABLEFULL);
    Context fresh;
    EXPECT_EQ(namespaceIdOf(fresh, u"urn:reloaded"), 65);
}

// SDCreate changes nothing in the registry: a provider's entry point may
// make a context while its module is being registered, and the context sees
// the records accepted so far.
SDResult creatingContexts[2];
uint32_t countAndCreate() { return 2; }
SDResult infoAndCreate(uint32_t index, SDSchemaInfo* info) {
    *info = makeSchema(static_cast<uint16_t>(7 + index), index == 0 ? u"urn:first" : u"urn:second");
    SDContext* context = nullptr;
    creatingContexts[index] = SDCreate(&context);
    if (creatingContexts[index] == SD_OK &&
        namespaceIdOf(context, u"urn:first") != (index == 0 ? -SDERR_NOTFOUND : 7)) {
        creatingContexts[index] = -1;
    }
    SDDestroy(context);
    return SD_OK;
}

TEST_F(Contexts, EntryPointMayCreateAContext) {
    ASSERT_EQ(SDRegisterModule(countAndCreate, infoAndCreate), SD_OK);
    EXPECT_EQ(creatingContexts[0], SD_OK);
    EXPECT_EQ(creatingContexts[1], SD_OK);
    EXPECT_EQ(SDDeRegisterModule(countAndCreate, infoAndCreate), SD_OK);
}

// Without the fixture's own SDInit, but with its checks of the process.
using ContextLifetime = support::ProcessStateTest;

TEST_F(ContextLifetime, CreateNeedsAnInitialisedRegistry) {
    useEmptyInstallDir();
    SDContext* const untouched = reinterpret_cast<SDContext*>(0x5D);
    SDContext* context = untouched;
    EXPECT_EQ(SDCreate(&context), SDERR_NOTINITIALISED);
    EXPECT_EQ(context, untouched);
    ASSERT_EQ(SDInit(), SD_OK);
    ASSERT_EQ(SDDeInit(), SD_OK);
    EXPECT_EQ(SDCreate(&context), SDERR_NOTINITIALISED);
    EXPECT_EQ(context, untouched);
    EXPECT_EQ(SDDestroy(nullptr), SD_OK);
}

TEST_F(ContextLifetime, ContextsOutliveTheLastDeInit) {
    useEmptyInstallDir();
    const int64_t blocks = HostHeapBlocksInUse();
    ASSERT_EQ(SDInit(), SD_OK);
    ASSERT_EQ(registerModule(0, {makeSchema(7, u"urn:seven"), makeSchema(100, u"urn:hundred")}), SD_OK);
    SDContext* context = nullptr;
    ASSERT_EQ(SDCreate(&context), SD_OK);
    ASSERT_EQ(namespaceIdOf(context, u"urn:hundred"), 65);
    ASSERT_EQ(SDDeInit(), SD_OK);

    EXPECT_EQ(uriAt(context, 7), u"error 25");
    EXPECT_EQ(uriAt(context, 65), u"error 25");
    EXPECT_EQ(namespaceIdOf(context, u"urn:hundred"), -SDERR_NOTFOUND);
    EXPECT_EQ(namespaceIdOf(context, u"urn:other"), -SDERR_NOTFOUND);
    // The built-in entries keep answering.
    EXPECT_EQ(namespaceIdOf(context, kXmlUri), 2);
    const SDStringRef* name = nullptr;
    EXPECT_EQ(SDGetNameFromId(context, 0x7C008001u, &name), SD_OK);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->length, 4u);
    EXPECT_EQ(SDDestroy(context), SD_OK);
    EXPECT_EQ(HostHeapBlocksInUse(), blocks);
}

}  // namespace
}  // namespace contexttest
