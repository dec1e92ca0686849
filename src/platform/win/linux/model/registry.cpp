/*
 * Keeps the registry as one in-memory list of keys and answers reads, writes, whole dumps and reg
 * QUERY command lines from it. A key is brought to its long root form by canonical_key and then
 * matched without regard to case, and the list is touched only under REGISTRY_MUTEX. Single reads
 * and queries also fall back to an attached desktop source for wallpaper values the list does not
 * hold. That source has its own mutex and is called with neither mutex held, so it may take its
 * time or read the registry itself.
 */
#include "registry.h"


#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace win::on_linux {

namespace {

// One key with its values in the order they were first written. It stays in the list after its
// last value is deleted, so a key can exist with no values.
struct Key {
    std::string display;   // long root form, rest as first written
    std::vector<RegValue> values;
};

std::mutex REGISTRY_MUTEX;
std::vector<Key> REGISTRY;   // in first-written order

// Upper-cases byte by byte for comparing names. The cast to unsigned char is needed because
// toupper is undefined for negative char values, which the bytes of non-ASCII text can be.
std::string fold(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

const std::pair<const char*, const char*> ROOTS[] = {
    {"HKCU", "HKEY_CURRENT_USER"},   {"HKLM", "HKEY_LOCAL_MACHINE"}, {"HKCR", "HKEY_CLASSES_ROOT"},
    {"HKU", "HKEY_USERS"},           {"HKCC", "HKEY_CURRENT_CONFIG"},
};

// Expects REGISTRY_MUTEX to be held and a key already in long form, since a short root such as
// HKCU would match nothing. The pointer goes into the vector, so adding a key or clearing the list
// makes it invalid.
Key* find_key_locked(const std::string& canonical) {
    const std::string f = fold(canonical);
    for (auto& k : REGISTRY)
        if (fold(k.display) == f) return &k;
    return nullptr;
}

RegValue* find_value(Key& k, const std::string& name) {
    const std::string f = fold(name);
    for (auto& v : k.values)
        if (fold(v.name) == f) return &v;
    return nullptr;
}

// Answers none when the data fits the type, else the error text. reg_display reads the data
// without checks of its own and relies on this having passed.
std::optional<std::string> check_data(const std::string& type, const json& data) {
    if (type == "REG_SZ" || type == "REG_EXPAND_SZ") {
        if (!data.is_string()) return "the data of " + type + " must be a text";
    } else if (type == "REG_DWORD") {
        // A non-negative integer may be held as signed or unsigned, and both are accepted;
        // negative numbers and fractions are refused.
        if (!data.is_number_unsigned() && !(data.is_number_integer() && data.get<long long>() >= 0))
            return std::string("the data of REG_DWORD must be a number");
        // 4294967295 still passes, 4294967296 does not.
        if (data.get<unsigned long long>() > 0xFFFFFFFFull) return std::string("REG_DWORD data out of range");
    } else if (type == "REG_QWORD") {
        if (!data.is_number_unsigned() && !(data.is_number_integer() && data.get<long long>() >= 0))
            return std::string("the data of REG_QWORD must be a number");
    } else if (type == "REG_MULTI_SZ") {
        if (!data.is_array()) return std::string("the data of REG_MULTI_SZ must be a list of texts");
        for (const auto& e : data)
            if (!e.is_string()) return std::string("the data of REG_MULTI_SZ must be a list of texts");
    } else if (type == "REG_BINARY") {
        if (!data.is_string()) return std::string("the data of REG_BINARY must be a hex text");
        const auto& s = data.get_ref<const std::string&>();
        // Two digits make one byte, so an odd length is refused; an empty text passes as no bytes.
        if (s.size() % 2) return std::string("the data of REG_BINARY must be a hex text");
        for (char c : s)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return std::string("the data of REG_BINARY must be a hex text");
    } else {
        return "unknown value type " + type;
    }
    return std::nullopt;
}

// Adds or replaces one value; the caller holds REGISTRY_MUTEX. Root and data are both checked
// before anything changes, so a refused value leaves no empty key behind.
std::optional<std::string> set_locked(const std::string& key, const std::string& name, const std::string& type,
                                      const json& data) {
    const auto ck = canonical_key(key);
    if (!ck) return "unknown root key in " + key;
    if (auto e = check_data(type, data)) return e;
    Key* k = find_key_locked(*ck);
    if (!k) {
        REGISTRY.push_back(Key{*ck, {}});
        k = &REGISTRY.back();
    }
    if (RegValue* v = find_value(*k, name)) {
        // Only type and data are replaced: the value keeps its place and the spelling of its first
        // writing.
        v->type = type;
        v->data = data;
    } else {
        k->values.push_back(RegValue{name, type, data});
    }
    return std::nullopt;
}

std::string hex(unsigned long long v, bool upper_case) {
    char buf[32];
    std::snprintf(buf, sizeof buf, upper_case ? "%llX" : "%llx", v);
    return buf;
}

std::string value_line(const RegValue& v) {
    return "    " + v.name + "    " + v.type + "    " + reg_display(v) + "\r\n";
}

std::mutex SOURCE_MUTEX;
DesktopWallpaperSource WALLPAPER_SOURCE;

// Written in long form because they are compared with canonical keys.
const char* const DESKTOP_KEY = "HKEY_CURRENT_USER\\Control Panel\\Desktop";
const char* const COLORS_KEY = "HKEY_CURRENT_USER\\Control Panel\\Colors";

// The wallpaper values of a key that the desktop's own setting answers
// (desktop_wallpaper.h), in the order Windows lists them; none for another key.
std::vector<RegValue> desktop_values(const std::string& canonical) {
    const std::string f = fold(canonical);
    const bool desktop = f == fold(DESKTOP_KEY), colors = f == fold(COLORS_KEY);
    if (!desktop && !colors) return {};
    DesktopWallpaperSource source;
    {
        std::lock_guard lock(SOURCE_MUTEX);
        source = WALLPAPER_SOURCE;
    }
    // The copy is called after the lock is released, so a source that calls
    // attach_desktop_wallpaper does not deadlock. An empty source counts as no setting.
    const auto w = source ? source() : std::nullopt;
    if (!w) return {};
    if (colors) {
        if (!w->background) return {};
        return {RegValue{"Background", "REG_SZ", *w->background}};
    }
    return {RegValue{"TileWallpaper", "REG_SZ", w->tile}, RegValue{"WallPaper", "REG_SZ", w->path},
            RegValue{"WallpaperStyle", "REG_SZ", w->style}};
}

std::optional<RegValue> desktop_value(const std::string& canonical, const std::string& name) {
    for (auto& v : desktop_values(canonical))
        if (fold(v.name) == fold(name)) return v;
    return std::nullopt;
}

const char* NOT_FOUND = "ERROR: The system was unable to find the specified registry key or value.\r\n";
const char* BAD_SYNTAX = "ERROR: Invalid syntax.\r\nType \"REG /?\" for usage.\r\n";

}  // namespace

void attach_desktop_wallpaper(DesktopWallpaperSource source) {
    std::lock_guard lock(SOURCE_MUTEX);
    WALLPAPER_SOURCE = std::move(source);
}

std::optional<DesktopWallpaperValues> desktop_wallpaper_setting() {
    DesktopWallpaperSource source;
    {
        std::lock_guard lock(SOURCE_MUTEX);
        source = WALLPAPER_SOURCE;
    }
    return source ? source() : std::nullopt;
}

std::optional<std::string> canonical_key(const std::string& key) {
    std::string k = key;
    while (!k.empty() && k.back() == '\\') k.pop_back();
    const auto slash = k.find('\\');
    const std::string root = fold(k.substr(0, slash));
    // The rest keeps its leading backslash and its case; a bare root has no rest.
    const std::string rest = slash == std::string::npos ? "" : k.substr(slash);
    for (const auto& [abbr, full] : ROOTS)
        if (root == abbr || root == full) return std::string(full) + rest;
    return std::nullopt;
}

std::optional<std::string> registry_set(const std::string& key, const std::string& name, const std::string& type,
                                        const json& data) {
    std::lock_guard lock(REGISTRY_MUTEX);
    return set_locked(key, name, type, data);
}

// The registry's own value wins. Its lock ends with the inner block, before the desktop source is
// asked.
std::optional<RegValue> registry_get(const std::string& key, const std::string& name) {
    const auto ck = canonical_key(key);
    if (!ck) return std::nullopt;
    {
        std::lock_guard lock(REGISTRY_MUTEX);
        if (Key* k = find_key_locked(*ck))
            if (RegValue* v = find_value(*k, name)) return *v;
    }
    return desktop_value(*ck, name);
}

// Removes only a value the registry holds itself. A wallpaper value deleted here is answered by
// the desktop's setting again on the next read.
bool registry_delete(const std::string& key, const std::string& name) {
    const auto ck = canonical_key(key);
    if (!ck) return false;
    std::lock_guard lock(REGISTRY_MUTEX);
    Key* k = find_key_locked(*ck);
    if (!k) return false;
    const std::string f = fold(name);
    for (auto it = k->values.begin(); it != k->values.end(); ++it) {
        if (fold(it->name) == f) {
            k->values.erase(it);
            return true;
        }
    }
    return false;
}

json registry_dump() {
    std::lock_guard lock(REGISTRY_MUTEX);
    json out = json::object();
    for (const auto& k : REGISTRY) {
        json vals = json::object();
        for (const auto& v : k.values) vals[v.name] = json{{"type", v.type}, {"data", v.data}};
        out[k.display] = vals;
    }
    return out;
}

// Holds the lock for the whole load, so readers never see it half done. It must go through
// set_locked, as registry_set would lock the same mutex a second time. A key with no values in the
// section makes no entry.
void registry_load(const json& section) {
    if (!section.is_object()) throw std::runtime_error("registry: an object of keys is expected");
    std::lock_guard lock(REGISTRY_MUTEX);
    REGISTRY.clear();
    for (const auto& [key, values] : section.items()) {
        if (!values.is_object()) throw std::runtime_error("registry: the values of " + key + " must be an object");
        for (const auto& [name, v] : values.items()) {
            std::optional<std::string> err;
            if (v.is_string()) {
                err = set_locked(key, name, "REG_SZ", v);
            } else if (v.is_object() && v.contains("data")) {
                // An object without a type is taken as REG_SZ, like a plain text.
                const std::string type = v.value("type", std::string("REG_SZ"));
                err = set_locked(key, name, type, v["data"]);
            } else {
                err = "a text or {type, data} is expected";
            }
            if (err) throw std::runtime_error("registry: " + key + "\\" + name + ": " + *err);
        }
    }
}

// A REG_DWORD of 255 becomes 0xff, while the hex text 0aff of a REG_BINARY becomes 0AFF.
std::string reg_display(const RegValue& v) {
    if (v.type == "REG_DWORD" || v.type == "REG_QWORD") return "0x" + hex(v.data.get<unsigned long long>(), false);
    if (v.type == "REG_MULTI_SZ") {
        std::string s;
        for (std::size_t i = 0; i < v.data.size(); ++i) {
            // A backslash and a zero as two visible characters, not a NUL byte.
            if (i) s += "\\0";
            s += v.data[i].get<std::string>();
        }
        return s;
    }
    if (v.type == "REG_BINARY") return fold(v.data.get<std::string>());
    return v.data.get<std::string>();
}

// Understands QUERY, a key and an optional /v name. Every refusal sets exit code 1 and fills err,
// leaving out empty.
RegToolAnswer reg_tool(const std::vector<std::string>& args) {
    RegToolAnswer a;
    if (args.size() < 2 || fold(args[0]) != "QUERY") {
        a.exit_code = 1;
        a.err = BAD_SYNTAX;
        return a;
    }
    std::optional<std::string> value_name;
    for (std::size_t i = 2; i < args.size(); ++i) {
        // A /v with no name after it falls through to the syntax error; when /v is repeated, the
        // last name counts.
        if (fold(args[i]) == "/V" && i + 1 < args.size()) {
            value_name = args[++i];
        } else {
            a.exit_code = 1;
            a.err = BAD_SYNTAX;
            return a;
        }
    }
    const auto ck = canonical_key(args[1]);
    if (!ck) {
        a.exit_code = 1;
        a.err = "ERROR: Invalid key name.\r\nType \"REG QUERY /?\" for usage.\r\n";
        return a;
    }
    // The desktop's wallpaper values, read before the registry's lock; the
    // registry's own values win over them.
    const auto from_desktop = desktop_values(*ck);
    std::lock_guard lock(REGISTRY_MUTEX);
    Key* k = find_key_locked(*ck);
    // A copy, so the desktop's values added below never enter the registry itself.
    std::vector<RegValue> values = k ? k->values : std::vector<RegValue>{};
    for (const auto& d : from_desktop)
        if (!k || !find_value(*k, d.name)) values.push_back(d);
    // A key that exists but holds no values is still a success and prints its heading alone.
    if (!k && values.empty()) {
        a.exit_code = 1;
        a.err = NOT_FOUND;
        return a;
    }
    std::string body;
    if (value_name) {
        const std::string f = fold(*value_name);
        auto v = std::find_if(values.begin(), values.end(), [&](const RegValue& r) { return fold(r.name) == f; });
        if (v == values.end()) {
            a.exit_code = 1;
            a.err = NOT_FOUND;
            return a;
        }
        body = value_line(*v);
    } else {
        for (const auto& v : values) body += value_line(v);
    }
    // The heading shows the key as first written; one known only from the desktop shows the
    // spelling asked for.
    a.out = "\r\n" + (k ? k->display : *ck) + "\r\n" + body + "\r\n";
    return a;
}

}  // namespace win::on_linux
