// The system information calls of the Linux backend: this machine's
// /proc, mount table and statvfs, or the fixture's model (system_info.h).
#include "system_info.h"

#include "../handles.h"
#include "../system_info.h"
#include "../text.h"
#include "model/errors.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

namespace win {

namespace {

struct ModelVolume {
    std::string root;
    std::string label;
    UINT type = DRIVE_FIXED;
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    bool readable = true;
};

struct ModelInterface {
    std::string alias;
    std::uint64_t in = 0;
    std::uint64_t out = 0;
};

// A parsed "system" section. While MODEL holds one, the calls below answer from it and leave /proc
// and the mount table unread, so zero or empty fields are answers of their own, not a cue to ask
// the machine.
struct Model {
    std::vector<double> idle;
    bool memory_fails = false;
    std::uint64_t mem_total = 0;
    std::uint64_t mem_available = 0;
    std::vector<ModelVolume> volumes;
    std::vector<ModelInterface> interfaces;
};

// Guards MODEL, which system_load may replace while another thread is inside a call. The calls
// copy what they need, or finish with it, before letting go.
std::mutex MODEL_MUTEX;
std::optional<Model> MODEL;   // none: this machine
std::atomic<unsigned long> COLLECTS{0};

const char16_t* const IDLE_COUNTER = u"\\Processor(_Total)\\% Idle Time";

// A file that cannot be opened gives an empty string, and the callers take that as no data: no
// processor times, zero memory, no drives, not removable.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ------------------------------------------------------------ the model

std::uint64_t count(const json& v, const char* key) {
    // An absent key counts as 0. A value present must be a non-negative integer: 4096 passes,
    // while -1, 1.5 and "4096" throw, naming the key.
    if (!v.contains(key)) return 0;
    const auto& n = v[key];
    if (!n.is_number_unsigned() && !(n.is_number_integer() && n.get<std::int64_t>() >= 0))
        throw std::runtime_error(std::string("system: ") + key + " must be a whole number of bytes");
    return n.get<std::uint64_t>();
}

UINT drive_type(const std::string& name) {
    static const std::map<std::string, UINT> types = {{"removable", DRIVE_REMOVABLE}, {"fixed", DRIVE_FIXED},
                                                      {"remote", DRIVE_REMOTE},       {"cdrom", DRIVE_CDROM},
                                                      {"ramdisk", DRIVE_RAMDISK}};
    const auto it = types.find(name);
    if (it == types.end()) throw std::runtime_error("system: unknown volume type " + name);
    return it->second;
}

// Builds a whole Model before anything is replaced. Its own checks throw std::runtime_error, while
// a missing "root" or a value of the wrong JSON type throws json::exception, which system_load
// turns into the same kind of error.
Model parse_model(const json& s) {
    if (!s.is_object()) throw std::runtime_error("system: the section must be an object");
    Model m;
    for (const auto& v : s.value("idle", json::array())) {
        if (v.is_number()) m.idle.push_back(v.get<double>());
        else if (v == "nan") m.idle.push_back(std::numeric_limits<double>::quiet_NaN());
        else throw std::runtime_error("system: idle shares are numbers or \"nan\"");
    }
    const json mem = s.value("memory", json::object());
    if (mem == "fail") {
        m.memory_fails = true;
    } else {
        m.mem_total = count(mem, "total");
        m.mem_available = count(mem, "available");
    }
    for (const auto& v : s.value("volumes", json::array())) {
        ModelVolume vol;
        vol.root = v.at("root").get<std::string>();
        vol.label = v.value("label", "");
        vol.type = drive_type(v.value("type", "fixed"));
        vol.total = count(v, "total");
        vol.free = count(v, "free");
        vol.readable = v.value("readable", true);
        m.volumes.push_back(std::move(vol));
    }
    for (const auto& v : s.value("interfaces", json::array()))
        m.interfaces.push_back({v.value("alias", ""), count(v, "in"), count(v, "out")});
    return m;
}

// ------------------------------------------------------------ this machine

struct CpuTimes {
    // Clock ticks added up since boot, so a share comes from the difference of two readings.
    std::uint64_t idle = 0;
    std::uint64_t total = 0;
};

std::optional<CpuTimes> machine_cpu_times() {
    std::istringstream in(read_file("/proc/stat"));
    std::string label;
    in >> label;
    // The summed line of all processors comes first and is labelled exactly "cpu"; "cpu0" and its
    // like are single processors.
    if (label != "cpu") return std::nullopt;
    // user nice system idle iowait irq softirq steal (guest time is in user's)
    std::uint64_t v[8] = {};
    for (auto& x : v)
        if (!(in >> x)) return std::nullopt;
    CpuTimes t;
    t.idle = v[3] + v[4];
    for (auto x : v) t.total += x;
    return t;
}

std::optional<std::uint64_t> meminfo_bytes(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The key with its colon must open the line, so a longer name that starts the same does
        // not match. "MemTotal:  2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.rfind(key + ":", 0) != 0) continue;
        std::istringstream fields(line.substr(key.size() + 1));
        std::uint64_t kib = 0;
        if (fields >> kib) return kib * 1024;
    }
    return std::nullopt;
}

// \ooo octal escapes of the mount table (\040 blank, \011 tab, \012, \134).
std::string unescape_octal(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Needs three characters after the backslash: "/mnt/a\040b" becomes "/mnt/a b". A
        // backslash without three octal digits behind it is copied as it stands.
        if (s[i] == '\\' && i + 3 < s.size()) {
            const std::string digits = s.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// \xHH escapes of udev's link names (\x20 blank).
std::string unescape_hex(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // isxdigit is undefined for negative values other than EOF, and a UTF-8 byte in a label
        // can be negative as a plain char, hence the casts. "MY\x20DISK" becomes "MY DISK".
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2])) && std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
            out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Works by exclusion: a file system the list does not name, such as ext4, counts as a disk. A
// further network or memory file system has to be listed to be kept out.
bool disk_file_system(const std::string& fs) {
    static const std::set<std::string> not_disks = {
        // pseudo and memory file systems
        "proc", "sysfs", "tmpfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "mqueue", "hugetlbfs", "debugfs",
        "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl", "autofs", "binfmt_misc", "ramfs",
        "efivarfs", "rpc_pipefs", "nsfs", "selinuxfs",
        // layered and image file systems
        "overlay", "squashfs", "iso9660", "erofs",
        // network file systems
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "9p", "afs", "ceph", "glusterfs", "lustre", "davfs",
        "fuse.sshfs", "sshfs", "fuse.glusterfs", "fuse.davfs2", "fuse.rclone"};
    return !not_disks.count(fs);
}

std::string sys_block_path(const std::string& device) {
    std::error_code ec;
    return std::filesystem::canonical("/sys/dev/block/" + device, ec).string();
}

bool machine_removable(const std::string& device) {
    const std::string dev = sys_block_path(device);
    if (dev.empty()) return false;
    // A partition's flag is its disk's.
    std::string flag = read_file(dev + "/removable");
    // A partition such as sda1 has no such file of its own and its folder sits inside the disk's,
    // so the parent is asked next.
    if (flag.empty()) flag = read_file(dev + "/../removable");
    return !flag.empty() && flag[0] == '1';
}

// Looks for the link in /dev/disk/by-label that ends at the same device node. Both sides are
// resolved first, because the source may itself be a link, as under /dev/mapper. No label, or a
// source that does not resolve, gives an empty string.
std::string machine_label(const std::string& source) {
    std::error_code ec;
    const auto device = std::filesystem::canonical(source, ec);
    if (ec) return "";
    for (const auto& e : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
        std::error_code ec2;
        if (std::filesystem::canonical(e.path(), ec2) == device && !ec2) return unescape_hex(e.path().filename().string());
    }
    return "";
}

std::vector<on_linux::BlockMount> machine_drives() { return on_linux::block_mounts(read_file("/proc/self/mountinfo")); }

// What a PDH_HQUERY points to. It owns its counters and keeps the two latest readings; a sample
// taken under a model stores none, so after a return to this machine two fresh samples are needed
// before a rate comes out.
struct Query {
    std::vector<struct Counter*> counters;
    std::optional<CpuTimes> last;
    std::optional<CpuTimes> before;
    unsigned long samples = 0;
};

struct Counter {
    Query* query = nullptr;
    bool idle = false;
};

// One lock for the samples and counter lists of all queries. No call here holds it together with
// MODEL_MUTEX, so the two have no order to respect.
std::mutex QUERY_MUTEX;

}  // namespace

