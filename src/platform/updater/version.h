// Release versions: semantic versions compared by number, a pre-release
// below the release it leads to ("1.0.0-beta" < "1.0.0").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace updater {

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre;   // the dot-separated identifiers after "-"
};

// "MAJOR.MINOR.PATCH", optionally "-pre.release" and "+build" (ignored);
// numbers without leading zeros. None for anything else.
std::optional<Version> parse_version(const std::string& text);

// <0, 0 or >0 as a is below, equal to or above b.
int compare_versions(const Version& a, const Version& b);

// Whether `offered` is a version above `running`; false when either is not a version.
bool is_update(const std::string& offered, const std::string& running);

}  // namespace updater
