// Known folders through SHGetKnownFolderPath. The folder identifiers are the
// system's documented values, declared here.
#include "../known_folders.h"

#include "win32.h"

#include <shlobj.h>

namespace win {

namespace {

// {3EB685DB-65F9-4CF6-A03A-E3EF65729F3D}
constexpr GUID ROAMING_APP_DATA = {0x3EB685DB, 0x65F9, 0x4CF6, {0xA0, 0x3A, 0xE3, 0xEF, 0x65, 0x72, 0x9F, 0x3D}};
// {B4BFCC3A-DB2C-424C-B029-7FE99A87C641}
constexpr GUID DESKTOP = {0xB4BFCC3A, 0xDB2C, 0x424C, {0xB0, 0x29, 0x7F, 0xE9, 0x9A, 0x87, 0xC6, 0x41}};

// KF_FLAG_DEFAULT: the folder as the user's settings name it, not created.
constexpr ::DWORD FLAG_DEFAULT = 0;

}  // namespace

std::optional<std::string> known_folder_path(KnownFolder id) {
    const GUID* folder = nullptr;
    switch (id) {
        case KnownFolder::RoamingAppData: folder = &ROAMING_APP_DATA; break;
        case KnownFolder::Desktop: folder = &DESKTOP; break;
    }
    if (!folder) return std::nullopt;
    PWSTR path = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(*folder, FLAG_DEFAULT, nullptr, &path);
    // The buffer is the caller's to free, also when the call fails.
    std::optional<std::string> out;
    if (SUCCEEDED(hr) && path) out = real::narrow(path);
    CoTaskMemFree(path);
    return out;
}

}  // namespace win
