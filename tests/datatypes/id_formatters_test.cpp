#include "formatter_checks.h"

using namespace formatter_checks;

namespace {

using ReferencePointer = const SDReference*;

SDReference numberReference(uint32_t kind, uint32_t number) {
    SDReference reference{};
    reference.kind = kind;
    reference.payload.number = number;
    return reference;
}

SDReference textReference(uint32_t kind, const SDHostText* text) {
    SDReference reference{};
    reference.kind = kind;
    reference.payload.text = text;
    return reference;
}

SDReference targetReference(const SDReferenceTarget* target) {
    SDReference reference{};
    reference.kind = 0;
    reference.payload.target = target;
    return reference;
}

// The owner's reference is the only word the library reads.
SDIdOwner ownerOf(const SDReference* reference) {
    SDIdOwner owner{};
    owner.reference = reference;
    return owner;
}

void expectIdFormats(const SDIdOwner* owner, std::string_view text, uint32_t capacity) {
    Output out(capacity);
    ASSERT_EQ(SDIdToString(owner, &out.ref), SD_OK);
    ASSERT_EQ(out.ref.length, text.size());
    EXPECT_EQ(narrow(out.buffer.data(), out.ref.length + 1), std::string(text) + '\0');
}

TEST(IdRefFormatter, FallbackDigitsRunLeastSignificantFirst) {
    const SDReference kind1 = numberReference(1, 0x1A2);
    const SDReference kind3 = numberReference(3, 0x10);
    const SDReference zero = numberReference(1, 0);
    const SDReference widest = numberReference(3, 0xFFFFFFFFu);
    const SDReference mixed = numberReference(1, 0x12345678u);
    const SDReference noText = textReference(2, nullptr);
    const SDReference noText4 = textReference(4, nullptr);
    const SDReference otherKind = numberReference(7, 0x55);
    const SDReferenceTarget targetWithoutText{nullptr, 0xBCu, nullptr};
    const SDReference target = targetReference(&targetWithoutText);

    expectFormats(SDIdRefToString, ReferencePointer{nullptr}, "ID0", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&kind1}, "ID2A1", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&kind3}, "ID01", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&zero}, "ID0", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&widest}, "IDFFFFFFFF", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&mixed}, "ID87654321", 80);
    expectFormats(SDIdRefToString, ReferencePointer{&noText}, "ID0", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&noText4}, "ID0", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&otherKind}, "ID0", 12);
    expectFormats(SDIdRefToString, ReferencePointer{&target}, "IDCB", 12);
}

TEST(IdRefFormatter, FallbackNeedsTwelveAndKeepsLength) {
    const SDReference small = numberReference(1, 0x1A2);
    expectTooSmall(SDIdRefToString, ReferencePointer{nullptr}, 11, 11);
    expectTooSmall(SDIdRefToString, ReferencePointer{&small}, 11, 11);
    expectTooSmall(SDIdRefToString, ReferencePointer{&small}, 0, 0);
}

TEST(IdRefFormatter, CopiesHostTextOfKinds0And2And4) {
    const HostTextFixture host(u"node7");
    const SDReference kind2 = textReference(2, host.record);
    const SDReference kind4 = textReference(4, host.record);
    const SDReferenceTarget targetWithText{nullptr, 0x99u, host.record};
    const SDReference kind0 = targetReference(&targetWithText);

    for (const SDReference* reference : {&kind0, &kind2, &kind4}) {
        SCOPED_TRACE(testing::Message() << "kind " << reference->kind);
        expectFormats(SDIdRefToString, reference, "node7", 6);
        expectFormats(SDIdRefToString, reference, "node7", 80);
        expectTooSmall(SDIdRefToString, reference, 5, 5);
        expectTooSmall(SDIdRefToString, reference, 0, 5);
    }
}

TEST(IdRefFormatter, EmptyHostTextIsNotReplacedByFallback) {
    const HostTextFixture empty(u"");
    const SDReference kind4 = textReference(4, empty.record);
    expectFormats(SDIdRefToString, ReferencePointer{&kind4}, "", 1);
    expectTooSmall(SDIdRefToString, ReferencePointer{&kind4}, 0, 0);
}

TEST(IdFormatter, FollowsTheOwnersReference) {
    const HostTextFixture host(u"a-1");
    const SDReference withText = textReference(2, host.record);
    const SDReference number = numberReference(1, 0x1A2);
    const SDIdOwner ownerWithText = ownerOf(&withText);
    const SDIdOwner ownerWithNumber = ownerOf(&number);
    const SDIdOwner ownerWithoutReference = ownerOf(nullptr);

    expectIdFormats(nullptr, "ID0", 12);
    expectIdFormats(&ownerWithoutReference, "ID0", 12);
    expectIdFormats(&ownerWithNumber, "ID2A1", 12);
    expectIdFormats(&ownerWithText, "a-1", 4);

    Output tooSmall(11);
    EXPECT_EQ(SDIdToString(nullptr, &tooSmall.ref), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(tooSmall.ref.length, 11u);
    EXPECT_TRUE(tooSmall.untouched());
    Output textTooSmall(3);
    EXPECT_EQ(SDIdToString(&ownerWithText, &textTooSmall.ref), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(textTooSmall.ref.length, 3u);
    EXPECT_TRUE(textTooSmall.untouched());
}

}  // namespace
