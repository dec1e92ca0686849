/*
 * Stages a new executable in a temporary file next to the old one and swaps it in with a rename.
 * Written bytes go to the disk, to a running hash and, for the first 64, to a kept header that is
 * tested before the swap. The object owns both descriptor and file, and its destructor removes
 * whatever was not put in place. Callers write everything, take the hash once, then place the
 * file.
 */
#include "install.h"

#include "../../base/os_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace updater {

std::string install_failure_text(const std::string& why) { return "Installation impossible : " + why; }

// Twenty bytes reach the end of the machine field. Both fields are little-endian: bytes 16-17 of
// 03 00 give type 3, and bytes 18-19 of 3e 00 give machine 62.
bool is_x86_64_elf(std::string_view head) {
    if (head.size() < 20) return false;
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    if (byte(0) != 0x7f || head.substr(1, 3) != "ELF") return false;
    if (byte(4) != 2 /* 64-bit */ || byte(5) != 1 /* little-endian */ || byte(6) != 1) return false;
    const unsigned type = byte(16) | (byte(17) << 8);
    const unsigned machine = byte(18) | (byte(19) << 8);
    return (type == 2 /* executable */ || type == 3 /* position-independent */) && machine == 62 /* x86-64 */;
}

namespace {

// "/opt/app/prog" gives "/opt/app", "/prog" gives "/", and a bare "prog" gives ".".
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::size_t HEAD_BYTES = 64;

}  // namespace

std::variant<std::unique_ptr<StagedPackage>, std::string> StagedPackage::create_beside(const std::string& exe_path) {
    if (exe_path.empty()) return install_failure_text("chemin du programme inconnu");
    std::string tmpl = folder_of(exe_path) + "/.ombrelune-update-XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    // mkostemp creates the file with O_EXCL and mode 0600.
    const int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return install_failure_text(os::error_text(errno));
    return std::unique_ptr<StagedPackage>(new StagedPackage(fd, std::string(buf.data()), exe_path));
}

StagedPackage::StagedPackage(int fd, std::string path, std::string target)
    : fd_(fd), path_(std::move(path)), target_(std::move(target)) {}

StagedPackage::~StagedPackage() {
    if (fd_ >= 0) ::close(fd_);
    if (!placed_) ::unlink(path_.c_str());
}

std::optional<std::string> StagedPackage::write(std::string_view bytes) {
    // Pieces may be of any size: after a first one of 10 bytes, the next adds at most 54.
    if (head_.size() < HEAD_BYTES) head_.append(bytes.substr(0, HEAD_BYTES - head_.size()));
    hasher_.update(bytes);
    if (int err = os::write_all(fd_, bytes)) return install_failure_text(os::error_text(err));
    return std::nullopt;
}

PackageHash StagedPackage::hash() { return hasher_.finish(); }

std::optional<std::string> StagedPackage::put_in_place() {
    if (!is_x86_64_elf(head_)) return install_failure_text("le paquet n'est pas un programme x86-64 (en-tête ELF)");
    // The data must be on disk before the rename, or a crash could leave the program's name on an
    // incomplete file.
    if (::fsync(fd_) != 0 || ::fchmod(fd_, 0755) != 0) return install_failure_text(os::error_text(errno));
    if (::close(fd_) != 0) {
        // Linux frees the descriptor even when close fails, so the destructor must not close it
        // again.
        fd_ = -1;
        return install_failure_text(os::error_text(errno));
    }
    fd_ = -1;
    if (::rename(path_.c_str(), target_.c_str()) != 0) return install_failure_text(os::error_text(errno));
    // Set only after the rename succeeded; until then the destructor deletes the staged file. A
    // failure to sync the folder is not reported, as the new program is already in place.
    placed_ = true;
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

}  // namespace updater
