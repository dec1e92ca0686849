// The file system as the host's commands use it: metadata and folder listings
// with the system's attributes, reading and writing whole files, and the
// durable steps of a safe replacement (flush, rename over, rename without
// replacing, hard link, copy).
//
// linux/ implements it with POSIX calls on native paths; real/ with the Win32
// calls (CreateFileW, ReadFile, WriteFile, FlushFileBuffers, MoveFileExW,
// CopyFileW, CreateHardLinkW, FindFirstFileExW, GetFileAttributesExW). Paths
// are UTF-8 text on Windows and the raw bytes of the path on Linux. Every
// failure is the system's text: its message followed by " (os error N)".
//
// The attribute constants carry the system's documented values and names. In
// real/ and in the Windows tests this header comes before the system's
// headers, which define the same names as macros.
#pragma once

#include "types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace win {

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;

// Reparse tags: a junction (mount point) and a symbolic link. Both are name
// surrogates: they stand for another file or folder.
constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;

constexpr bool IsReparseTagNameSurrogate(DWORD tag) { return (tag & 0x20000000) != 0; }

namespace fs {

// The separator the platform's paths use; Windows also accepts "/".
#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
#else
inline constexpr char PATH_SEPARATOR = '/';
#endif

constexpr bool is_separator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

// dir and name joined by one separator (none added when dir ends with one;
// an empty dir gives the name alone).
inline std::string join(std::string_view dir, std::string_view name) {
    std::string out(dir);
    if (!out.empty() && !is_separator(out.back())) out += PATH_SEPARATOR;
    out.append(name);
    return out;
}

// The folder that holds path (its last component removed, separators at the
// cut dropped, a root kept); empty when path has no parent.
std::string parent_path(std::string_view path);

// What the system tells of one file or folder.
struct FileInfo {
    DWORD attributes = 0;          // FILE_ATTRIBUTE_*
    DWORD reparse_tag = 0;         // meaningful with FILE_ATTRIBUTE_REPARSE_POINT
    std::uint64_t size = 0;        // in bytes (0 for a folder)
    std::int64_t last_write_ms = 0;   // milliseconds since 1970-01-01 UTC, negative before
};

inline bool is_name_surrogate(const FileInfo& i) {
    return (i.attributes & FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(i.reparse_tag);
}
// A folder, and not a link or junction to one.
inline bool is_real_folder(const FileInfo& i) {
    return (i.attributes & FILE_ATTRIBUTE_DIRECTORY) && !is_name_surrogate(i);
}

// The metadata of path, links followed; the system's text when it cannot be read.
std::variant<FileInfo, std::string> file_info(const std::string& path);

// One entry of a folder listing, with the listing's own data (the entry
// itself: a link is described, not followed).
struct FolderEntry {
    std::string name;
    FileInfo info;
    // False when next_brief left the size and time unread.
    bool complete = true;
};

// A folder listing in the order the system returns the entries, "." and ".."
// left out. An entry whose data cannot be read is skipped.
class FolderListing {
public:
    explicit FolderListing(const std::string& path);
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // The system's text when the folder could not be opened for listing.
    const std::optional<std::string>& error() const { return error_; }
    // The next entry; false at the end (or when the listing fails half-way:
    // what was read stands).
    bool next(FolderEntry& out);
    // The same, reading no more than the listing itself tells: where it gives
    // the kind of an entry, the attributes come from that kind alone and
    // out.complete is false (size and time unread) until complete(out).
    bool next_brief(FolderEntry& out);
    // Reads what next_brief left out of e, an entry of this listing; false
    // when the entry can no longer be read.
    bool complete(FolderEntry& e);

    struct State;

private:
    std::unique_ptr<State> state_;
    std::optional<std::string> error_;
};

// What tells one version of a file from another: the file itself (volume
// and file number), its size and its last write. Another program's save, in
// place or by a rename over the name, changes it.
struct FileStamp {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    std::uint64_t size = 0;
    std::int64_t write_ns = 0;   // nanoseconds since 1970-01-01 UTC
    bool operator==(const FileStamp&) const = default;
};

// An open file, closed when it goes.
class File {
public:
    File() = default;
    ~File();
    File(File&& o) noexcept : handle_(o.handle_) { o.handle_ = NONE; }
    File& operator=(File&& o) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool is_open() const { return handle_ != NONE; }
    // The size the system reports for the open file.
    std::variant<std::uint64_t, std::string> size() const;
    // Reads up to n bytes: how many were read (0 at the end), or the system's text.
    std::variant<std::size_t, std::string> read(char* buf, std::size_t n);
    // Writes all of data, writing again after a short write.
    std::optional<std::string> write_all(std::string_view data);
    // Everything written so far reaches the disk.
    std::optional<std::string> flush();
    // Closes the file, answering the system's text when the close fails.
    std::optional<std::string> close();
    // The open file's stamp.
    std::variant<FileStamp, std::string> stamp() const;

    // The layer's own: a descriptor (Linux) or a handle (Windows).
    static constexpr std::intptr_t NONE = -1;
    explicit File(std::intptr_t handle) : handle_(handle) {}

private:
    std::intptr_t handle_ = NONE;
};

// Opens a regular file for reading, never waiting and never opening what is
// not one: a pipe or a device is refused from its metadata (and again from the
// open file, in case the path changed). A folder fails as the system fails to
// read one.
struct OpenedForReading {
    File file;                 // open on success
    bool not_regular = false;  // neither a regular file nor a folder
    std::string error;         // the system's text, when neither
};
OpenedForReading open_regular_file(const std::string& path);

// Who may open what a call creates. Shared leaves it to the system's
// defaults (the umask on Linux). OwnerOnly keeps it to the user: on Linux a
// file is made 0600 and the folders created 0700 (an existing last folder is
// narrowed to 0700 too); on Windows the user's profile folders already keep
// their files to the user, and the system's defaults stay. Narrowing is done
// as far as the file system allows: one that keeps no modes is no failure.
enum class Access { Shared, OwnerOnly };

// Creates the file or empties an existing one, for writing. Never waits: a
// named pipe without a reader fails at once.
std::variant<File, std::string> create_file(const std::string& path, Access access = Access::Shared);

// Creates the folder with every missing parent; an existing folder is fine.
std::optional<std::string> create_folders(const std::string& path, Access access = Access::Shared);

// Deletes a file (never a folder).
std::optional<std::string> remove_file(const std::string& path);

// Renames from over to, replacing it in one step, and makes the rename
// durable (the folder's entries flushed, or a write-through move).
std::optional<std::string> replace_file(const std::string& from, const std::string& to);

// Renames from to to unless to exists, in one step; durable as replace_file.
std::optional<std::string> move_no_replace(const std::string& from, const std::string& to);

// Copies a file with the system's copy operation. replace false fails when
// to exists. flush: the copy reaches the disk before the call answers.
// access OwnerOnly: the copy is the user's alone, whatever the original's mode.
std::optional<std::string> copy_file(const std::string& from, const std::string& to, bool replace, bool flush,
                                     Access access = Access::Shared);

// A second name for an existing file.
std::optional<std::string> hard_link(const std::string& existing, const std::string& new_name);

// Why a folder is not taken as a private folder of the user's.
enum class Unsafe {
    None,
    Link,           // a symbolic link (or junction) in the folder's place
    NotFolder,      // something else than a folder in its place
    OtherOwner,     // owned by another user
    OpenToOthers,   // others than its owner may create, rename or delete entries in it
};

// A folder held open. Its entries are named relative to it, and no call
// follows a link at an entry's name: a link planted in the folder is seen as
// a link, never as the file it leads to. On Linux the folder is a descriptor,
// so a folder moved or replaced by another after the open is not reached
// either; on Windows it is the path, whose entries are looked at without
// following reparse points.
class Folder {
public:
    Folder();
    ~Folder();
    Folder(Folder&&) noexcept;
    Folder& operator=(Folder&&) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool is_open() const;
    // The path it was opened by.
    const std::string& path() const;

    // The entry itself (a link described, not followed).
    std::variant<FileInfo, std::string> entry(const std::string& name) const;
    std::variant<FileStamp, std::string> stamp(const std::string& name) const;
    // A regular file for reading; a link, pipe or device is not_regular.
    OpenedForReading open_regular(const std::string& name) const;
    // A new file, the user's alone; fails when anything has that name (a link too).
    std::variant<File, std::string> create_new(const std::string& name) const;
    // Deletes the entry itself (a link, never what it leads to; never a folder).
    std::optional<std::string> remove(const std::string& name) const;
    // Renames an entry within the folder, replacing one of the new name
    // (itself, even a link) or failing when there is one; durable.
    std::optional<std::string> rename(const std::string& from, const std::string& to, bool replace) const;
    // A second name for a regular file of the folder.
    std::optional<std::string> link(const std::string& existing, const std::string& new_name) const;
    // The entries, as a listing gives them (links described, not followed).
    std::vector<FolderEntry> entries() const;

    struct State;

private:
    friend struct FolderAccess;
    std::unique_ptr<State> state_;
};

struct OpenedFolder {
    Folder folder;                  // open when unsafe is None and error empty
    Unsafe unsafe = Unsafe::None;
    std::string error;              // the system's text when it could not be made or opened
    std::uint32_t owner = 0;        // with OtherOwner: the owner's user number
};

// Opens `path` as a private folder of the user's, creating it (and its
// missing parents, 0700 on Linux) when missing: refused when a link, not a
// folder, owned by another user, or open to others' writes. A folder of the
// user's own readable by others is narrowed to 0700 as create_folders does.
OpenedFolder open_private_folder(const std::string& path);
// The same for the folder `name` inside an open folder.
OpenedFolder open_private_folder(const Folder& parent, const std::string& name);

// path with links followed for the part that exists and the rest kept as
// given, without the long-path prefix; none when nothing of it resolves.
std::optional<std::string> resolved_path(const std::string& path);

}  // namespace fs

}  // namespace win
