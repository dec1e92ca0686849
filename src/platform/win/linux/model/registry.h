// The registry model: the values the program reads, by key and value name
// (both compared case-insensitively, as the system does). Seeded from the
// fixture's "registry" section, changed through the control channel, read by
// the reg tool's model and by SystemParametersInfoW's wallpaper query.
//
// The wallpaper values (HKCU\Control Panel\Desktop WallPaper, WallpaperStyle,
// TileWallpaper and HKCU\Control Panel\Colors Background) that the registry
// does not hold itself answer from the desktop's own setting
// (desktop_wallpaper.h): a value the fixture or the control channel sets wins.
// registry.read's whole dump shows the registry's own values only.
#pragma once

#include "../../../../base/json.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace win::on_linux {

struct RegValue {
    std::string name;   // as first written
    std::string type;   // "REG_SZ", "REG_EXPAND_SZ", "REG_DWORD", "REG_QWORD", "REG_MULTI_SZ", "REG_BINARY"
    json data;          // text; number for DWORD/QWORD; list of texts for MULTI_SZ; hex text for BINARY
};

// The desktop's own wallpaper setting as the registry would hold it (the
// values the registry answers when it holds none itself).
struct DesktopWallpaperValues {
    std::string path;                       // WallPaper: the picture's file; empty: a plain colour
    std::string style = "10";               // WallpaperStyle
    std::string tile = "0";                 // TileWallpaper
    std::optional<std::string> background;  // Colors\Background, "R G B"
    // Where the desktop keeps one picture per monitor: each output's own
    // (by its name; empty: a plain colour there). WallPaper is the primary's.
    std::map<std::string, std::string> monitors;
};
// Where the registry reads that setting, on every read of such a value; none
// when the desktop names none. The Linux backend attaches the desktop's own
// (desktop_wallpaper.h); nothing attached, the registry answers its own values only.
using DesktopWallpaperSource = std::function<std::optional<DesktopWallpaperValues>()>;
void attach_desktop_wallpaper(DesktopWallpaperSource source);
// The desktop's own setting as the attached source answers it now; none
// without a source or a setting.
std::optional<DesktopWallpaperValues> desktop_wallpaper_setting();

// "HKCU\..." and "HKEY_CURRENT_USER\..." alike become the long form; a trailing
// backslash is dropped. None for an unknown root key.
std::optional<std::string> canonical_key(const std::string& key);

// Sets one value; answers an error text when the key, type or data is not valid.
std::optional<std::string> registry_set(const std::string& key, const std::string& name,
                                        const std::string& type, const json& data);
std::optional<RegValue> registry_get(const std::string& key, const std::string& name);
bool registry_delete(const std::string& key, const std::string& name);

// {key: {name: {"type": ..., "data": ...}}} in the order values were written.
json registry_dump();

// Replaces the whole registry by a fixture section {key: {name: text | {type, data}}}.
// Throws std::runtime_error on a malformed section.
void registry_load(const json& section);

// The data as the reg tool writes it (DWORD as 0x..., MULTI_SZ joined by \0, ...).
std::string reg_display(const RegValue& v);

// The reg tool's answer to one command line's arguments (after the program name).
struct RegToolAnswer {
    int exit_code = 0;
    std::string out;
    std::string err;
};
RegToolAnswer reg_tool(const std::vector<std::string>& args);

}  // namespace win::on_linux
