// The file system through the Win32 calls. Paths cross as UTF-8 and become
// the system's wide text at each call; "/" is accepted as a separator as the
// system accepts it.
#include "../fs.h"

namespace {

// The layer's values are copied into constants here, before win32.h comes in: after that header
// the same names are macros, and win::FILE_ATTRIBUTE_READONLY could no longer be written. The
// static_asserts below then compare each copy with the system's macro, so a wrong value in the
// layer stops the build. That agreement lets the functions below store the system's attribute bits
// in a FileInfo unconverted.
constexpr win::DWORD LAYER_READONLY = win::FILE_ATTRIBUTE_READONLY;
constexpr win::DWORD LAYER_HIDDEN = win::FILE_ATTRIBUTE_HIDDEN;
constexpr win::DWORD LAYER_SYSTEM = win::FILE_ATTRIBUTE_SYSTEM;
constexpr win::DWORD LAYER_DIRECTORY = win::FILE_ATTRIBUTE_DIRECTORY;
constexpr win::DWORD LAYER_ARCHIVE = win::FILE_ATTRIBUTE_ARCHIVE;
constexpr win::DWORD LAYER_DEVICE = win::FILE_ATTRIBUTE_DEVICE;
constexpr win::DWORD LAYER_NORMAL = win::FILE_ATTRIBUTE_NORMAL;
constexpr win::DWORD LAYER_REPARSE_POINT = win::FILE_ATTRIBUTE_REPARSE_POINT;
constexpr win::DWORD LAYER_TAG_MOUNT_POINT = win::IO_REPARSE_TAG_MOUNT_POINT;
constexpr win::DWORD LAYER_TAG_SYMLINK = win::IO_REPARSE_TAG_SYMLINK;
// A name-surrogate tag marks an entry that stands for another name, as a symlink or junction does.
// A deduplicated file carries a reparse tag without that bit, so these three cover both answers of
// the layer's function.
constexpr bool LAYER_SURROGATE_OF_SYMLINK = win::IsReparseTagNameSurrogate(LAYER_TAG_SYMLINK);
constexpr bool LAYER_SURROGATE_OF_MOUNT_POINT = win::IsReparseTagNameSurrogate(LAYER_TAG_MOUNT_POINT);
constexpr bool LAYER_SURROGATE_OF_DEDUP = win::IsReparseTagNameSurrogate(0x80000013);   // IO_REPARSE_TAG_DEDUP

}  // namespace

#include "win32.h"

static_assert(LAYER_READONLY == FILE_ATTRIBUTE_READONLY, "the attribute's documented value");
static_assert(LAYER_HIDDEN == FILE_ATTRIBUTE_HIDDEN, "the attribute's documented value");
static_assert(LAYER_SYSTEM == FILE_ATTRIBUTE_SYSTEM, "the attribute's documented value");
static_assert(LAYER_DIRECTORY == FILE_ATTRIBUTE_DIRECTORY, "the attribute's documented value");
static_assert(LAYER_ARCHIVE == FILE_ATTRIBUTE_ARCHIVE, "the attribute's documented value");
static_assert(LAYER_DEVICE == FILE_ATTRIBUTE_DEVICE, "the attribute's documented value");
static_assert(LAYER_NORMAL == FILE_ATTRIBUTE_NORMAL, "the attribute's documented value");
static_assert(LAYER_REPARSE_POINT == FILE_ATTRIBUTE_REPARSE_POINT, "the attribute's documented value");
static_assert(LAYER_TAG_MOUNT_POINT == IO_REPARSE_TAG_MOUNT_POINT, "the tag's documented value");
static_assert(LAYER_TAG_SYMLINK == IO_REPARSE_TAG_SYMLINK, "the tag's documented value");
// The system's macro yields the masked bit rather than a bool, hence the "!= 0" before comparing
// with the layer's constexpr bool.
static_assert(LAYER_SURROGATE_OF_SYMLINK == (IsReparseTagNameSurrogate(IO_REPARSE_TAG_SYMLINK) != 0) &&
                  LAYER_SURROGATE_OF_MOUNT_POINT == (IsReparseTagNameSurrogate(IO_REPARSE_TAG_MOUNT_POINT) != 0) &&
                  LAYER_SURROGATE_OF_DEDUP == (IsReparseTagNameSurrogate(IO_REPARSE_TAG_DEDUP) != 0),
              "the name-surrogate bit as the system reads it");

