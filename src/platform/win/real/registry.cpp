/*
 * Reads, writes and deletes registry values, with each call naming its key as text. Every function
 * first passes that text through split_key, which yields a predefined root handle and a wide
 * subkey path, and gives up when the root is unknown. The system calls then take root and subkey
 * together, so no key handle is opened or closed here and no state is kept between calls. The
 * setter answers none for success and an error text otherwise, the reverse of the getters, where
 * none means no value.
 */
#include "registry.h"

#include "win32.h"

#include <cctype>
#include <vector>

namespace win::real {

namespace {

// The cast to unsigned char matters: std::toupper is undefined for the negative values a plain
// char can hold.
std::string upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct KeyPath {
    HKEY root = nullptr;
    std::wstring sub;
};

// Cuts at the first backslash and matches the root in either spelling, whatever its case:
// "hkcu\Software\Demo\" gives HKEY_CURRENT_USER and "Software\Demo".
std::optional<KeyPath> split_key(const std::string& key) {
    // Without a backslash this is npos, so the whole text is taken as the root and the subkey
    // stays empty.
    const auto slash = key.find('\\');
    const std::string root = upper(key.substr(0, slash));
    std::string rest = slash == std::string::npos ? "" : key.substr(slash + 1);
    while (!rest.empty() && rest.back() == '\\') rest.pop_back();
    static const struct {
        const char* abbr;
        const char* full;
        HKEY root;
    } ROOTS[] = {
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},   {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},   {"HKU", "HKEY_USERS", HKEY_USERS},
        {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const auto& r : ROOTS)
        if (root == r.abbr || root == r.full) return KeyPath{r.root, wide(rest)};
    return std::nullopt;
}

}  // namespace

std::optional<std::string> registry_get_text(const std::string& key, const std::string& name) {
    const auto k = split_key(key);
    if (!k) return std::nullopt;
    const std::wstring value = wide(name);
    // Both text types are accepted, and RRF_NOEXPAND keeps a stored %NAME% as written.
    const ::DWORD types = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    // The value may grow between the size query and the read: ask again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ::DWORD bytes = 0;
        LSTATUS st = RegGetValueW(k->root, k->sub.c_str(), value.c_str(), types, nullptr, nullptr, &bytes);
        if (st != ERROR_SUCCESS) return std::nullopt;
        // The size is in bytes: 10 bytes give 5 + 1 = 6 units, the extra one a zero that ends the
        // text.
        std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
        ::DWORD size = static_cast<::DWORD>(buf.size() * sizeof(wchar_t));
        st = RegGetValueW(k->root, k->sub.c_str(), value.c_str(), types, nullptr, buf.data(), &size);
        if (st == ERROR_MORE_DATA) continue;
        if (st != ERROR_SUCCESS) return std::nullopt;
        // The reported size counts the terminator, so the length is found by looking for the first
        // NUL.
        std::size_t n = 0;
        while (n < buf.size() && buf[n] != L'\0') ++n;
        return narrow(std::wstring_view(buf.data(), n));
    }
    // Reached only when the value outgrew the buffer on all four attempts.
    return std::nullopt;
}

std::optional<std::uint32_t> registry_get_dword(const std::string& key, const std::string& name) {
    const auto k = split_key(key);
    if (!k) return std::nullopt;
    ::DWORD data = 0;
    ::DWORD size = sizeof data;
    if (RegGetValueW(k->root, k->sub.c_str(), wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

std::optional<std::string> registry_set_text(const std::string& key, const std::string& name,
                                             const std::string& value, bool expandable) {
    const auto k = split_key(key);
    if (!k) return os_error_text(ERROR_INVALID_PARAMETER);
    // registry_get_text stops at the first NUL, so such a text could not be read back whole.
    if (value.find('\0') != std::string::npos) return os_error_text(ERROR_INVALID_PARAMETER);
    const std::wstring data = wide(value);
    // The byte count includes the terminator: "abc" is stored as (3 + 1) * 2 = 8 bytes.
    const LSTATUS st = RegSetKeyValueW(k->root, k->sub.c_str(), wide(name).c_str(), expandable ? REG_EXPAND_SZ : REG_SZ,
                                       data.c_str(), static_cast<::DWORD>((data.size() + 1) * sizeof(wchar_t)));
    if (st != ERROR_SUCCESS) return os_error_text(static_cast<::DWORD>(st));
    return std::nullopt;
}

bool registry_delete_value(const std::string& key, const std::string& name) {
    const auto k = split_key(key);
    if (!k) return false;
    return RegDeleteKeyValueW(k->root, k->sub.c_str(), wide(name).c_str()) == ERROR_SUCCESS;
}

bool registry_delete_key(const std::string& key) {
    const auto k = split_key(key);
    // An empty subkey is refused because the tree deletion would then empty the root itself;
    // "HKCU\" ends up here too, its backslash having been trimmed.
    if (!k || k->sub.empty()) return false;
    // Given a subkey, the call removes the subkey itself too.
    return RegDeleteTreeW(k->root, k->sub.c_str()) == ERROR_SUCCESS;
}

}  // namespace win::real
