/*
 * Checks BdkError and its helpers: kind names are matched case-sensitively, and bdkKind finds the
 * kind inside a stored exception, with nothing for foreign ones.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/bot/bdk_error.hpp"
#include "core/store/log.hpp"

using namespace velmora;

TEST(BdkError, KindsAndLogName)
{
    const BdkError e("BDK POST  -> 401", BdkError::Kind::auth, 401);
    EXPECT_STREQ(e.what(), "BDK POST  -> 401");
    EXPECT_EQ(e.status(), 401);
    EXPECT_EQ(Log::errorName(std::make_exception_ptr(e)), "BdkError");
    EXPECT_EQ(bdkErrorKindFrom("upstream"), BdkError::Kind::upstream);
    EXPECT_EQ(bdkErrorKindFrom("Auth"), std::nullopt);
    EXPECT_EQ(rawValue(BdkError::Kind::network), "network");
}

TEST(BdkError, KindOfAFailure)
{
    EXPECT_EQ(bdkKind(std::make_exception_ptr(BdkError("x", BdkError::Kind::network))), BdkError::Kind::network);
    EXPECT_EQ(bdkKind(std::make_exception_ptr(std::runtime_error("x"))), std::nullopt);
    // The stored object is an int, so a handler for std::exception alone would miss it.
    EXPECT_EQ(bdkKind(std::make_exception_ptr(42)), std::nullopt);
    EXPECT_EQ(bdkKind(nullptr), std::nullopt);
}
