// Helpers shared by the scalar parser tests: the row helpers of the tables,
// each naming the text of its row in a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "tavsd/tavsd.h"
#include "test_text.h"

namespace parser_test {

using support::widen;

template <typename Value>
using Parser = SDResult (*)(const SDChar* text, Value* value);

// The parser returns `code` with the value holding `expected`. The value
// starts as garbage so that a parser which forgets to write it fails.
template <typename Value>
void expectResult(Parser<Value> parse, std::u16string_view text, SDResult code, Value expected) {
    SCOPED_TRACE("text " + support::quoted(text));
    std::u16string copy(text);
    Value value;
    std::memset(&value, 0xA5, sizeof value);
    EXPECT_EQ(parse(copy.c_str(), &value), code);
    EXPECT_EQ(value, expected);
}

// The parser gives `expected` with SD_OK.
template <typename Value>
void expectParses(Parser<Value> parse, std::u16string_view text, Value expected) {
    expectResult(parse, text, SD_OK, expected);
}

// The parser stops with `code`, the value holding `partial`.
template <typename Value>
void expectRejects(Parser<Value> parse, std::u16string_view text, SDResult code, Value partial) {
    expectResult(parse, text, code, partial);
}

}  // namespace parser_test
