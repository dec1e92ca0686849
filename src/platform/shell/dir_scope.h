// The folders the file-serving scheme may serve (dir_scope.cpp).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// Folders whose files the file-serving scheme may serve. Each folder is kept
// as given (its characters literal: "[" or "*" are no wildcards; "." and ".."
// resolved by name) and, when it exists, under its canonical form too; the
// folder need not exist. A requested path is judged by its canonical form
// (links followed; by name when it does not exist) and is inside when it
// equals a folder or continues it after a "/" (whole path components:
// "/x/Photos" never opens "/x/Photos2"), so a link inside an allowed folder
// that points outside it is refused. [any thread]
class DirScope {
public:
    // Adds a folder (an absolute path); refuses only an empty, relative or
    // NUL-holding path.
    std::optional<std::string> allow(const std::string& path);
    bool allows(const std::string& path) const;
    // The canonical form of `path` when it lies inside the scope.
    std::optional<std::string> resolve_inside(const std::string& path) const;

    // A file of the scope opened for reading. The file is opened first and
    // what was opened is judged (the descriptor's real path), never the name
    // again, so swapping a folder for a link while it is served cannot
    // escape the scope.
    struct OpenedFile {
        enum class Status { Opened, Refused, Missing, NotRegular } status = Status::Missing;
        int fd = -1;              // owned by the caller when Opened
        std::string real_path;    // where the opened file really is
        std::uint64_t size = 0;
    };
    OpenedFile open_inside(const std::string& path) const;
    std::vector<std::string> folders() const;

    // Pure whole-component test on canonical paths.
    static bool inside(const std::string& folder, const std::string& path);

private:
    mutable std::mutex m_;
    std::vector<std::string> folders_;
};

// "/a/./b/../c//d" -> "/a/c/d", by name only (no link is followed).
std::string lexically_normal_path(const std::string& path);

// Canonical absolute path (symbolic links resolved), or the system's error text.
std::variant<std::string, std::string> canonical_path(const std::string& path);

}  // namespace shell
