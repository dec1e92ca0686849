// The wallpaper mask: a photograph of the bare desktop, one JPEG tile per
// screen, kept in the data folder with the key of the wallpaper look it was
// taken with, and answered from there while that look stays the same.
//
// The body (desktop_wallpaper_blocking) does the Windows work under
// WALLPAPER_CAPTURE_LOCK; the command hands it to the blocking pool.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wallpaper {

inline constexpr const char* MASK_META_FILE = "wallpaper-mask.json";
// "wallpaper-mask-" i ".jpg": the JPEG of tile i.
std::string mask_tile_file(std::size_t i);

// The registry tool's answer for one value: its data (fields 3 onwards of
// the value's line, joined by single blanks), "" for a line of fewer than
// three fields, none when the value does not exist or the tool cannot start.
std::optional<std::string> reg_query(const std::string& key, const std::string& name);
// The same reading of an output already at hand.
std::optional<std::string> reg_query_line(const std::string& output, const std::string& name);

// The colour-profile path of the display with that device name; none when
// the display has none or cannot be opened.
std::optional<std::string> display_icm_profile(const std::string& device);

// Size ":" last-write Unix seconds of a file; "" when it cannot be read.
std::string file_stamp(const std::string& path);

// What the wallpaper key is made of, in its order.
struct KeyParts {
    std::string background_type, wallpaper, wallpaper_stamp, style, tile, transcoded_stamp, background;
    std::vector<std::string> screens;   // x "," y "," w "x" h "," profile (see screen_key_part)
    bool color_match = true;
};
// One monitor's part: profile is "", the path "@", or the path "@" its stamp.
std::string screen_key_part(const shell::Rect& r, const std::string& profile);
std::string wallpaper_key(const KeyParts& k);

// "2" after every leading "0x" is removed: the desktop shows a slideshow.
bool is_slideshow(const std::string& background_type);

struct MaskTile {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const MaskTile&) const = default;
};
struct MaskMeta {
    std::string key;
    std::vector<MaskTile> tiles;
};
std::string write_mask_meta(const MaskMeta& meta);
// None when the text is not JSON, lacks a key, or a tile is not four whole numbers.
std::optional<MaskMeta> read_mask_meta(const std::string& text);

struct DesktopCapture {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<std::uint8_t> rgb;   // w × h pixels, rows top to bottom, R G B
};
struct CaptureResult {
    bool ok = false;
    DesktopCapture capture;
    std::string error;
};
CaptureResult capture_progman();

CommandResult desktop_wallpaper_blocking(bool force);

}  // namespace wallpaper

namespace commands {

CommandResult desktop_wallpaper(bool force);

}  // namespace commands