namespace win::fs {

namespace {

using real::narrow;
using real::wide;

// Must come straight after the call that failed: another system call in between may overwrite the
// thread's last error. Where something has to run first, the functions below save the code and use
// os_error_text.
std::string last_error_text() { return real::os_error_text(::GetLastError()); }

// 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
constexpr long long EPOCH_DIFFERENCE = 116444736000000000LL;

// Turns a FILETIME, two 32-bit halves counting 100 ns ticks since 1601, into milliseconds since
// 1970; 10000 ticks make one millisecond.
std::int64_t millis_of(const ::FILETIME& t) {
    const long long ticks =
        static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    // Plain integer division would round negative values towards zero. With since = -15000 (1.5 ms
    // before 1970) the result is -((15000 + 9999) / 10000) = -2, not -1.
    const long long since = ticks - EPOCH_DIFFERENCE;
    // Towards minus infinity, so that a time just before 1970 stays before it.
    return since >= 0 ? since / 10000 : -((-since + 9999) / 10000);
}

std::uint64_t size_of(::DWORD high, ::DWORD low) {
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

::HANDLE as_handle(std::intptr_t h) { return reinterpret_cast<::HANDLE>(h); }

// Lets others read, write, rename or delete the file while it is open here, so that looking at a
// file or reading it does not get in their way.
constexpr ::DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The metadata of an open handle.
std::variant<FileInfo, std::string> info_of_handle(::HANDLE h) {
    ::BY_HANDLE_FILE_INFORMATION bh;
    // The handle stays the caller's; nothing here closes it.
    if (!GetFileInformationByHandle(h, &bh)) return last_error_text();
    FileInfo i;
    i.attributes = bh.dwFileAttributes;
    // A folder's size is reported as 0, whatever the system puts in the size fields; file_info and
    // Folder::entry do the same.
    i.size = (i.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : size_of(bh.nFileSizeHigh, bh.nFileSizeLow);
    i.last_write_ms = millis_of(bh.ftLastWriteTime);
    return i;
}

}  // namespace

// Works on the text alone and never asks the disk. It finds the root, drops trailing separators,
// then the last name and the separators before it. "C:\a\b" gives "C:\a", "C:\a" gives "C:\",
// while "C:\" itself and a lone name such as "a" give "". Callers that climb towards the root rely
// on that empty result to stop.
std::string parent_path(std::string_view path) {
    // The root of a path: "C:\", "\\server\share\" or a leading separator.
    std::size_t root = 0;
    if (path.size() >= 2 && path[1] == ':') {
        // "C:a" is relative to the drive's current folder, so its root is the two characters "C:";
        // only a separator after the colon makes it three.
        root = 2;
        if (path.size() >= 3 && is_separator(path[2])) root = 3;
    } else if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        // \\server\share\ (and \\?\C:\ alike): the share is part of the root.
        std::size_t i = 2, parts = 0;
        // Two parts are skipped, each with the one separator after it. For "\\server\share\x" i
        // stops at 15, just before "x"; for "\\?\C:\x" the parts are "?" and "C:", and the root is
        // "\\?\C:\". A path that ends early is root as a whole and so has no parent.
        while (i < path.size() && parts < 2) {
            while (i < path.size() && !is_separator(path[i])) ++i;
            ++parts;
            if (i < path.size()) ++i;
        }
        root = i;
    } else if (!path.empty() && is_separator(path[0])) {
        root = 1;
    }
    std::size_t end = path.size();
    while (end > root && is_separator(path[end - 1])) --end;
    // Nothing is left beyond the root, so there is no parent. An empty path ends here too.
    if (end <= root) return "";
    std::size_t slash = end;
    while (slash > root && !is_separator(path[slash - 1])) --slash;
    // The last name sits directly on the root: the root is returned with its separator, since "C:"
    // would mean something other than "C:\". Without a root the path is a single relative name and
    // the answer is empty.
    if (slash <= root) return root ? std::string(path.substr(0, root)) : std::string();
    // A run of separators counts as one: "C:\a\\b" has slash 6, cut goes from 5 to 4, and the
    // result is "C:\a".
    std::size_t cut = slash - 1;
    while (cut > root && is_separator(path[cut - 1])) --cut;
    return std::string(path.substr(0, cut));
}

// Describes what the path leads to, so a link is followed; Folder::entry is the counterpart that
// describes the link itself. The common case needs no handle, and a file is opened only when the
// attributes show a reparse point. A link whose target is gone gives an error.
std::variant<FileInfo, std::string> file_info(const std::string& path) {
    const std::wstring w = wide(path);
    ::WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) return last_error_text();
    // The attribute query describes the reparse point itself, not its target, so its data can be
    // used directly only when this bit is clear.
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        FileInfo i;
        i.attributes = data.dwFileAttributes;
        i.size = (i.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : size_of(data.nFileSizeHigh, data.nFileSizeLow);
        i.last_write_ms = millis_of(data.ftLastWriteTime);
        return i;
    }
    // A link or junction: what it leads to. Opening for attributes only reads
    // nothing; backup semantics lets a folder be opened.
    real::Handle h(CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h) return last_error_text();
    return info_of_handle(h.get());
}

// ---------------------------------------------------------------- listing

struct FolderListing::State {
    ::HANDLE find = INVALID_HANDLE_VALUE;
    // FindFirstFileExW opens the search and delivers the first entry in one call. The entry waits
    // in first until next() hands it out, and this flag says that it is still waiting.
    bool have_first = false;
    ::WIN32_FIND_DATAW first{};
    ~State() {
        // A search handle is closed with FindClose, not CloseHandle.
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
    }
};

// Starts the search at once. Three outcomes are possible: a waiting first entry, an empty folder
// (no handle and no error), or a failure whose text goes to error_. As next() returns false for
// both of the last two, error_ is what tells them apart.
FolderListing::FolderListing(const std::string& path) : state_(std::make_unique<State>()) {
    std::wstring pattern = wide(path);
    // The pattern needs exactly one separator before the star: "C:\a" becomes "C:\a\*" and "C:\"
    // becomes "C:\*".
    if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
    pattern += L'*';
    // The basic level leaves out the short 8.3 names, which nothing here reads, and the large
    // fetch asks for bigger batches per query.
    state_->find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &state_->first, FindExSearchNameMatch, nullptr,
                                    FIND_FIRST_EX_LARGE_FETCH);
    if (state_->find != INVALID_HANDLE_VALUE) {
        state_->have_first = true;
        return;
    }
    // Saved before GetFileAttributesW below, which may replace the last error.
    const ::DWORD err = ::GetLastError();
    // A folder without any entry (a drive's root has no "." either).
    if (err == ERROR_FILE_NOT_FOUND) {
        const ::DWORD a = GetFileAttributesW(wide(path).c_str());
        // The same code could come from a path that is no folder, so only a confirmed folder
        // counts as an empty listing; all else reports the first error.
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return;
    }
    error_ = real::os_error_text(err);
}

