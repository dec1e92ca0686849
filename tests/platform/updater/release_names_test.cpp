// The release executable trusts only its compiled feed and key: the
// environment variables the test build reads must not be in it at all.
#include "platform/updater/fixtures.h"

#include <gtest/gtest.h>

#include <string>

TEST(UpdateTestBuild, OnlyTheTestExecutableKnowsTheFeedVariables) {
    const std::string release = update_fixtures::read_file(OMBRELUNE_RELEASE_EXE);
    const std::string test_build = update_fixtures::read_file(OMBRELUNE_TEST_EXE);
    ASSERT_FALSE(release.empty());
    for (const char* name : {"OMBRELUNE_TEST_UPDATE_FEED", "OMBRELUNE_TEST_UPDATE_KEY", "OMBRELUNE_TEST_UPDATE_CA"}) {
        EXPECT_EQ(release.find(name), std::string::npos) << name << " is in the release executable";
        EXPECT_NE(test_build.find(name), std::string::npos) << name << " is missing from the test build";
    }
}
