#include "files.h"

#include "os_error.h"
#include "platform/shell.h"
#include "platform/win/known_folders.h"
#include "platform/win/programs.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"

#include <dirent.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace files {

const char* const NOT_A_REGULAR_FILE = "ce chemin ne désigne pas un fichier ordinaire";

json to_json(const DirEntry& e) {
    json o = json::object();
    o["name"] = e.name;
    o["path"] = e.path;
    o["is_dir"] = e.is_dir;
    o["modified"] = e.modified;
    o["size"] = e.size;
    return o;
}

json to_json(const std::vector<DirEntry>& entries) {
    json a = json::array();
    for (const auto& e : entries) a.push_back(to_json(e));
    return a;
}

std::string serialize_dir_entries(const std::vector<DirEntry>& entries) { return to_compact_json(to_json(entries)); }

std::int64_t unix_seconds(std::chrono::system_clock::time_point t) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
    // duration_cast truncates towards zero: a time just before the epoch gives 0 too.
    return s > 0 ? s : 0;
}

std::int64_t unix_seconds(const struct timespec& t) { return t.tv_sec > 0 ? t.tv_sec : 0; }

std::int64_t unix_millis(const struct timespec& t) {
    if (t.tv_sec < 0) return 0;
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

std::int64_t unix_millis(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return 0;
    return unix_millis(st.st_mtim);
}

FileRead read_regular_file(const std::string& path, std::optional<std::uint64_t> limit) {
    FileRead r;
    const auto fail = [&](int err) {
        r.error = os::error_text(err);
        return r;
    };
    // Look before opening: opening a device or a pipe can block or have effects.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return fail(errno);
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        r.error = NOT_A_REGULAR_FILE;
        return r;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // The path may have changed between the two looks.
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) {
        r.error = S_ISDIR(st.st_mode) ? os::error_text(EISDIR) : NOT_A_REGULAR_FILE;
        return r;
    }
    const std::uint64_t reported = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    if (limit && reported > *limit) {
        r.too_large = true;
        return r;
    }
    const std::uint64_t cap = limit ? *limit + 1 : UINT64_MAX;
    std::string data;
    data.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(reported, cap)));
    std::size_t chunk = 1 << 16;
    while (data.size() < cap) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, cap - data.size()));
        const std::size_t old = data.size();
        data.resize(old + want);
        const ssize_t n = ::read(fd, data.data() + old, want);
        if (n < 0) {
            if (errno == EINTR) {
                data.resize(old);
                continue;
            }
            return fail(errno);
        }
        data.resize(old + static_cast<std::size_t>(n));
        if (n == 0) break;
        if (chunk < (1u << 22)) chunk *= 2;
    }
    if (limit && data.size() > *limit) {
        r.too_large = true;
        return r;
    }
    r.ok = true;
    r.data = std::move(data);
    return r;
}

}  // namespace files

