/*
 * Checks that each translated exception raises the counter by one and that the counter query also
 * reports the latest code.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "host_test_support.h"
#include "tavsd/tavhost.h"
#include "tavsd/tavhost_testing.h"

namespace {

using hosttest::Wide;

TEST(ExceptionTranslation, CountsAndKeepsTheLastCode) {
    uint32_t last = 0;
    // Earlier calls in the process may have counted already, so only the difference is checked.
    uint64_t before = HostTranslatedExceptionCount(nullptr);
    SNTranslateException(HOST_EXCEPTION_ILLEGAL_INSTRUCTION);
    SNTranslateException(HOST_EXCEPTION_ACCESS_VIOLATION);
    EXPECT_EQ(HostTranslatedExceptionCount(&last), before + 2);
    EXPECT_EQ(last, HOST_EXCEPTION_ACCESS_VIOLATION);
}

}  // namespace
