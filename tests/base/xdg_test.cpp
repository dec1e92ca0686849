// The XDG base folders: an absolute variable wins, anything else falls back
// under the home folder, which an empty $HOME does not name.
#include "base/xdg.h"

#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using testenv::ScopedEnv;

TEST(Xdg, AnAbsoluteVariableElseTheFolderUnderHome) {
    struct Case {
        std::optional<std::string> value;
        const char* expected_config;
    };
    const Case cases[] = {
        {"/srv/conf", "/srv/conf"},
        {std::nullopt, "/home/elodie/.config"},
        {"", "/home/elodie/.config"},
        {"relatif/conf", "/home/elodie/.config"},   // a relative value is ignored, as the rules say
    };
    ScopedEnv home("HOME", "/home/elodie");
    for (const auto& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.value);
        ScopedEnv data("XDG_DATA_HOME", c.value);
        ScopedEnv cache("XDG_CACHE_HOME", c.value);
        const std::string given = c.value.value_or("(unset)");
        EXPECT_EQ(xdg::config_home(), std::optional<std::string>(c.expected_config)) << given;
        const bool absolute = c.value && !c.value->empty() && (*c.value)[0] == '/';
        EXPECT_EQ(xdg::data_home(), absolute ? *c.value : std::string("/home/elodie/.local/share")) << given;
        EXPECT_EQ(xdg::cache_home(), absolute ? *c.value : std::string("/home/elodie/.cache")) << given;
    }
}

TEST(Xdg, AnEmptyHomeFallsBackToThePasswordDatabase) {
    ScopedEnv home("HOME", "");
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(xdg::home(), std::optional<std::string>(pw->pw_dir));
    EXPECT_EQ(xdg::config_home(), std::optional<std::string>(std::string(pw->pw_dir) + "/.config"));
}
