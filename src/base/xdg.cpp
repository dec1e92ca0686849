/*
 * Finds the user's base folders from the environment, falling back on a fixed path below the home
 * folder. Nothing is cached or created: each call reads the environment again.
 */
#include "xdg.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace xdg {

namespace {

// The variable when it is an absolute path, else the home folder joined with fallback.
std::optional<std::string> base_folder(const char* variable, const char* fallback) {
    // An unset, empty or relative value falls through to the home folder.
    if (const char* v = std::getenv(variable); v && v[0] == '/') return std::string(v);
    // The fallback brings its own leading slash: "/home/u" and "/.config" give "/home/u/.config".
    if (auto h = home()) return *h + fallback;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> home() {
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h);
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // The entry's strings lie in buf, so the folder is copied out before returning. An entry too
    // large for buf counts as none.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_dir && *found->pw_dir)
        return std::string(found->pw_dir);
    return std::nullopt;
}

std::optional<std::string> config_home() { return base_folder("XDG_CONFIG_HOME", "/.config"); }
std::optional<std::string> data_home() { return base_folder("XDG_DATA_HOME", "/.local/share"); }
std::optional<std::string> cache_home() { return base_folder("XDG_CACHE_HOME", "/.cache"); }
std::optional<std::string> state_home() { return base_folder("XDG_STATE_HOME", "/.local/state"); }

}  // namespace xdg
