// Checks shared by the formatter tests: a caller's buffer with a guard
// pattern, so that a test sees exactly which units a converter wrote.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "tavsd/tavsd.h"
#include "test_text.h"

namespace formatter_checks {

constexpr SDChar kGuard = 0xBEEF;

using support::narrow;
using support::widen;

// The caller's buffer and the SDStringRef that carries it, capacity given.
struct Output {
    std::array<SDChar, 80> buffer;
    SDStringRef ref;

    explicit Output(uint32_t capacity) {
        buffer.fill(kGuard);
        ref.length = capacity;
        ref.text = buffer.data();
    }

    bool untouched() const {
        for (SDChar unit : buffer)
            if (unit != kGuard) return false;
        return true;
    }
};

// The converter copied text and a terminator into the buffer, wrote nothing
// past them, and reported the text's length.
template <typename Value>
void expectFormats(SDResult (*convert)(const Value*, SDStringRef*), Value value, std::string_view text,
                   uint32_t capacity) {
    SCOPED_TRACE(testing::Message() << "expected \"" << text << "\", capacity " << capacity);
    Output out(capacity);
    ASSERT_EQ(convert(&value, &out.ref), SD_OK);
    ASSERT_EQ(out.ref.text, out.buffer.data());
    ASSERT_EQ(out.ref.length, text.size());
    EXPECT_EQ(narrow(out.buffer.data(), out.ref.length), text);
    EXPECT_EQ(out.buffer[text.size()], 0);
    for (size_t i = text.size() + 1; i < out.buffer.size(); ++i) ASSERT_EQ(out.buffer[i], kGuard) << "unit " << i;
}

// With the capacity that the text needs exactly (text and terminator).
template <typename Value>
void expectFormats(SDResult (*convert)(const Value*, SDStringRef*), Value value, std::string_view text) {
    expectFormats(convert, value, text, static_cast<uint32_t>(text.size() + 1));
}

// SDERR_BUFFERTOOSMALL, nothing written, and length as given.
template <typename Value>
void expectTooSmall(SDResult (*convert)(const Value*, SDStringRef*), Value value, uint32_t capacity,
                    uint32_t lengthAfter) {
    SCOPED_TRACE(testing::Message() << "capacity " << capacity);
    Output out(capacity);
    ASSERT_EQ(convert(&value, &out.ref), SDERR_BUFFERTOOSMALL);
    EXPECT_EQ(out.ref.text, out.buffer.data());
    EXPECT_EQ(out.ref.length, lengthAfter);
    EXPECT_TRUE(out.untouched());
}

// A host record whose text runs on past the declared array.
struct HostTextFixture {
    std::unique_ptr<unsigned char[]> storage;
    const SDHostText* record;

    explicit HostTextFixture(std::u16string_view text) {
        const size_t bytes = offsetof(SDHostText, text) + (text.size() + 1) * sizeof(SDChar);
        storage = std::make_unique<unsigned char[]>(bytes);
        auto* host = reinterpret_cast<SDHostText*>(storage.get());
        host->length = static_cast<uint32_t>(text.size());
        SDChar* units = host->text;
        std::memcpy(units, text.data(), text.size() * sizeof(SDChar));
        units[text.size()] = 0;
        record = host;
    }
};

}  // namespace formatter_checks
