// Arbitrary schema records from two provider modules, handed to the
// registry through SDRegisterModule with well-formed callbacks; then
// contexts, every query on every index, deregistration and shutdown. The
// library is held against a model (fuzz/provider_model.h): records that
// break the rules leave no trace, accepted ones answer exactly as their
// fields and callbacks say, withdrawn ones answer as empty entries, nothing
// leaks, and nothing reads or writes past a buffer.
//
// Input: two record counts and a repeat bit, then each record: a shape byte
// (callback variant, a null slot), the namespace number, the uri, dtd and
// prefix arrays (each a form byte and its units) and the element count.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "provider_callbacks.h"
#include "provider_model.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"
#include "tavsd/tavsd.h"

namespace {

using fuzz::ContextModel;
using fuzz::lastCall;
using fuzz::Slot;
using Entry = fuzz::RegistryModel::Entry;

// ---- The two provider modules ----------------------------------------------

struct Module {
    std::vector<SDSchemaInfo> records;
    std::vector<int> variants;
    uint32_t reportedCount = 0;
    uint32_t nextIndex = 0;
};
Module modules[2];

bool cleared(const SDSchemaInfo& info) {
    static const SDSchemaInfo zero{};
    return info.namespaceNumber == 0 && std::memcmp(info.uri, zero.uri, sizeof info.uri) == 0 && info.uriLength == 0 &&
           std::memcmp(info.dtd, zero.dtd, sizeof info.dtd) == 0 && info.dtdLength == 0 &&
           std::memcmp(info.prefix, zero.prefix, sizeof info.prefix) == 0 && info.prefixLength == 0 &&
           info.getNodeInfo == nullptr && info.nodeFactory[0] == nullptr && info.nodeFactory[1] == nullptr &&
           info.getNameFromId == nullptr && info.getElementIdFromName == nullptr &&
           info.getAttributeIdFromName == nullptr && info.attributeFromString58 == nullptr &&
           info.attributeFromString59 == nullptr && info.attributeToString58 == nullptr &&
           info.attributeToString59 == nullptr && info.elementCount == 0;
}

template <int M>
uint32_t schemaCount() {
    modules[M].nextIndex = 0;
    return modules[M].reportedCount;
}

// The library clears the record before each call and asks the indexes in
// order; an index past the module's records leaves the record cleared.
template <int M>
SDResult schemaInfo(uint32_t index, SDSchemaInfo* info) {
    FUZZ_CHECK(cleared(*info));
    FUZZ_CHECK(index == modules[M].nextIndex);
    ++modules[M].nextIndex;
    if (index < modules[M].records.size()) *info = modules[M].records[index];
    return index % 2 == 0 ? SD_OK : 99;  // the result is not examined
}

constexpr SDGetSchemaCountFn kCount[2] = {schemaCount<0>, schemaCount<1>};
constexpr SDGetSchemaInfoFn kInfo[2] = {schemaInfo<0>, schemaInfo<1>};

// ---- Records from the input -------------------------------------------------

// One text array: a form byte picks short texts from a small alphabet (so
// that URIs repeat), the built-in URIs, raw units, a full array without a
// zero, or the longest text; the length field agrees unless the form says
// to take it raw from the input.
void readText(fuzz::ByteReader& in, SDChar* units, size_t room, uint16_t& length) {
    const uint8_t form = in.byte();
    size_t count = 0;
    switch (form >> 5) {
        case 4: {
            const char16_t* builtin = form & 1 ? fuzz::kXml.uri : fuzz::kXsi.uri;
            if (room < 64) builtin = form & 1 ? fuzz::kXml.prefix : fuzz::kXsi.prefix;
            while (builtin[count] != 0 && count + 1 < room) units[count] = builtin[count], ++count;
            break;
        }
        case 5:
            count = in.byte() % room;
            for (size_t i = 0; i < count; ++i) units[i] = in.take<SDChar>();
            break;
        case 6:
            for (count = 0; count < room; ++count) units[count] = u'q';
            break;
        case 7:
            for (count = 0; count + 1 < room; ++count) units[count] = u'z';
            break;
        default:
            count = in.byte() % 12;
            for (size_t i = 0; i < count; ++i) units[i] = static_cast<SDChar>(u'a' + in.byte() % 4);
            break;
    }
    length = form & 0x10 ? in.take<uint16_t>() : static_cast<uint16_t>(fuzz::textLength(units, room));
}

void readRecord(fuzz::ByteReader& in, SDSchemaInfo& info, int& variant) {
    std::memset(&info, 0, sizeof info);
    const uint8_t shape = in.byte();
    variant = shape % fuzz::kVariants;
    fuzz::fillCallbacks(info, variant);
    if (shape & 0x04) info.getNodeInfo = nullptr;
    info.nodeFactory[0] = reinterpret_cast<void*>(uintptr_t{0x1000} + variant);
    info.nodeFactory[1] = reinterpret_cast<void*>(uintptr_t{0x2000} + variant);
    if (shape & 0x08) {
        // One of the nine slots a registered schema must fill is left empty.
        void** slots[] = {reinterpret_cast<void**>(&info.getNameFromId),
                          reinterpret_cast<void**>(&info.getElementIdFromName),
                          reinterpret_cast<void**>(&info.getAttributeIdFromName),
                          reinterpret_cast<void**>(&info.attributeFromString58),
                          reinterpret_cast<void**>(&info.attributeFromString59),
                          reinterpret_cast<void**>(&info.attributeToString58),
                          reinterpret_cast<void**>(&info.attributeToString59),
                          &info.nodeFactory[0],
                          &info.nodeFactory[1]};
        *slots[in.byte() % 9] = nullptr;
    }
    const uint8_t number = in.byte();
    info.namespaceNumber = number < 0xF0 ? number % 70 : in.take<uint16_t>();
    readText(in, info.uri, 256, info.uriLength);
    readText(in, info.dtd, 256, info.dtdLength);
    readText(in, info.prefix, 33, info.prefixLength);
    info.elementCount = in.take<uint32_t>();
}

// ---- Queries against the model ------------------------------------------------

SDId idAt(uint32_t index, uint32_t code, uint32_t local) { return (code << 26) | ((index & 0xFFF) << 14) | local; }

void checkStringQuery(SDResult (*query)(SDContext*, uint16_t, SDChar*, uint32_t*), SDContext* context, uint16_t index,
                      const SDChar* expected) {
    uint32_t capacity = 77;
    if (expected == nullptr) {
        FUZZ_CHECK(query(context, index, nullptr, &capacity) == SDERR_NOTFOUND && capacity == 77);
        return;
    }
    size_t length = 0;
    while (expected[length] != 0) ++length;
    const uint32_t l = static_cast<uint32_t>(length);
    // A capacity of the length alone is refused, the buffer untouched.
    std::unique_ptr<SDChar[]> tooSmall(new SDChar[l + 1]);
    for (uint32_t i = 0; i <= l; ++i) tooSmall[i] = 0xBEEF;
    capacity = l;
    FUZZ_CHECK(query(context, index, tooSmall.get(), &capacity) == SDERR_BUFFERTOOSMALL && capacity == l);
    for (uint32_t i = 0; i <= l; ++i) FUZZ_CHECK(tooSmall[i] == 0xBEEF);
    // A buffer of exactly the length and the terminator takes it.
    std::unique_ptr<SDChar[]> exact(new SDChar[l + 1]);
    capacity = l + 1;
    FUZZ_CHECK(query(context, index, exact.get(), &capacity) == SD_OK && capacity == l);
    FUZZ_CHECK(std::memcmp(exact.get(), expected, (l + 1) * sizeof(SDChar)) == 0);
    // A null buffer asks for the length only.
    capacity = 0xFFFFFFFFu;
    FUZZ_CHECK(query(context, index, nullptr, &capacity) == SD_OK && capacity == l);
}

// Every query on one index, compared with what the model says the entry is.
void checkIndex(SDContext* context, const ContextModel& model, uint32_t index, fuzz::ByteReader& in) {
    const Entry e = model.resolve(index);
    const auto ns = static_cast<uint16_t>(index);
    const SDSchemaInfo* info = e.kind == Entry::Registered ? &e.record->info : nullptr;
    const int variant = info != nullptr ? e.record->variant : -1;
    const SDResult callbackResult = info != nullptr ? fuzz::variantResult(variant) : SDERR_NOTFOUND;

    uint32_t count = 0xABCD;
    const SDResult countResult = SDGetElementCount(context, ns, &count);
    if (e.kind == Entry::Empty)
        FUZZ_CHECK(countResult == SDERR_NOTFOUND && count == 0);
    else
        FUZZ_CHECK(countResult == SD_OK && count == (info != nullptr ? info->elementCount : 0));

    const SDChar* uri = ContextModel::uriOf(e);
    const SDChar* dtd = e.kind == Entry::Empty ? nullptr : info != nullptr ? info->dtd : u"";
    const SDChar* prefix = info != nullptr        ? info->prefix
                           : e.kind == Entry::Xml ? fuzz::kXml.prefix
                           : e.kind == Entry::Xsi ? fuzz::kXsi.prefix
                                                  : nullptr;
    checkStringQuery(SDGetNamespaceUri, context, ns, uri);
    checkStringQuery(SDGetNamespaceDTD, context, ns, dtd);
    checkStringQuery(SDGetNamespacePrefix, context, ns, prefix);

    void* words[2] = {reinterpret_cast<void*>(1), reinterpret_cast<void*>(2)};
    const SDResult factoryResult = SDGetNodeFactory(context, ns, &words[0], &words[1]);
    if (info != nullptr) {
        FUZZ_CHECK(factoryResult == SD_OK && words[0] == info->nodeFactory[0] && words[1] == info->nodeFactory[1]);
    } else {
        FUZZ_CHECK(factoryResult == SDERR_NOTFOUND && words[0] == reinterpret_cast<void*>(1));
    }

    // Ids carry the index in their namespace field; callbacks see it cleared.
    const SDId id = idAt(index, in.byte() % 64, in.take<uint16_t>() & 0x3FFF);
    char nodeInfo[16];
    lastCall = {};
    const SDResult nodeResult = SDGetNodeInfo(context, id, nodeInfo);
    if (info != nullptr && info->getNodeInfo != nullptr) {
        FUZZ_CHECK(nodeResult == callbackResult && lastCall.slot == Slot::NodeInfo && lastCall.variant == variant);
        FUZZ_CHECK(lastCall.id == SD_ID_MASKED(id) && lastCall.first == nodeInfo);
    } else {
        FUZZ_CHECK(nodeResult == SDERR_NOTFOUND && lastCall.slot == Slot::None);
    }

    const SDId xmlId = in.bit() ? idAt(index, 31, 1 + in.byte() % 3) : id;
    const SDStringRef* name = reinterpret_cast<const SDStringRef*>(&words);
    const SDResult nameResult = SDGetNameFromId(context, xmlId, &name);
    if (info != nullptr) {
        FUZZ_CHECK(nameResult == callbackResult && name == fuzz::variantName(variant));
        FUZZ_CHECK(lastCall.slot == Slot::NameFromId && lastCall.id == SD_ID_MASKED(xmlId));
    } else if (e.kind == Entry::Xml) {
        const SDId masked = SD_ID_MASKED(xmlId);
        if (masked == 0x7C000001u || masked == 0x7C000002u) {
            FUZZ_CHECK(nameResult == SD_OK && name->length == (masked == 0x7C000001u ? 4u : 5u));
            FUZZ_CHECK(fuzz::sameText(name->text, masked == 0x7C000001u ? u"lang" : u"space"));
        } else {
            FUZZ_CHECK(nameResult == SDERR_NOTFOUND && name == nullptr);
        }
    } else {
        FUZZ_CHECK(nameResult == SDERR_NOTFOUND && name == reinterpret_cast<const SDStringRef*>(&words));
    }

    static const char16_t* const names[] = {u"lang", u"space", u"Lang", u"", u"x"};
    const char16_t* nameText = names[in.byte() % 5];
    SDId found = 0x1234;
    lastCall = {};
    const SDResult elementResult = SDGetElementIdFromName(context, ns, nameText, in.bit() ? &found : nullptr);
    if (info != nullptr) {
        FUZZ_CHECK(elementResult == callbackResult && lastCall.slot == Slot::ElementId && lastCall.first == nameText);
        if (lastCall.second != nullptr)
            FUZZ_CHECK(found == (fuzz::variantId(variant) | (elementResult == SD_OK ? (index & 0xFFFFu) << 14 : 0)));
    } else {
        FUZZ_CHECK(elementResult == SDERR_NOTFOUND && found == 0x1234 && lastCall.slot == Slot::None);
    }

    const SDId element = in.take<SDId>();
    found = 0x1234;
    lastCall = {};
    const SDResult attributeResult = SDGetAttributeIdFromName(context, ns, element, nameText, &found);
    if (info != nullptr) {
        FUZZ_CHECK(attributeResult == callbackResult && lastCall.slot == Slot::AttributeId);
        FUZZ_CHECK(lastCall.element == SD_ID_MASKED(element) && lastCall.first == nameText);
        FUZZ_CHECK(found == (fuzz::variantId(variant) | (attributeResult == SD_OK ? (index & 0xFFFFu) << 14 : 0)));
    } else if (e.kind == Entry::Xml && (fuzz::sameText(nameText, u"lang") || fuzz::sameText(nameText, u"space"))) {
        FUZZ_CHECK(attributeResult == SD_OK &&
                   found == (fuzz::sameText(nameText, u"lang") ? 0x7C008001u : 0x7C008002u));
    } else {
        FUZZ_CHECK(attributeResult == SDERR_NOTFOUND && found == 0x1234);
    }

    // Codes 58 and 59 go to the schema's own converters.
    for (uint32_t code : {58u, 59u}) {
        const SDId attribute = idAt(index, code, in.take<uint16_t>() & 0x3FFF);
        double value = 0;
        SDStringRef out{0, nullptr};
        lastCall = {};
        const SDResult from = SDAttributeFromString(context, attribute, u"text", &value);
        if (info != nullptr) {
            FUZZ_CHECK(from == callbackResult && lastCall.slot == (code == 58 ? Slot::From58 : Slot::From59));
            FUZZ_CHECK(lastCall.id == SD_ID_MASKED(attribute) && lastCall.second == &value);
        } else {
            FUZZ_CHECK(from == SDERR_NOTFOUND && lastCall.slot == Slot::None);
        }
        lastCall = {};
        const SDResult to = SDAttributeToString(context, attribute, &value, &out);
        if (info != nullptr) {
            FUZZ_CHECK(to == callbackResult && lastCall.slot == (code == 58 ? Slot::To58 : Slot::To59));
            FUZZ_CHECK(lastCall.first == &value && lastCall.second == &out);
        } else {
            FUZZ_CHECK(to == SDERR_NOTFOUND && lastCall.slot == Slot::None);
        }
    }
}

void checkContext(SDContext* context, const ContextModel& model, fuzz::ByteReader& in) {
    for (uint32_t index = 0; index < model.count() + 2; ++index) checkIndex(context, model, index, in);
    checkIndex(context, model, 4095, in);
}

// Asks the context for the URI of every input record (accepted or not) and
// of the built-in namespaces; the model says which index each gets.
void checkNamespaceIds(SDContext* context, ContextModel& model) {
    std::vector<std::unique_ptr<SDChar[]>> uris;
    for (const Module& m : modules)
        for (const SDSchemaInfo& info : m.records)
            uris.push_back(fuzz::terminatedCopy(info.uri, fuzz::textLength(info.uri, 256)));
    uris.push_back(fuzz::terminatedCopy(fuzz::kXml.uri, 36));
    uris.push_back(fuzz::terminatedCopy(fuzz::kXsi.uri, 41));
    uris.push_back(fuzz::terminatedCopy(fuzz::kXml.uri, 35));
    for (const auto& uri : uris) {
        uint16_t expectedIndex = 0;
        const SDResult expected = model.namespaceId(uri.get(), expectedIndex);
        uint16_t index = 0xFFFF;
        FUZZ_CHECK(SDGetNamespaceId(context, uri.get(), &index) == expected);
        FUZZ_CHECK(index == (expected == SD_OK ? expectedIndex : 0xFFFF));
        // A URI the table holds is found again without growing it.
        if (expected == SD_OK) FUZZ_CHECK(SDGetNamespaceId(context, uri.get(), nullptr) == SD_OK);
    }
}

SDContext* newContext() {
    SDContext* context = nullptr;
    FUZZ_CHECK(SDCreate(&context) == SD_OK && context != nullptr);
    return context;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // An install folder with no providers: every schema comes from the input.
    static char folder[] = "/tmp/tavsd-fuzz-empty-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    std::atexit([] { rmdir(folder); });
    const std::string dir = std::string(folder) + "/";
    setenv("TAVSD_INSTALL_DIR", dir.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    const uint8_t shape = in.byte();
    const bool registerFirstTwice = (shape & 0x80) != 0;
    for (int m = 0; m < 2; ++m) {
        Module& module = modules[m];
        const size_t records = (m == 0 ? shape : shape >> 3) % 6;
        module.records.assign(records, SDSchemaInfo{});
        module.variants.assign(records, 0);
        for (size_t i = 0; i < records; ++i) readRecord(in, module.records[i], module.variants[i]);
        module.reportedCount = static_cast<uint32_t>(records) + ((shape & 0x40) != 0 ? 1 : 0);
    }

    const int64_t blocksBefore = HostHeapBlocksInUse();
    FUZZ_CHECK(SDInit() == SD_OK);
    fuzz::RegistryModel registry;
    const int order[] = {0, 1, 0};
    for (int step = 0; step < (registerFirstTwice ? 3 : 2); ++step) {
        const int m = order[step];
        FUZZ_CHECK(SDRegisterModule(kCount[m], kInfo[m]) == SD_OK);
        FUZZ_CHECK(modules[m].nextIndex == modules[m].reportedCount);
        registry.registerModule(modules[m].records, modules[m].variants, m);
    }

    SDContext* first = newContext();
    ContextModel firstModel(registry);
    checkNamespaceIds(first, firstModel);
    checkContext(first, firstModel, in);

    // The first module leaves with every record it supplied; the second
    // module's records stay, and the first context sees the withdrawn ones
    // as empty entries.
    FUZZ_CHECK(SDDeRegisterModule(kCount[0], kInfo[0]) == SD_OK);
    registry.deregister(0);
    checkContext(first, firstModel, in);
    checkNamespaceIds(first, firstModel);

    SDContext* second = newContext();
    ContextModel secondModel(registry);
    checkNamespaceIds(second, secondModel);
    checkContext(second, secondModel, in);

    FUZZ_CHECK(SDDeRegisterModule(kCount[0], kInfo[0]) == (registerFirstTwice ? SD_OK : SDERR_NOTFOUND));
    registry.deregister(0);
    checkContext(second, secondModel, in);

    // After the last SDDeInit the contexts keep only the built-in entries
    // and stay safe to query and destroy.
    FUZZ_CHECK(SDDeInit() == SD_OK);
    registry.shutDown();
    checkContext(first, firstModel, in);
    checkNamespaceIds(first, firstModel);
    FUZZ_CHECK(SDDestroy(first) == SD_OK);
    FUZZ_CHECK(SDDestroy(second) == SD_OK);

    SDContext* none = nullptr;
    FUZZ_CHECK(SDCreate(&none) == SDERR_NOTINITIALISED && none == nullptr);
    FUZZ_CHECK(SDRegisterModule(kCount[1], kInfo[1]) == SDERR_NOTFOUND);
    FUZZ_CHECK(HostHeapBlocksInUse() == blocksBefore);
    return 0;
}