// Defined here because the unique_ptr needs the complete State type to delete it.
FolderListing::~FolderListing() = default;

// Hands out the waiting first entry, then asks the system for one more at each call. out is
// overwritten only when the result is true. Entries are described as they stand in the folder:
// links are not followed.
bool FolderListing::next(FolderEntry& out) {
    State& s = *state_;
    if (s.find == INVALID_HANDLE_VALUE) return false;
    for (;;) {
        ::WIN32_FIND_DATAW fd;
        if (s.have_first) {
            fd = s.first;
            s.have_first = false;
        } else if (!FindNextFileW(s.find, &fd)) {
            return false;   // the end, or a listing error
        }
        const std::wstring_view name(fd.cFileName);
        // "." and ".." name the folder and its parent; passing them on would send a recursive walk
        // round in circles.
        if (name == L"." || name == L"..") continue;
        out.name = narrow(name);
        out.info.attributes = fd.dwFileAttributes;
        // dwReserved0 holds the reparse tag only when the attribute bit is set; otherwise its
        // content has no meaning, so 0 is stored.
        out.info.reparse_tag = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? fd.dwReserved0 : 0;
        out.info.size = size_of(fd.nFileSizeHigh, fd.nFileSizeLow);   // what the listing reports
        out.info.last_write_ms = millis_of(fd.ftLastWriteTime);
        return true;
    }
}

// The system's listing gives every entry's data at once.
bool FolderListing::next_brief(FolderEntry& out) {
    // Marks the entry as needing no second look, which is why complete() below has nothing to
    // fetch and simply agrees.
    out.complete = true;
    return next(out);
}

