/*
 * Two resets that each add a digit to a shared trace show that resetAll runs them once and in
 * order.
 */
#include "platform/core/GlobalsReset.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gTrace;

void resetFirst() {
    gTrace += "1";
}
void resetSecond() {
    gTrace += "2";
}

TEST(GlobalsReset, EachRegisteredResetRunsOnceInTheOrderOfRegistration) {
    EXPECT_TRUE(globals::registerReset(&resetFirst));
    EXPECT_TRUE(globals::registerReset(&resetSecond));
    EXPECT_TRUE(globals::registerReset(&resetFirst)) << "a second registration is harmless";
    // Null is accepted and adds nothing to the trace.
    EXPECT_TRUE(globals::registerReset(nullptr));
    gTrace.clear();
    globals::resetAll();
    EXPECT_EQ(gTrace, "12");
}

} // namespace