namespace commands {

namespace {

// Unicode white space, as a trim of the arguments text sees it.
std::size_t white_space_len(const std::string& s, std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
    if (c == 0xC2 && (at(1) == 0x85 || at(1) == 0xA0)) return 2;
    if (c == 0xE1 && at(1) == 0x9A && at(2) == 0x80) return 3;   // U+1680
    if (c == 0xE2 && at(1) == 0x80 && ((at(2) >= 0x80 && at(2) <= 0x8A) || at(2) == 0xA8 || at(2) == 0xA9 ||
                                       at(2) == 0xAF))
        return 3;   // U+2000..U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;   // U+205F
    if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;   // U+3000
    return 0;
}

bool is_blank_text(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t n = white_space_len(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::optional<std::string> env_text(const char* name, std::string& error) {
    const char* v = std::getenv(name);
    if (!v) {
        error = "environment variable not found";
        return std::nullopt;
    }
    if (!win::is_valid_utf8(v)) {
        error = "environment variable was not valid unicode: \"" + win::utf8_lossy(v) + "\"";
        return std::nullopt;
    }
    return std::string(v);
}

// %APPDATA%\Microsoft\Windows\Themes\TranscodedWallpaper, in native spelling.
std::string transcoded_wallpaper(const std::string& appdata) {
    return appdata + "/Microsoft/Windows/Themes/TranscodedWallpaper";
}

bool path_exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

std::string trim_blanks(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n\v\f");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r\n\v\f");
    return s.substr(b, e - b + 1);
}

}  // namespace

CommandResult launch(const std::string& target, const std::optional<std::string>& args) {
    std::optional<std::string> extra;
    if (args && !is_blank_text(*args)) extra = *args;   // handed on untrimmed, as one argument
    auto composed = win::cmd_start_launch(target, extra);
    if (auto* refused = std::get_if<std::string>(&composed)) return CommandResult::failure(*refused);
    if (auto err = win::start_program(std::get<win::ProgramLaunch>(composed))) return CommandResult::failure(*err);
    return CommandResult::success();
}

CommandResult list_dir(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return CommandResult::failure(os::error_text(errno));
    struct Closer {
        DIR* d;
        ~Closer() { ::closedir(d); }
    } closer{dir};
    const int dfd = ::dirfd(dir);
    const bool ends_with_sep = !path.empty() && path.back() == '/';
    std::vector<files::DirEntry> out;
    std::size_t looked_at = 0;
    while (looked_at < files::LIST_DIR_LIMIT) {
        errno = 0;
        const dirent* d = ::readdir(dir);
        if (!d) break;   // the end, or a listing error: what was read stands
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (name[0] == '.') {
            ++looked_at;
            continue;
        }
        struct stat st;
        if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // an entry in error
        ++looked_at;
        files::DirEntry e;
        e.name = win::utf8_lossy(name);
        e.path = win::utf8_lossy(ends_with_sep ? path + name : path + "/" + name);
        e.is_dir = S_ISDIR(st.st_mode);
        e.modified = files::unix_seconds(st.st_mtim);
        e.size = e.is_dir ? 0 : static_cast<std::uint64_t>(st.st_size);
        out.push_back(std::move(e));
    }
    return CommandResult::success(files::to_json(out));
}

CommandResult allow_dir(const std::string& path) {
    auto& sh = shell::app_shell();
    if (auto err = sh.allow_dir(path)) return CommandResult::failure(*err);
    // The resolved spelling too (links followed), so a file reached under
    // either spelling is served. The folder need not exist: the part of the
    // path that does is resolved, the rest kept.
    std::error_code ec;
    const auto resolved = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    if (!ec && !resolved.empty() && resolved.string() != path) {
        if (auto err = sh.allow_dir(resolved.string())) return CommandResult::failure(*err);
    }
    return CommandResult::success();
}

CommandResult desktop_dir() {
    const auto p = win::known_folder_path(win::FOLDERID_Desktop);
    if (!p) return CommandResult::failure("unknown path");
    return CommandResult::success(win::utf8_lossy(*p));
}

CommandResult read_text_file(const std::string& path) {
    auto r = files::read_regular_file(path, files::TEXT_FILE_LIMIT);
    if (r.too_large) return CommandResult::failure("fichier trop volumineux");
    if (!r.ok) return CommandResult::failure(r.error);
    if (!win::is_valid_utf8(r.data)) return CommandResult::failure("stream did not contain valid UTF-8");
    return CommandResult::success(std::move(r.data));
}

CommandResult write_text_file(const std::string& path, const std::string& content) {
    // O_NONBLOCK: a named pipe without a reader fails at once instead of
    // holding the main thread; it changes nothing for a regular file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return CommandResult::failure(os::error_text(errno));
    if (const int e = os::write_all(fd, content)) {
        ::close(fd);
        return CommandResult::failure(os::error_text(e));
    }
    if (::close(fd) != 0 && errno != EINTR) return CommandResult::failure(os::error_text(errno));
    return CommandResult::success();
}

CommandResult read_image_b64(const std::string& path) {
    auto r = files::read_regular_file(path, files::IMAGE_FILE_LIMIT);
    if (r.too_large) return CommandResult::failure("Image trop volumineuse (40 Mo max)");
    if (!r.ok) return CommandResult::failure(r.error);
    const std::size_t len = sodium_base64_ENCODED_LEN(r.data.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(len, '\0');
    sodium_bin2base64(out.data(), len, reinterpret_cast<const unsigned char*>(r.data.data()), r.data.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(len - 1);   // the terminating NUL
    return CommandResult::success(std::move(out));
}

CommandResult windows_wallpaper() { return windows_wallpaper_within(files::REG_TOOL_TIME_LIMIT); }

CommandResult windows_wallpaper_within(std::chrono::milliseconds limit) {
    const auto reg = win::program_launch("reg", {"query", "HKCU\\Control Panel\\Desktop", "/v", "WallPaper"});
    const auto run = win::run_program(reg, limit);
    if (run.status == win::ProgramOutput::Status::NotStarted) return CommandResult::failure(run.error);
    if (run.status == win::ProgramOutput::Status::Finished) {
        const std::string text = win::utf8_lossy(run.output);
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const auto first = line.find("REG_SZ");
            if (first != std::string::npos) {
                const auto from = first + 6;
                const auto next = line.find("REG_SZ", from);
                const std::string value =
                    trim_blanks(line.substr(from, next == std::string::npos ? std::string::npos : next - from));
                if (!value.empty() && path_exists(value)) return CommandResult::success(value);
                break;   // only the first such line counts
            }
            if (end == text.size()) break;
            start = end + 1;
        }
    }
    // A tool that ran past its bound counts as no answer: fall back as for any other.
    std::string env_error;
    const auto appdata = env_text("APPDATA", env_error);
    if (!appdata) return CommandResult::failure(env_error);
    const std::string copy = transcoded_wallpaper(*appdata);
    if (path_exists(copy)) return CommandResult::success(win::utf8_lossy(copy));
    return CommandResult::failure("Fond d'écran Windows introuvable");
}

CommandResult desktop_wallpaper_stamp() {
    constexpr win::UINT UNITS = 520;
    win::WCHAR buf[UNITS] = {};
    std::string p;
    if (win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, UNITS, buf, 0)) {
        std::size_t n = 0;
        while (n < UNITS && buf[n] != 0) ++n;
        p = win::utf16_to_utf8(std::u16string_view(buf, n));
    }
    std::string ignored;
    const auto appdata = env_text("APPDATA", ignored);
    const std::int64_t t = appdata ? files::unix_millis(transcoded_wallpaper(*appdata)) : 0;
    const std::int64_t w = p.empty() ? 0 : files::unix_millis(p);
    return CommandResult::success(p + "|" + std::to_string(w) + "|" + std::to_string(t));
}

}  // namespace commands