bool FolderListing::complete(FolderEntry&) { return true; }

// ---------------------------------------------------------------- files

File::~File() {
    if (handle_ != NONE) CloseHandle(as_handle(handle_));
}

// Takes over the other object's handle and leaves NONE behind, so that just one File closes it.
// The self-assignment check matters: without it the handle would be closed and then lost.
File& File::operator=(File&& o) noexcept {
    if (this != &o) {
        if (handle_ != NONE) CloseHandle(as_handle(handle_));
        handle_ = o.handle_;
        o.handle_ = NONE;
    }
    return *this;
}

std::variant<std::uint64_t, std::string> File::size() const {
    ::LARGE_INTEGER n;
    if (!GetFileSizeEx(as_handle(handle_), &n)) return last_error_text();
    // QuadPart is signed; a negative value becomes 0 rather than a huge unsigned number.
    return static_cast<std::uint64_t>(n.QuadPart > 0 ? n.QuadPart : 0);
}

// May return fewer bytes than asked for, so a caller wanting a full buffer has to loop; 0 stands
// for the end.
std::variant<std::size_t, std::string> File::read(char* buf, std::size_t n) {
    // ReadFile takes a 32-bit count. Requests are cut to 1 GiB, so a larger size_t cannot be
    // truncated to a small or zero count.
    const ::DWORD want = static_cast<::DWORD>(n > 0x40000000 ? 0x40000000 : n);
    ::DWORD got = 0;
    if (!ReadFile(as_handle(handle_), buf, want, &got, nullptr)) {
        const ::DWORD err = ::GetLastError();
        // A pipe whose writer has closed, or a read past the end, is an ordinary end of data and
        // not an error.
        if (err == ERROR_HANDLE_EOF || err == ERROR_BROKEN_PIPE) return std::size_t(0);
        return real::os_error_text(err);
    }
    return static_cast<std::size_t>(got);
}

// Writes in pieces of at most 1 GiB and continues from what was really written: 0x50000000 bytes
// go out as 0x40000000 and then 0x10000000, if the system takes each piece whole. After an error
// the part already written stays in the file. Empty data succeeds without a call.
std::optional<std::string> File::write_all(std::string_view data) {
    std::size_t off = 0;
    while (off < data.size()) {
        const std::size_t left = data.size() - off;
        const ::DWORD n = static_cast<::DWORD>(left > 0x40000000 ? 0x40000000 : left);
        ::DWORD done = 0;
        if (!WriteFile(as_handle(handle_), data.data() + off, n, &done, nullptr)) return last_error_text();
        // A write that succeeds but moves nothing would otherwise keep this loop running for ever.
        if (done == 0) return real::os_error_text(ERROR_WRITE_FAULT);
        off += done;
    }
    return std::nullopt;
}

std::optional<std::string> File::flush() {
    if (!FlushFileBuffers(as_handle(handle_))) return last_error_text();
    return std::nullopt;
}

std::optional<std::string> File::close() {
    const ::HANDLE h = as_handle(handle_);
    // Cleared before the call, so the destructor does not close the handle a second time, even
    // when CloseHandle fails. Unlike the destructor, this method lets the caller see that failure.
    handle_ = NONE;
    if (!CloseHandle(h)) return last_error_text();
    return std::nullopt;
}

// Fills one of three results: file, error, or not_regular for something that exists but is not a
// file on disk. The path is checked before opening, and the open handle is checked again
// afterwards. Links are followed.
OpenedForReading open_regular_file(const std::string& path) {
    OpenedForReading r;
    const std::wstring w = wide(path);
    // Look before opening: opening a device or a pipe can block or have effects.
    ::WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(w.c_str(), GetFileExInfoStandard, &data)) {
        r.error = last_error_text();
        return r;
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        r.not_regular = true;
        return r;
    }
    // A folder cannot be opened this way: the system's own refusal is the answer.
    const ::HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, SHARE_ALL, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        r.error = last_error_text();
        return r;
    }
    // f owns the handle from here on, so each early return below closes it.
    File f(reinterpret_cast<std::intptr_t>(h));
    // The path may have changed between the two looks.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        r.not_regular = true;
        return r;
    }
    const auto info = info_of_handle(h);
    if (const auto* e = std::get_if<std::string>(&info)) {
        r.error = *e;
        return r;
    }
    if (std::get<FileInfo>(info).attributes & FILE_ATTRIBUTE_DIRECTORY) {
        r.error = real::os_error_text(ERROR_ACCESS_DENIED);
        return r;
    }
    r.file = std::move(f);
    return r;
}

