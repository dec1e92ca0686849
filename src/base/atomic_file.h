// A file replaced whole or not at all: the new contents go to a temporary file
// beside it ("<path>.tmp"), reach the disk, then take the file's name in one
// rename, and the folder's entries are flushed so the rename lasts too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace atomic_file {

// The file operations the replacement is made of, as one file layer performs
// them. Every step answers the system's error text, none on success.
struct Steps {
    virtual ~Steps() = default;
    // Creates the file (or empties it) and opens it for writing.
    virtual std::optional<std::string> create(const std::string& path) = 0;
    virtual std::optional<std::string> write(std::string_view data) = 0;
    // The written data on disk.
    virtual std::optional<std::string> flush() = 0;
    virtual std::optional<std::string> close() = 0;
    // Deletes the file; a failure is not reported.
    virtual void remove(const std::string& path) = 0;
    // Renames from over to, replacing it in one step.
    virtual std::optional<std::string> rename(const std::string& from, const std::string& to) = 0;
    // The entries of the folder that holds path on disk.
    virtual std::optional<std::string> flush_folder(const std::string& path) = 0;
};

// Replaces the file at path with data through steps: create, write, flush and
// close the temporary file, rename it over path, flush the folder. When the
// temporary file cannot be written whole or renamed, it is removed and path is
// untouched.
std::optional<std::string> replace(Steps& steps, const std::string& path, std::string_view data);

// The same with the system's calls, creating the missing folders first
// (Linux; the Windows build goes through the platform layer's files).
std::optional<std::string> write_file_atomic(const std::filesystem::path& path, std::string_view data);

}  // namespace atomic_file
