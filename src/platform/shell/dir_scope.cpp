// The folders the file-serving scheme may serve, matched on whole path
// components of canonical paths.
#include "dir_scope.h"

#include "../../base/os_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace shell {

std::variant<std::string, std::string> canonical_path(const std::string& path) {
    if (path.empty()) return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(ENOENT));
    if (path.find('\0') != std::string::npos)
        return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(EINVAL));
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf))
        return std::variant<std::string, std::string>(std::in_place_index<1>, os::error_text(errno));
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::string(buf));
}

bool DirScope::inside(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty()) return false;
    if (folder == "/") return path[0] == '/';
    if (path.size() < folder.size()) return false;
    if (path.compare(0, folder.size(), folder) != 0) return false;
    return path.size() == folder.size() || path[folder.size()] == '/';
}

std::string lexically_normal_path(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
}

std::optional<std::string> DirScope::allow(const std::string& path) {
    if (path.empty()) return std::string("chemin vide");
    if (path.find('\0') != std::string::npos) return std::string("chemin invalide");
    if (path[0] != '/') return "chemin relatif refusé : " + path;
    // The folder as given (its characters literal, "." and ".." resolved by
    // name) and, when it exists, its canonical form with links followed.
    std::vector<std::string> forms{lexically_normal_path(path)};
    auto canon = canonical_path(path);
    if (canon.index() == 0) forms.push_back(std::get<0>(canon));
    std::lock_guard<std::mutex> lk(m_);
    for (const auto& f : forms)
        if (std::find(folders_.begin(), folders_.end(), f) == folders_.end()) folders_.push_back(f);
    return std::nullopt;
}

std::optional<std::string> DirScope::resolve_inside(const std::string& path) const {
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) return std::nullopt;
    // A file is judged by where it really is: links are followed first, so a
    // link inside an allowed folder never opens a file outside it.
    auto canon = canonical_path(path);
    const std::string c = canon.index() == 0 ? std::get<0>(canon) : lexically_normal_path(path);
    std::lock_guard<std::mutex> lk(m_);
    for (const auto& f : folders_)
        if (inside(f, c)) return c;
    return std::nullopt;
}

bool DirScope::allows(const std::string& path) const { return resolve_inside(path).has_value(); }

DirScope::OpenedFile DirScope::open_inside(const std::string& path) const {
    using Status = OpenedFile::Status;
    OpenedFile out;
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos) {
        out.status = Status::Refused;
        return out;
    }
    // Never waits: a named pipe opens at once and is then refused by its type.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Nothing was opened: the name decides between refused and missing.
        out.status = resolve_inside(path) ? Status::Missing : Status::Refused;
        return out;
    }
    auto fail = [&](Status s) {
        ::close(fd);
        out.status = s;
        return out;
    };
    // The descriptor's own path: where the opened file is, whatever the name
    // given now leads to.
    char real[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), real, sizeof real - 1);
    if (n <= 0) return fail(Status::Refused);
    real[n] = '\0';
    const std::string where(real);
    bool allowed = false;
    {
        std::lock_guard<std::mutex> lk(m_);
        for (const auto& f : folders_)
            if (inside(f, where)) allowed = true;
    }
    if (!allowed) return fail(Status::Refused);
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(Status::NotRegular);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.status = Status::Opened;
    out.fd = fd;
    out.real_path = where;
    out.size = static_cast<std::uint64_t>(st.st_size);
    return out;
}

std::vector<std::string> DirScope::folders() const {
    std::lock_guard<std::mutex> lk(m_);
    return folders_;
}

}  // namespace shell
