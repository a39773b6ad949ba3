/*
 * Feeds test schemas to the registry through function pointers that carry no context. The schemas
 * for a slot sit in that slot's vector, and a pair of entry points generated for the slot reads
 * them back. The callbacks placed in each schema note their arguments in lastCall and answer with
 * callbackResult, all per thread. RegistryTest remembers the slots a test used, so that TearDown
 * can withdraw them before SDDeInit.
 */
#include "schema_fixture.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "schema_builder.h"

namespace contexttest {

// Each thread has its own copy of these three, so set them and read them on the thread on which
// the callback runs.
constinit thread_local RecordedCall lastCall;
constinit thread_local SDResult callbackResult = SD_OK;
constinit thread_local SDId returnedId = 0;

namespace {

// No lock guards these vectors: threads that register at once must use different slots, as the
// stress test does with its thread number. Deregistering leaves the contents in place.
std::vector<SDSchemaInfo> slotSchemas[kModuleSlots];

// The count callback takes no argument, so the slot has to be part of the function itself.
template <int Slot>
uint32_t slotCount() {
    return static_cast<uint32_t>(slotSchemas[Slot].size());
}

template <int Slot>
SDResult slotInfo(uint32_t index, SDSchemaInfo* info) {
    // An index past the end leaves info as the caller had it, and the answer is still SD_OK.
    if (index < slotSchemas[Slot].size()) *info = slotSchemas[Slot][index];
    return SD_OK;
}

struct EntryPoints {
    SDGetSchemaCountFn count;
    SDGetSchemaInfoFn info;
};

// Expands to one pair per slot number in order, so element 3 holds slotCount<3> and slotInfo<3>.
template <int... Slots>
constexpr std::array<EntryPoints, sizeof...(Slots)> entryPointsFor(std::integer_sequence<int, Slots...>) {
    return {EntryPoints{slotCount<Slots>, slotInfo<Slots>}...};
}

// Turns a slot number known only at run time into the matching template instance; valid indexes
// are 0 to kModuleSlots - 1.
constexpr auto slotEntryPoints = entryPointsFor(std::make_integer_sequence<int, kModuleSlots>{});

SDResult recordNodeInfo(SDId id, void* nodeInfo) {
    lastCall = {"getNodeInfo", id, nodeInfo, nullptr};
    return callbackResult;
}

SDResult recordNameFromId(SDId id, const SDStringRef** name) {
    lastCall = {"getNameFromId", id, name, nullptr};
    return callbackResult;
}

SDResult recordElementIdFromName(const SDChar* name, SDId* id) {
    // There is no incoming id here, so the record holds 0.
    lastCall = {"getElementIdFromName", 0, name, id};
    if (id != nullptr) *id = returnedId;
    return callbackResult;
}

SDResult recordAttributeIdFromName(SDId element, const SDChar* name, SDId* id) {
    lastCall = {"getAttributeIdFromName", element, name, id};
    if (id != nullptr) *id = returnedId;
    return callbackResult;
}

// The converter callbacks of codes 58 and 59, told apart by the slot name.
template <const char* Slot>
SDResult recordFromString(SDId id, const SDChar* text, void* value) {
    lastCall = {Slot, id, text, value};
    return callbackResult;
}

template <const char* Slot>
SDResult recordToString(SDId id, const void* value, SDStringRef* out) {
    lastCall = {Slot, id, value, out};
    return callbackResult;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char kFromString58[] = "attributeFromString58";
constexpr char kFromString59[] = "attributeFromString59";
constexpr char kToString58[] = "attributeToString58";
constexpr char kToString59[] = "attributeToString59";

}  // namespace

void useEmptyInstallDir() {
    // The initializer runs once per process, even when several threads arrive together.
    static const std::string folder = [] {
        std::string pattern = ::testing::TempDir() + "tavsd-context-XXXXXX";
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        const char* made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        return pattern + "/";
    }();
    setenv("TAVSD_INSTALL_DIR", folder.c_str(), 1);
}

SDSchemaInfo makeSchema(uint16_t number, std::u16string_view uri, std::u16string_view prefix, std::u16string_view dtd) {
    return support::SchemaBuilder(number)
        .uri(uri)
        .prefix(prefix)
        .dtd(dtd)
        .nodeInfo(recordNodeInfo)
        .nodeFactory(reinterpret_cast<void*>(0x1111), reinterpret_cast<void*>(0x2222))
        .nameFromId(recordNameFromId)
        .elementId(recordElementIdFromName)
        .attributeId(recordAttributeIdFromName)
        .fromString58(recordFromString<kFromString58>)
        .fromString59(recordFromString<kFromString59>)
        .toString58(recordToString<kToString58>)
        .toString59(recordToString<kToString59>)
        .elementCount(12);
}

SDResult registerModule(int slot, std::vector<SDSchemaInfo> schemas) {
    // Stored before the registry gets the pointers, so the entry points already serve the new
    // schemas.
    slotSchemas[slot] = std::move(schemas);
    return SDRegisterModule(slotEntryPoints[slot].count, slotEntryPoints[slot].info);
}

SDResult deregisterModule(int slot) {
    return SDDeRegisterModule(slotEntryPoints[slot].count, slotEntryPoints[slot].info);
}

void RegistryTest::SetUp() {
    useEmptyInstallDir();
    ProcessStateTest::SetUp();
    ASSERT_EQ(SDInit(), SD_OK);
}

void RegistryTest::TearDown() {
    // Runs while the registry is still up; results are ignored because a slot is listed even if
    // its registration failed.
    for (int slot : registered_) deregisterModule(slot);
    EXPECT_EQ(SDDeInit(), SD_OK);
    ProcessStateTest::TearDown();
}

SDResult RegistryTest::registerSlot(int slot, std::vector<SDSchemaInfo> schemas) {
    registered_.push_back(slot);
    return registerModule(slot, std::move(schemas));
}

SDResult RegistryTest::deregisterSlot(int slot) {
    // Forgotten here so that TearDown does not deregister it again.
    std::erase(registered_, slot);
    return deregisterModule(slot);
}

Context::Context() { EXPECT_EQ(SDCreate(&context_), SD_OK); }

std::u16string uriAt(SDContext* context, uint16_t ns) {
    SDChar buffer[300];
    // Goes in as the buffer size in units and comes back as the text length.
    uint32_t capacity = 300;
    const SDResult result = SDGetNamespaceUri(context, ns, buffer, &capacity);
    // Spells the code as two digits, so 25 gives "error 25"; this works for codes below 100.
    if (result != SD_OK)
        return u"error " + std::u16string(1, static_cast<char16_t>(u'0' + result / 10)) +
               std::u16string(1, static_cast<char16_t>(u'0' + result % 10));
    return std::u16string(buffer, capacity);
}

int namespaceIdOf(SDContext* context, std::u16string_view uri) {
    const std::u16string text(uri);
    uint16_t index = 0;
    const SDResult result = SDGetNamespaceId(context, text.c_str(), &index);
    // An index is never negative, so a negative answer can only be a failure code.
    return result == SD_OK ? index : -result;
}

}  // namespace contexttest
