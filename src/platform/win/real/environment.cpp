#include "environment.h"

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
