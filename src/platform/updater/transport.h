// HTTPS downloads for the updater (libcurl): the protocol and every redirect
// HTTPS only, the peer's certificate and name verified against the system's
// certificates (or, in test builds, one CA file), bounded in time and size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace updater {

struct TransferLimits {
    long connect_timeout_s = 10;
    long total_timeout_s = 0;            // 0: none (the low-speed abort bounds a package)
    long low_speed_bytes_per_s = 0;      // with low_speed_time_s: abort when slower for that long
    long low_speed_time_s = 0;
    std::uint64_t max_bytes = 0;         // the body's cap
};

// The manifest: 30 s in all, at most 64 KiB.
TransferLimits manifest_limits();
// A package: aborted under 1 KiB/s for 30 s, at most 256 MiB.
TransferLimits package_limits();

struct Transfer {
    std::optional<std::string> error;    // "HTTP 404", "error sending request: ..."
    bool too_large = false;              // the body passed max_bytes (error is set too)
};

// Fetches `url`, handing the body to `sink` piece by piece (false from the
// sink aborts). `ca_file`: the one CA file to trust instead of the system's.
// A status of 400 or more reads "HTTP " + the status, a transport failure
// "error sending request: " + curl's text.
Transfer fetch(const std::string& url, const TransferLimits& limits, const std::optional<std::string>& ca_file,
               const std::function<bool(std::string_view)>& sink);

}  // namespace updater
