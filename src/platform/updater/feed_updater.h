// The updater of this program: the manifest at the feed's address, the
// package it names downloaded beside the executable, its signature verified
// against the program's public key, then put in place of the executable.
#pragma once

#include "../updater.h"
#include "transport.h"

#include <memory>
#include <optional>
#include <string>

namespace updater {

struct FeedSettings {
    std::string endpoint;                 // the manifest's https:// address
    std::string public_key;               // Base64 of the public-key file
    std::optional<std::string> ca_file;   // test builds: the one CA to trust
    std::string running_version;
    std::string exe_path;                 // the executable to replace, read at start-up
    TransferLimits manifest = manifest_limits();
    TransferLimits package = package_limits();
};

// "Signature de la mise à jour refusée : " + why.
std::string signature_failure_text(const std::string& why);

std::shared_ptr<Updater> make_feed_updater(FeedSettings settings);

}  // namespace updater
