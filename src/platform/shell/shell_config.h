// What the shell is built from: the application's identity, its windows, the
// page permission set, the update feed and the embedded page files. The
// program builds one (app_config.h) and hands it to the shell; never changed.
#pragma once

#include "../shell.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace shell {

struct Identity {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::string package_name;
    std::string description;
    std::string company;
};

// Which shell operations the pages of a window may ask for. Every window whose
// label matches one of the patterns gets the same set; other windows get none.
// Program commands are not part of this set.
struct PermissionSet {
    std::vector<std::string> label_patterns;   // "main", "nusk-*", ... (trailing * = any rest)
    // area -> operations, e.g. {"window", {"hide", "close", ...}}
    std::vector<std::pair<std::string, std::vector<std::string>>> areas;

    bool label_matches(const std::string& label) const;
    bool allows(const std::string& label, const std::string& area, const std::string& op) const;
    std::size_t operation_count() const;
};

struct UpdaterConfig {
    std::vector<std::string> endpoints;   // HTTPS addresses of the manifest
    std::string public_key;               // Base64 of the two-line signature public-key file
    std::string windows_install_mode;     // "passive"
};

struct AppConfig {
    Identity identity;
    std::vector<WindowConfig> windows;    // created when the event loop starts
    PermissionSet permissions;
    UpdaterConfig updater;
    std::vector<std::string> open_url_schemes;   // prefixes the URL opener accepts
    std::string icon_resource;            // embedded path of the window icon (PNG)
    std::string resource_prefix;          // GResource prefix of the embedded page files
};

}  // namespace shell
