/*
 * Runs pairs of version strings through updater::is_update, which must say yes only when the
 * offered text is a well-formed version ranking strictly above the running one.
 */
#include "platform/updater/version.h"

#include <gtest/gtest.h>

TEST(UpdateVersions, OnlyAVersionAboveTheRunningOneIsAnUpdate) {
    struct Case {
        const char* offered;
        const char* running;
        bool update;
    };
    // Pre-release parts are compared piece by piece: beta.11 beats beta.2 because 11 is above 2 as
    // a number, and rc.1 beats rc because it has one piece more.
    const Case cases[] = {
        {"0.5.10", "0.5.9", true},        // by number, not by text
        {"0.6.0", "0.5.9", true},
        {"0.5.9", "0.5.9", false},
        {"0.5.8", "0.5.9", false},
        {"1.0.0", "1.0.0-beta", true},   // a pre-release is below its release
        {"1.0.0-beta", "1.0.0", false},
        {"1.0.0-beta.11", "1.0.0-beta.2", true},
        {"1.0.0-beta", "1.0.0-alpha", true},
        {"1.0.0-rc.1", "1.0.0-rc", true},
        {"1.0.0+build.7", "1.0.0", false},   // build data does not count
        {"10.0.0", "9.99.99", true},
        {"0.6", "0.5.9", false},            // not versions
        {"v0.6.0", "0.5.9", false},
        {"0.06.0", "0.5.9", false},
        {"0.6.0-", "0.5.9", false},
        {"", "0.5.9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(updater::is_update(c.offered, c.running), c.update) << c.offered << " over " << c.running;
}
