// The update feed's manifest:
//   {"version", "notes", "pub_date", "platforms": {"linux-x86_64": {"url", "signature"}}}
// `signature` is the Base64 of the package's signature file.
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace updater {

// The platform entry this build installs.
inline constexpr const char* PLATFORM_KEY = "linux-x86_64";

// Manifest bodies are refused above this size.
inline constexpr std::size_t MAX_MANIFEST_BYTES = 64 * 1024;

struct Manifest {
    std::string version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    std::string url;          // https:// only
    std::string signature;
};

// The text of every unusable manifest starts with this sentence (the page
// tells the user that no update server is set up).
std::string invalid_manifest_text(const std::string& why);

// Reads a manifest body: bad JSON, a field missing or of the wrong type, a
// version that is not one, a missing platform entry or an address that is
// not https:// gives invalid_manifest_text.
std::variant<Manifest, std::string> parse_manifest(const std::string& body);

}  // namespace updater