// The profile's folders keep their files to the user: OwnerOnly needs nothing more.
std::variant<File, std::string> create_file(const std::string& path, Access) {
    // Opened or created, then emptied: unlike CREATE_ALWAYS this also
    // replaces the content of a hidden or system file, and keeps its
    // attributes, as an emptying open does elsewhere.
    const ::HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error_text();
    File f(reinterpret_cast<std::intptr_t>(h));
    // SetEndOfFile cuts the file at the current position, which is 0 right after opening. A device
    // or pipe has no length to cut and is left alone. On failure the error text is built before f
    // closes the handle.
    if (GetFileType(h) == FILE_TYPE_DISK && !SetEndOfFile(h)) return last_error_text();
    return f;
}

// Tries the whole path first and climbs only when a parent is missing. For "C:\a\b\c" with only
// "C:\a" present, the first try fails, the call for "C:\a\b" fails for no reason of its own and
// succeeds, and then "c" is created. A folder that already exists counts as success; folders made
// before a later failure are not removed.
std::optional<std::string> create_folders(const std::string& path, Access access) {
    const std::wstring w = wide(path);
    if (CreateDirectoryW(w.c_str(), nullptr)) return std::nullopt;
    ::DWORD err = ::GetLastError();
    if (err == ERROR_ALREADY_EXISTS) {
        // The name is taken, perhaps by a file: only a folder, or a link to one, satisfies the
        // caller.
        const ::DWORD a = GetFileAttributesW(w.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
        return real::os_error_text(err);
    }
    // Only a missing parent can be cured by creating parents; any other error, such as denied
    // access, is final.
    if (err != ERROR_PATH_NOT_FOUND) return real::os_error_text(err);
    const std::string parent = parent_path(path);
    // Ends the recursion at the root or at a lone relative name.
    if (parent.empty() || parent == path) return real::os_error_text(err);
    if (auto e = create_folders(parent, access)) return e;
    if (CreateDirectoryW(w.c_str(), nullptr)) return std::nullopt;
    err = ::GetLastError();
    // Someone else may have created the folder since the first try; that is as good as having
    // created it here.
    if (err == ERROR_ALREADY_EXISTS) {
        const ::DWORD a = GetFileAttributesW(w.c_str());
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    }
    return real::os_error_text(err);
}

std::optional<std::string> remove_file(const std::string& path) {
    if (!DeleteFileW(wide(path).c_str())) return last_error_text();
    return std::nullopt;
}

std::optional<std::string> replace_file(const std::string& from, const std::string& to) {
    // Without the flag that allows copying, a move to another volume fails instead of turning into
    // a copy and delete. Write-through makes the call return only once the move has reached the
    // disk.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return last_error_text();
    return std::nullopt;
}

std::optional<std::string> move_no_replace(const std::string& from, const std::string& to) {
    // With no replace flag, an existing target makes the call fail and both files stay as they
    // were.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH)) return last_error_text();
    return std::nullopt;
}

std::optional<std::string> copy_file(const std::string& from, const std::string& to, bool replace, bool flush,
                                     Access) {
    const std::wstring wto = wide(to);
    // The system's last argument means "fail if it exists", the opposite of replace.
    if (!CopyFileW(wide(from).c_str(), wto.c_str(), replace ? FALSE : TRUE)) return last_error_text();
    if (flush) {
        // CopyFileW leaves no handle behind, and FlushFileBuffers needs one with write access, so
        // the copy is opened again. If this step fails, an error is returned but the copy remains.
        real::Handle h(CreateFileW(wto.c_str(), GENERIC_WRITE, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                   nullptr));
        if (!h) return last_error_text();
        if (!FlushFileBuffers(h.get())) return last_error_text();
    }
    return std::nullopt;
}

std::optional<std::string> hard_link(const std::string& existing, const std::string& new_name) {
    // The system takes the new name first, the reverse of this function's order.
    if (!CreateHardLinkW(wide(new_name).c_str(), wide(existing).c_str(), nullptr)) return last_error_text();
    return std::nullopt;
}

// Volume serial and file index together identify the file whatever its name, while size and write
// time show a change of content. The time is kept in nanoseconds since 1970, one tick being 100
// ns, and so is finer than the milliseconds of FileInfo.
std::variant<FileStamp, std::string> File::stamp() const {
    ::BY_HANDLE_FILE_INFORMATION i;
    if (!GetFileInformationByHandle(as_handle(handle_), &i)) return last_error_text();
    const long long ticks = static_cast<long long>(
        (static_cast<unsigned long long>(i.ftLastWriteTime.dwHighDateTime) << 32) | i.ftLastWriteTime.dwLowDateTime);
    return FileStamp{i.dwVolumeSerialNumber, (static_cast<std::uint64_t>(i.nFileIndexHigh) << 32) | i.nFileIndexLow,
                     size_of(i.nFileSizeHigh, i.nFileSizeLow), (ticks - EPOCH_DIFFERENCE) * 100};
}

// The user's profile folders keep their files to the user; on Windows the
// folder is reached by its path, and its entries are looked at and opened
// without following a reparse point.
struct Folder::State {
    std::string path;
};

Folder::Folder() = default;
Folder::~Folder() = default;
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;

bool Folder::is_open() const { return state_ != nullptr; }
const std::string& Folder::path() const {
    // The method returns a reference, so a closed folder needs a string that outlives the call.
    static const std::string none;
    return state_ ? state_->path : none;
}

namespace {

// Accepts a single entry name only. Separators and ".." would lead out of the folder, and a colon
// would name a drive or an alternate stream, as in "a:b". The Folder methods that take a name
// check it here before joining it to the path.
bool plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// Creates the folder if needed and then looks at what the path really names. The returned folder
// has no state yet; open_private_folder supplies it once neither error nor unsafe is set.
OpenedFolder open_checked(const std::string& path) {
    OpenedFolder r;
    if (auto err = create_folders(path, Access::OwnerOnly)) {
        r.error = *err;
        return r;
    }
    const ::DWORD a = GetFileAttributesW(wide(path).c_str());
    if (a == INVALID_FILE_ATTRIBUTES) {
        r.error = last_error_text();
        return r;
    }
    // These attributes belong to the link itself, so a link to a folder is caught here although
    // create_folders accepts it as existing.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) r.unsafe = Unsafe::Link;
    else if (!(a & FILE_ATTRIBUTE_DIRECTORY)) r.unsafe = Unsafe::NotFolder;
    if (r.unsafe != Unsafe::None) return r;
    r.folder = Folder();
    return r;
}

}  // namespace

struct FolderAccess {
    static void set(Folder& f, std::string path) {
        // A Folder counts as open once it has a state, so this is called only after the checks
        // have passed.
        f.state_ = std::make_unique<Folder::State>();
        f.state_->path = std::move(path);
    }
};

OpenedFolder open_private_folder(const std::string& path) {
    OpenedFolder r = open_checked(path);
    if (r.unsafe == Unsafe::None && r.error.empty()) FolderAccess::set(r.folder, path);
    return r;
}

OpenedFolder open_private_folder(const Folder& parent, const std::string& name) {
    if (!parent.is_open() || !plain_name(name)) {
        OpenedFolder r;
        r.error = real::os_error_text(ERROR_INVALID_NAME);
        return r;
    }
    // The child goes through the same creation and checks as a folder given by its full path.
    return open_private_folder(join(parent.path(), name));
}

std::variant<FileInfo, std::string> Folder::entry(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return real::os_error_text(ERROR_INVALID_NAME);
    ::WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(join(path(), name)).c_str(), GetFileExInfoStandard, &data)) return last_error_text();
    FileInfo i;
    i.attributes = data.dwFileAttributes;
    i.size = (i.attributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : size_of(data.nFileSizeHigh, data.nFileSizeLow);
    i.last_write_ms = millis_of(data.ftLastWriteTime);
    // This query does not return the tag, so every reparse point is given the symlink's tag,
    // whatever its own.
    if (i.attributes & FILE_ATTRIBUTE_REPARSE_POINT) i.reparse_tag = IO_REPARSE_TAG_SYMLINK;
    return i;
}

