// The user's known folders (SHGetKnownFolderPath in the system's terms).
#pragma once

#include <optional>
#include <string>

namespace win {

enum class KnownFolder {
    RoamingAppData,   // FOLDERID_RoamingAppData
    Desktop,          // FOLDERID_Desktop
};

constexpr KnownFolder FOLDERID_RoamingAppData = KnownFolder::RoamingAppData;
constexpr KnownFolder FOLDERID_Desktop = KnownFolder::Desktop;

// The folder's path in the platform's own spelling (on Linux the raw bytes of
// the path, which need not be UTF-8), or none when the system cannot name it.
std::optional<std::string> known_folder_path(KnownFolder id);

// The name the layer uses for the folder in fixtures and the control channel.
const char* known_folder_name(KnownFolder id);

}  // namespace win
