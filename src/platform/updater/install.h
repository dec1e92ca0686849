// Putting a downloaded package in place of the program. The package is the
// new program's executable: it is written into a file created exclusively
// (mode 0600) in the executable's own folder, checked, synced, made
// executable and renamed over the executable's path. A rename never leaves a
// half-written program, and a folder the user cannot write (a system
// package) fails before anything changes.
#pragma once

#include "signature.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace updater {

// "Installation impossible : " + why.
std::string install_failure_text(const std::string& why);

// Whether the first bytes of a file are the header of an x86-64 ELF program
// (an executable or a position-independent one).
bool is_x86_64_elf(std::string_view head);

class StagedPackage {
public:
    // A new file beside `exe_path`; the failure text when the folder takes none.
    static std::variant<std::unique_ptr<StagedPackage>, std::string> create_beside(const std::string& exe_path);
    // Removes the file unless it was put in place.
    ~StagedPackage();
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;

    // Appends downloaded bytes (hashed on the way); the failure text on a write error.
    std::optional<std::string> write(std::string_view bytes);
    // The hash of everything written (once, after the last write).
    PackageHash hash();
    // Checks the header, syncs the file, makes it executable and renames it
    // over the executable; the failure text otherwise (the file then goes).
    std::optional<std::string> put_in_place();

    const std::string& path() const { return path_; }

private:
    StagedPackage(int fd, std::string path, std::string target);
    int fd_ = -1;
    std::string path_, target_;
    std::string head_;
    PackageHasher hasher_;
    bool placed_ = false;
};

}  // namespace updater
