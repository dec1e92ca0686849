// The program's updater: it asks the update feed whether a version above the
// running one is out, and downloads, verifies and installs the one it found.
// Implemented in platform/updater/ (libcurl, libsodium); start-up builds one
// and hands it to the shell, whose "updater" operations run it on the
// blocking pool.
//
// Both calls block on the network and the disk: never call them on the main
// thread. They may run on any other thread, one at a time or together.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace updater {

// A version above the running one, as the feed announced it.
struct Release {
    std::string version;
    std::optional<std::string> notes;   // the release notes, when the feed has some
    std::optional<std::string> date;    // the publication date, as the feed wrote it
};

class Updater {
public:
    virtual ~Updater() = default;
    // The release above the running version, none when there is no such
    // release, or the failure text. The release found is remembered: it is
    // the only one download_and_install will take.
    virtual std::variant<std::optional<Release>, std::string> check() = 0;
    // Downloads the package of the release the last check found, which must
    // be at `version`, verifies its signature and puts it in place of the
    // program. None once installed, else the failure text (nothing changed).
    virtual std::optional<std::string> download_and_install(const std::string& version) = 0;
};

// Runs a function on the blocking pool and returns at once.
using BlockingRunner = std::function<void(std::function<void()>)>;

}  // namespace updater
