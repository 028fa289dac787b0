#pragma once
// Waiting in a GUI test until a condition holds, Qt's events running meanwhile
// (a 50 ms button timer, a menu that opens, a tooltip that goes). QtTest's own
// QTRY_ macros report to a QtTest run, which these GoogleTest programs do not
// have: their failure returns from the test quietly and the test passes. These
// fail the test. A passing wait returns as soon as the condition holds.

#include <QTest>
#include <gtest/gtest.h>

namespace mvr::test {
inline constexpr int kQtWaitMs = 10000;
}  // namespace mvr::test

#define MVR_WAIT_TRUE(condition) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, ::mvr::test::kQtWaitMs)) << #condition

#define MVR_WAIT_TRUE_FOR(condition, ms) \
    ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); }, ms)) << #condition

#define MVR_WAIT_EQ(actual, expected)                                                                  \
    do {                                                                                               \
        /* the assertion below reports the wait's outcome with both values */                         \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ::mvr::test::kQtWaitMs);        \
        ASSERT_EQ(actual, expected);                                                                   \
    } while (false)
