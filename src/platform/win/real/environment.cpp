#include "environment.h"
#include "../environment.h"

#include "win32.h"

#include <algorithm>

namespace win::real {

namespace {

struct Entry {
    std::wstring name;   // without its "=", may begin with "=" (the drive entries "=C:")
    std::wstring text;   // the whole "name=value"
};

bool same_name(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool name_before(const Entry& a, const Entry& b) {
    return CompareStringOrdinal(a.name.data(), static_cast<int>(a.name.size()), b.name.data(),
                                static_cast<int>(b.name.size()), TRUE) == CSTR_LESS_THAN;
}

// The entries of the process's own environment block.
std::vector<Entry> current_entries() {
    std::vector<Entry> out;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) return out;
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
        std::wstring text(p);
        // A leading "=" belongs to the name ("=C:=C:\\work").
        const auto eq = text.find(L'=', 1);
        out.push_back({text.substr(0, eq), text});
    }
    FreeEnvironmentStringsW(block);
    return out;
}

}  // namespace

std::optional<std::vector<wchar_t>> environment_block(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<Entry> entries = current_entries();
    for (const auto& [name, value] : extra) {
        if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos ||
            value.find('\0') != std::string::npos)
            return std::nullopt;
        const std::wstring n = wide(name);
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return same_name(e.name, n); }),
                      entries.end());
        entries.push_back({n, n + L"=" + wide(value)});
    }
    std::stable_sort(entries.begin(), entries.end(), name_before);
    std::vector<wchar_t> block;
    for (const auto& e : entries) {
        block.insert(block.end(), e.text.begin(), e.text.end());
        block.push_back(L'\0');
    }
    if (block.empty()) block.push_back(L'\0');
    block.push_back(L'\0');
    return block;
}

}  // namespace win::real

namespace win {

std::optional<EnvironmentValue> environment_variable(const std::string& name) {
    const std::wstring n = real::wide(name);
    // A name the system cannot hold names no variable.
    if (n.empty() || n.find(L'\0') != std::wstring::npos) return std::nullopt;
    std::wstring value(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD got = GetEnvironmentVariableW(n.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (got == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            value.clear();   // set, and empty
            break;
        }
        if (got < value.size()) {
            value.resize(got);
            break;
        }
        value.resize(got);   // the size needed, its terminating zero included
    }
    EnvironmentValue out;
    // Valid Unicode: every surrogate in a pair.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const wchar_t u = value[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 && value[i + 1] <= 0xDFFF) {
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            out.valid = false;
        }
    }
    out.text = real::narrow(value);
    return out;
}

std::optional<std::string> set_environment_variable(const std::string& name, const std::string& value) {
    if (const char* refused = environment_refusal(name, value)) return std::string(refused);
    // The process's own block, which GetEnvironmentVariableW reads and child
    // processes inherit (the C runtime's copy behind getenv is not updated).
    if (!SetEnvironmentVariableW(real::wide(name).c_str(), real::wide(value).c_str()))
        return real::os_error_text(GetLastError());
    return std::nullopt;
}

}  // namespace win
