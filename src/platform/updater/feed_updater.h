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

// A feed that no server answers by construction: no address at all, or one
// whose host is under the reserved domain "invalid", which never resolves
// (the build's placeholder until a distributor sets its own).
bool is_placeholder_feed(const std::string& endpoint);

// What a check of such a feed answers, without reaching the network:
// "aucun serveur de mises à jour configuré (" + the address + ")".
std::string no_server_text(const std::string& endpoint);

std::shared_ptr<Updater> make_feed_updater(FeedSettings settings);

}  // namespace updater
