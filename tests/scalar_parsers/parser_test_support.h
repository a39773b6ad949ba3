// Helpers shared by the scalar parser tests: UTF-16 texts made from 8-bit
// ones, and the row helpers of the tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tavsd/tavsd.h"

namespace parser_test {

// Each byte becomes the unit of the same value.
inline std::u16string widen(std::string_view bytes) {
    std::u16string text;
    for (const char byte : bytes) text.push_back(static_cast<unsigned char>(byte));
    return text;
}

template <typename Value>
using Parser = SDResult (*)(const SDChar* text, Value* value);

// The parser gives `expected` with SD_OK. The value starts as garbage so
// that a parser which forgets to write it fails.
template <typename Value>
void expectParses(Parser<Value> parse, std::u16string_view text, Value expected) {
    std::u16string copy(text);
    Value value;
    std::memset(&value, 0xA5, sizeof value);
    EXPECT_EQ(parse(copy.c_str(), &value), SD_OK);
    EXPECT_EQ(value, expected);
}

// The parser stops with `code`, the value holding `partial`.
template <typename Value>
void expectRejects(Parser<Value> parse, std::u16string_view text, SDResult code, Value partial) {
    std::u16string copy(text);
    Value value;
    std::memset(&value, 0xA5, sizeof value);
    EXPECT_EQ(parse(copy.c_str(), &value), code);
    EXPECT_EQ(value, partial);
}

}  // namespace parser_test
