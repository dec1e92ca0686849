// Known folders on Linux: the roaming application-data folder is $APPDATA when
// set, else $XDG_CONFIG_HOME, else ~/.config; the desktop is the XDG desktop
// folder (XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop). A fixture may
// name either folder, or make it one the system cannot name.
#include "known_folders.h"

#include "../known_folders.h"
#include "../../../base/xdg.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>

namespace win {

namespace {

std::mutex FOLDERS_MUTEX;
// Fixture overrides: a path, or none for a folder the system cannot name.
std::map<KnownFolder, std::optional<std::string>> OVERRIDES;

std::optional<std::string> env_nonempty(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

// The value of XDG_DESKTOP_DIR in user-dirs.dirs, read as xdg-user-dir does:
// a quoted path that is absolute or starts with $HOME; backslash escapes.
std::optional<std::string> xdg_desktop_from_user_dirs(const std::string& home) {
    const auto config = xdg::config_home();
    if (!config) return std::nullopt;
    std::ifstream in(*config + "/user-dirs.dirs");
    std::string line;
    std::optional<std::string> found;
    while (std::getline(in, line)) {
        std::size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line.compare(i, 15, "XDG_DESKTOP_DIR") != 0) continue;
        i = line.find_first_not_of(" \t", i + 15);
        if (i == std::string::npos || line[i] != '=') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line[i] != '"') continue;
        ++i;
        std::string path;
        bool relative_to_home = false;
        if (line.compare(i, 5, "$HOME") == 0) {
            relative_to_home = true;
            i += 5;
        } else if (i >= line.size() || line[i] != '/') {
            continue;
        }
        bool closed = false;
        for (; i < line.size(); ++i) {
            if (line[i] == '"') {
                closed = true;
                break;
            }
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            path += line[i];
        }
        if (!closed) continue;
        if (relative_to_home) path = home + path;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        found = path;   // the last assignment wins, as in a shell
    }
    return found;
}

std::optional<std::string> system_folder(KnownFolder id) {
    switch (id) {
        case KnownFolder::RoamingAppData:
            if (auto a = env_nonempty("APPDATA")) return a;
            return xdg::config_home();
        case KnownFolder::Desktop: {
            const auto home = xdg::home();
            if (!home) return std::nullopt;
            if (auto d = xdg_desktop_from_user_dirs(*home)) return d;
            return *home + "/Desktop";
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> known_folder_path(KnownFolder id) {
    {
        std::lock_guard lock(FOLDERS_MUTEX);
        if (auto it = OVERRIDES.find(id); it != OVERRIDES.end()) return it->second;
    }
    return system_folder(id);
}

namespace on_linux {

void known_folders_load(const json& section) {
    if (!section.is_object()) throw std::runtime_error("known_folders: an object is expected");
    std::map<KnownFolder, std::optional<std::string>> next;
    for (const auto& [name, v] : section.items()) {
        std::optional<KnownFolder> id;
        for (auto k : {KnownFolder::RoamingAppData, KnownFolder::Desktop})
            if (name == known_folder_name(k)) id = k;
        if (!id) throw std::runtime_error("known_folders: unknown folder " + name);
        if (v.is_null()) next[*id] = std::nullopt;
        else if (v.is_string()) next[*id] = v.get<std::string>();
        else throw std::runtime_error("known_folders: " + name + " must be a path or null");
    }
    std::lock_guard lock(FOLDERS_MUTEX);
    OVERRIDES = std::move(next);
}

}  // namespace on_linux

}  // namespace win