std::variant<FileStamp, std::string> Folder::stamp(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return real::os_error_text(ERROR_INVALID_NAME);
    // The two flags allow a folder to be opened and keep a link from being followed: the stamp is
    // that of the entry itself.
    real::Handle h(CreateFileW(wide(join(path(), name)).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h) return last_error_text();
    // release() passes the handle on to f, which closes it; otherwise both objects would.
    File f(reinterpret_cast<std::intptr_t>(h.release()));
    return f.stamp();
}

OpenedForReading Folder::open_regular(const std::string& name) const {
    OpenedForReading r;
    const auto info = entry(name);
    if (const auto* err = std::get_if<std::string>(&info)) {
        r.error = *err;
        return r;
    }
    // open_regular_file follows links, so an entry that is a reparse point is turned away before
    // it is called.
    if (std::get<FileInfo>(info).attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) {
        r.not_regular = true;
        return r;
    }
    return open_regular_file(join(path(), name));
}

std::variant<File, std::string> Folder::create_new(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return real::os_error_text(ERROR_INVALID_NAME);
    // CREATE_NEW checks and creates in one step: when the name exists, even as a link, the call
    // fails and nothing is overwritten.
    const ::HANDLE h = CreateFileW(wide(join(path(), name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error_text();
    return File(reinterpret_cast<std::intptr_t>(h));
}

std::optional<std::string> Folder::remove(const std::string& name) const {
    if (!is_open() || !plain_name(name)) return real::os_error_text(ERROR_INVALID_NAME);
    return remove_file(join(path(), name));
}

std::optional<std::string> Folder::rename(const std::string& from, const std::string& to, bool replace) const {
    if (!is_open() || !plain_name(from) || !plain_name(to)) return real::os_error_text(ERROR_INVALID_NAME);
    return replace ? replace_file(join(path(), from), join(path(), to)) : move_no_replace(join(path(), from), join(path(), to));
}

std::optional<std::string> Folder::link(const std::string& existing, const std::string& new_name) const {
    if (!is_open() || !plain_name(existing) || !plain_name(new_name)) return real::os_error_text(ERROR_INVALID_NAME);
    return hard_link(join(path(), existing), join(path(), new_name));
}

std::vector<FolderEntry> Folder::entries() const {
    std::vector<FolderEntry> out;
    // A folder that is not open and one that cannot be listed both give an empty vector.
    if (!is_open()) return out;
    FolderListing listing(path());
    FolderEntry e;
    while (listing.next(e)) out.push_back(e);
    return out;
}

std::optional<std::string> resolved_path(const std::string& path) {
    // The longest part of the path that exists, resolved by the system; the
    // rest is kept as given.
    std::string head = path;
    std::string tail;
    // Each round tries to open head. When that fails, for whatever reason, the last name moves
    // from head to tail. With only "C:\a" present, "C:\a\b\c" opens on the third try with tail
    // "b\c", give or take the separator join uses.
    for (;;) {
        real::Handle h(CreateFileW(wide(head).c_str(), FILE_READ_ATTRIBUTES, SHARE_ALL, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (h) {
            std::wstring buf(1024, L'\0');
            ::DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<::DWORD>(buf.size()),
                                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            // When the buffer is too small, the call returns the size it needs, and a second try
            // with that size follows. On success n is the length without the final null and so
            // smaller than the buffer.
            if (n >= buf.size()) {
                buf.resize(n + 1);
                n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<::DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
            }
            if (n == 0 || n >= buf.size()) return std::nullopt;
            buf.resize(n);
            // Without the long-path prefix: \\?\C:\x is C:\x, \\?\UNC\s\x is \\s\x.
            if (buf.rfind(L"\\\\?\\UNC\\", 0) == 0) buf = L"\\\\" + buf.substr(8);
            else if (buf.rfind(L"\\\\?\\", 0) == 0) buf = buf.substr(4);
            std::string out = narrow(buf);
            if (!tail.empty()) out = join(out, tail);
            return out;
        }
        const std::string parent = parent_path(head);
        // Even the root could not be opened, or a relative path has run out of names: there is
        // nothing to resolve against.
        if (parent.empty() || parent == head) return std::nullopt;
        // The parent may or may not end in a separator ("C:\" against "C:\a"), so the leftover is
        // trimmed on both sides.
        std::string name = head.substr(parent.size());
        while (!name.empty() && is_separator(name.front())) name.erase(0, 1);
        while (!name.empty() && is_separator(name.back())) name.pop_back();
        tail = tail.empty() ? name : join(name, tail);
        head = parent;
    }
}

}  // namespace win::fs