// ------------------------------------------------------------ PDH

PDH_STATUS PdhOpenQueryW(const WCHAR* source, std::uintptr_t, PDH_HQUERY* query) {
    // A source name that is not empty is refused, as the samples come from this machine or the
    // model. The handle must go back through PdhCloseQuery, which frees it.
    if (!query || (source && *source)) return PDH_INVALID_DATA;
    *query = reinterpret_cast<PDH_HQUERY>(new Query);
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhAddEnglishCounterW(PDH_HQUERY query, const WCHAR* path, std::uintptr_t, PDH_HCOUNTER* counter) {
    if (!query || !path || !counter) return PDH_INVALID_HANDLE;
    if (std::u16string_view(path) != IDLE_COUNTER) return PDH_CSTATUS_NO_COUNTER;
    auto* q = reinterpret_cast<Query*>(query);
    auto* c = new Counter{q, true};
    std::lock_guard lock(QUERY_MUTEX);
    q->counters.push_back(c);
    *counter = reinterpret_cast<PDH_HCOUNTER>(c);
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhCollectQueryData(PDH_HQUERY query) {
    if (!query) return PDH_INVALID_HANDLE;
    auto* q = reinterpret_cast<Query*>(query);
    ++COLLECTS;
    bool model = false;
    {
        std::lock_guard lock(MODEL_MUTEX);
        model = MODEL.has_value();
    }
    const auto times = model ? std::optional<CpuTimes>() : machine_cpu_times();
    std::lock_guard lock(QUERY_MUTEX);
    q->before = q->last;
    q->last = times;
    ++q->samples;
    return q->counters.empty() ? PDH_NO_DATA : ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, DWORD* type, PDH_FMT_COUNTERVALUE* value) {
    if (!counter || !value || format != PDH_FMT_DOUBLE) return PDH_INVALID_HANDLE;
    if (type) *type = 0;
    auto* c = reinterpret_cast<Counter*>(counter);
    std::unique_lock qlock(QUERY_MUTEX);
    const Query& q = *c->query;
    // A rate needs two samples.
    if (q.samples < 2) {
        value->CStatus = static_cast<DWORD>(PDH_INVALID_DATA);
        return PDH_INVALID_DATA;
    }
    const unsigned long samples = q.samples;
    const auto last = q.last;
    const auto before = q.before;
    qlock.unlock();
    std::lock_guard lock(MODEL_MUTEX);
    if (MODEL) {
        if (MODEL->idle.empty()) {
            value->CStatus = static_cast<DWORD>(PDH_INVALID_DATA);
            return PDH_INVALID_DATA;
        }
        // The second sample gets the first entry. With idle [95, 40], samples 2, 3 and 4 read
        // entries 0, 1 and 1, so 95, 40, 40. A "nan" entry goes out with a valid status.
        value->doubleValue = MODEL->idle[std::min<std::size_t>(samples - 2, MODEL->idle.size() - 1)];
    } else {
        if (!last || !before || last->total <= before->total) {
            value->CStatus = static_cast<DWORD>(PDH_INVALID_DATA);
            return PDH_INVALID_DATA;
        }
        // An idle count that went back is taken as no idle time instead of wrapping around as
        // unsigned. Idle 800 to 860 over total 1000 to 1100 gives 100 * 60 / 100 = 60%.
        const double idle = static_cast<double>(last->idle - std::min(last->idle, before->idle));
        value->doubleValue = 100.0 * idle / static_cast<double>(last->total - before->total);
    }
    value->CStatus = static_cast<DWORD>(PDH_CSTATUS_VALID_DATA);
    return ERROR_SUCCESS_PDH;
}

PDH_STATUS PdhCloseQuery(PDH_HQUERY query) {
    if (!query) return PDH_INVALID_HANDLE;
    auto* q = reinterpret_cast<Query*>(query);
    // Counter handles die with their query, so neither may be used after this.
    for (auto* c : q->counters) delete c;
    delete q;
    return ERROR_SUCCESS_PDH;
}

// ------------------------------------------------------------ memory

BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        on_linux::set_last_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::uint64_t total = 0, available = 0;
    {
        std::lock_guard lock(MODEL_MUTEX);
        if (MODEL) {
            if (MODEL->memory_fails) {
                on_linux::set_last_error(ERROR_ACCESS_DENIED);
                return 0;
            }
            total = MODEL->mem_total;
            available = MODEL->mem_available;
        } else {
            const std::string info = read_file("/proc/meminfo");
            total = meminfo_bytes(info, "MemTotal").value_or(0);
            available = meminfo_bytes(info, "MemAvailable").value_or(0);
        }
    }
    status->ullTotalPhys = total;
    // Capping keeps the load within 0 to 100. Of 16 units with 4 free, 4 * 100 / 16 = 25 and the
    // load is 75; the free share rounds down, so the load rounds up. A total of 0 would divide by
    // zero and gives 0 instead.
    status->ullAvailPhys = std::min(available, total);
    status->dwMemoryLoad = total ? static_cast<DWORD>(100 - status->ullAvailPhys * 100 / total) : 0;
    return 1;
}

// ------------------------------------------------------------ drives

namespace {

struct Drive {
    std::string root;
    // The label itself for a model's volume, but the device path for a drive of this machine; the
    // model field tells which.
    std::string label;
    UINT type = DRIVE_FIXED;
    bool model = false;
    std::uint64_t total = 0, free = 0;
    bool readable = true;
};

// Builds the list anew on each call, so a mount made or gone since shows up at once. The model is
// copied under the lock; the machine's mounts are read after it is released.
std::vector<Drive> drives() {
    std::vector<Drive> out;
    {
        std::lock_guard lock(MODEL_MUTEX);
        if (MODEL) {
            for (const auto& v : MODEL->volumes) out.push_back({v.root, v.label, v.type, true, v.total, v.free, v.readable});
            return out;
        }
    }
    for (const auto& m : machine_drives()) {
        Drive d;
        d.root = m.mount_point;
        d.type = machine_removable(m.device) ? DRIVE_REMOVABLE : DRIVE_FIXED;
        d.label = m.source;   // resolved to the label when asked for
        out.push_back(std::move(d));
    }
    return out;
}

// The root must match a listed one to the letter: "/home/" does not find the mount "/home".
std::optional<Drive> drive_of(const WCHAR* root) {
    if (!root) return std::nullopt;
    const std::string r = utf16_to_utf8(root);
    for (auto& d : drives())
        if (d.root == r) return d;
    return std::nullopt;
}

}  // namespace

DWORD GetLogicalDriveStringsW(DWORD units, WCHAR* buffer) {
    std::u16string list;
    for (const auto& d : drives()) {
        list += utf8_to_utf16(d.root);
        list += u'\0';
    }
    // Roots "/" and "/home" make 2 + 6 = 8 units and need 9, the last for the zero that closes the
    // list. A missing or short buffer gets the 9 back and stays untouched, while success answers
    // 8, without that zero.
    const auto needed = static_cast<DWORD>(list.size() + 1);
    if (!buffer || units < needed) return needed;
    std::copy(list.begin(), list.end(), buffer);
    buffer[list.size()] = 0;
    return static_cast<DWORD>(list.size());
}

UINT GetDriveTypeW(const WCHAR* root) {
    const auto d = drive_of(root);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformationW(const WCHAR* root, WCHAR* name, DWORD name_units) {
    const auto d = drive_of(root);
    if (!d) {
        on_linux::set_last_error(3);   // ERROR_PATH_NOT_FOUND
        return 0;
    }
    const std::u16string label = utf8_to_utf16(d->model ? d->label : machine_label(d->label));
    if (name) {
        // Equal is too short as well: a label of 4 units needs 5 with its closing zero.
        if (name_units <= label.size()) {
            on_linux::set_last_error(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::copy(label.begin(), label.end(), name);
        name[label.size()] = 0;
    }
    return 1;
}

BOOL GetDiskFreeSpaceExW(const WCHAR* root, std::uint64_t* free_to_caller, std::uint64_t* total,
                         std::uint64_t* total_free) {
    const auto d = drive_of(root);
    std::uint64_t t = 0, avail = 0, f = 0;
    if (d && d->model) {
        if (!d->readable) {
            on_linux::set_last_error(21);   // ERROR_NOT_READY
            return 0;
        }
        t = d->total;
        avail = f = std::min(d->free, d->total);
    } else {
        struct statvfs st {};
        if (!root || statvfs(utf16_to_utf8(root).c_str(), &st) != 0) {
            on_linux::set_last_error(3);
            return 0;
        }
        // Blocks are counted in f_frsize units, and widened first so that the product is formed in
        // 64 bits. f_bavail leaves out the blocks reserved for the superuser, so the caller's
        // figure can be below the total free one.
        t = static_cast<std::uint64_t>(st.f_blocks) * st.f_frsize;
        avail = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
        f = static_cast<std::uint64_t>(st.f_bfree) * st.f_frsize;
    }
    if (free_to_caller) *free_to_caller = avail;
    if (total) *total = t;
    if (total_free) *total_free = f;
    return 1;
}

// ------------------------------------------------------------ interfaces

DWORD GetIfTable2(MIB_IF_TABLE2** table) {
    if (!table) return ERROR_INVALID_PARAMETER;
    std::vector<ModelInterface> rows;
    bool machine = false;
    {
        std::lock_guard lock(MODEL_MUTEX);
        machine = !MODEL.has_value();
        if (MODEL) rows = MODEL->interfaces;
    }
    if (machine) {
        std::istringstream in(read_file("/proc/net/dev"));
        std::string line;
        while (std::getline(in, line)) {
            const auto colon = line.find(':');
            // The two heading lines have no colon and drop out here.
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            name.erase(0, name.find_first_not_of(' '));
            if (name == "lo") continue;
            std::istringstream f(line.substr(colon + 1));
            std::uint64_t v[9] = {};
            bool ok = true;
            // Eight receive fields come first, so v[0] is bytes received and v[8], the ninth,
            // bytes sent. A line with fewer than nine numbers is left out.
            for (auto& x : v) ok = ok && static_cast<bool>(f >> x);
            if (ok) rows.push_back({name, v[0], v[8]});
        }
    }
    auto* t = new MIB_IF_TABLE2;
    t->NumEntries = static_cast<ULONG>(rows.size());
    // Table is a separate array, so the result has to go to FreeMibTable, which deletes both. The
    // extra row keeps it from having length zero when there are no interfaces.
    t->Table = new MIB_IF_ROW2[rows.size() + 1];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& r = t->Table[i];
        r.InterfaceIndex = static_cast<ULONG>(i + 1);
        const auto alias = utf8_to_utf16(rows[i].alias).substr(0, 256);
        std::copy(alias.begin(), alias.end(), r.Alias);
        r.Type = 6;   // IF_TYPE_ETHERNET_CSMACD
        r.InOctets = rows[i].in;
        r.OutOctets = rows[i].out;
    }
    *table = t;
    return 0;
}

void FreeMibTable(void* table) {
    auto* t = static_cast<MIB_IF_TABLE2*>(table);
    if (!t) return;
    delete[] t->Table;
    delete t;
}

// ------------------------------------------------------------ the model's controls

namespace on_linux {

void system_load(const json& section) {
    std::optional<Model> m;
    if (!section.is_null()) {
        try {
            // Parsing comes before the lock and the swap, so a section that throws leaves the
            // current model in place.
            m = parse_model(section);
        } catch (const json::exception& e) {
            throw std::runtime_error(std::string("system: ") + e.what());
        }
    }
    std::lock_guard lock(MODEL_MUTEX);
    MODEL = std::move(m);
}

SystemRecord system_record() { return {COLLECTS.load()}; }

std::vector<BlockMount> block_mounts(const std::string& mountinfo) {
    std::vector<BlockMount> out;
    std::vector<bool> at_root;
    std::istringstream in(mountinfo);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::vector<std::string> fields;
        for (std::string w; f >> w;) fields.push_back(w);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        // A varying number of optional fields precedes the "-", so the type and source are found
        // from it. Six fields must come before it and two after, or the line is skipped.
        if (dash == fields.end() || dash - fields.begin() < 6 || fields.end() - dash < 3) continue;
        const std::string device = fields[2];
        // Unescaping has to follow the split, since a decoded blank in a path would cut it in two.
        const std::string root = unescape_octal(fields[3]);
        const std::string mount_point = unescape_octal(fields[4]);
        const std::string fs = *(dash + 1);
        const std::string source = unescape_octal(*(dash + 2));
        if (source.rfind("/dev/", 0) != 0 || !disk_file_system(fs)) continue;
        struct stat st {};
        // Checked before the device is matched, so a mount on a single file cannot take the place
        // of a later folder mount of the same device.
        if (stat(mount_point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        const auto same = std::find_if(out.begin(), out.end(), [&](const BlockMount& m) { return m.device == device; });
        if (same != out.end()) {
            // A later mount of the device's root stands in for an earlier bind of a subfolder.
            const auto i = static_cast<std::size_t>(same - out.begin());
            // With 8:1 mounted first from /sub on /srv and then from / on /data, the one entry
            // becomes /data and keeps its place in the list. A second mount of the root changes
            // nothing.
            if (!at_root[i] && root == "/") {
                *same = {mount_point, source, device};
                at_root[i] = true;
            }
            continue;
        }
        out.push_back({mount_point, source, device});
        at_root.push_back(root == "/");
    }
    return out;
}

}  // namespace on_linux

}  // namespace win
