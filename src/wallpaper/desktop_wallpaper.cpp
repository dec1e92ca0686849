// desktop_wallpaper: the cache answer while the wallpaper key stays the same,
// else a photograph with the icons hidden, cut into one JPEG per screen.
//
// The cache is replaced so that a tile is never served under a key it was
// not taken with: the old description goes first, each tile is written under
// a temporary name and renamed, and the new description is written last, only
// when every tile was.
#include "wallpaper.h"

#include "../base/base64.h"
#include "../color_match.h"
#include "../deskicons/desktop_icons.h"
#include "../deskicons/listview.h"
#include "../files.h"
#include "../platform/win/environment.h"
#include "../platform/win/fs.h"
#include "../platform/win/jpeg.h"
#include "../runtime.h"
#include "../store.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace wallpaper {

namespace {

std::mutex WALLPAPER_CAPTURE_LOCK;

constexpr const char* SLIDESHOW =
    "Ton fond d'écran est un diaporama : le masquage n'est pas disponible (il faudrait un fond d'écran fixe).";
constexpr const char* NO_ICONS = "Icônes du bureau introuvables";
constexpr const char* NO_SCREEN_PHOTOGRAPHED = "Aucun écran n'a pu être photographié.";
constexpr auto HIDE_WAIT = std::chrono::milliseconds(250);
// A colour profile larger than this is not a display's.
constexpr std::uint64_t PROFILE_LIMIT = 16ull << 20;

const char* const DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";

std::string transcoded_path() {
    const auto appdata = win::environment_variable("APPDATA");
    if (!appdata || !appdata->valid) return "";
    return files::transcoded_wallpaper(appdata->text);
}

// A monitor's part of the key, and the profile the photograph embeds when
// it can be read.
struct ScreenProfile {
    std::string key_part;
    std::optional<std::string> bytes;
};

ScreenProfile screen_profile(const shell::Monitor& m) {
    ScreenProfile out;
    std::string profile;
    if (!m.name.empty()) {
        if (auto path = display_icm_profile(m.name)) {
            const std::string stamp = file_stamp(*path);
            profile = *path + "@" + stamp;
            auto read = files::read_regular_file(*path, PROFILE_LIMIT);
            if (read.ok) out.bytes = std::move(read.data);
        }
    }
    out.key_part = screen_key_part(m.rect, profile);
    return out;
}

std::optional<std::string> read_whole(const std::string& path) {
    auto r = files::read_regular_file(path, files::IMAGE_FILE_LIMIT);
    if (!r.ok) return std::nullopt;
    return std::move(r.data);
}

json tile_record(int x, int y, int w, int h, const std::string& jpeg) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}, {"b64", base64::encode(jpeg)}};
}

json answer(json tiles, bool fresh) { return {{"tiles", std::move(tiles)}, {"fresh", fresh}}; }

std::optional<json> cached_answer(const std::string& folder, const std::string& key) {
    const auto text = read_whole(win::fs::join(folder, MASK_META_FILE));
    if (!text) return std::nullopt;
    const auto meta = read_mask_meta(*text);
    if (!meta || meta->key != key || meta->tiles.empty()) return std::nullopt;
    json tiles = json::array();
    for (std::size_t i = 0; i < meta->tiles.size(); ++i) {
        const auto jpeg = read_whole(win::fs::join(folder, mask_tile_file(i)));
        if (!jpeg) return std::nullopt;
        const MaskTile& t = meta->tiles[i];
        tiles.push_back(tile_record(t.x, t.y, t.w, t.h, *jpeg));
    }
    return answer(std::move(tiles), false);
}

void write_flag(const std::string& flag) {
    auto created = win::fs::create_file(flag);
    if (auto* file = std::get_if<win::fs::File>(&created)) {
        (void)file->write_all("1");
        (void)file->close();
    }
}

// The photograph, with the icons hidden for it when they are shown.
CaptureResult photograph(win::HWND listview, const std::string& flag) {
    CaptureResult shot;
    if (deskicons::icons_shown(listview)) {
        write_flag(flag);
        // A manager that cannot hide its icons without the wallpaper
        // (pcmanfm) leaves them shown: the photograph is taken with them.
        const bool hidden = !deskicons::toggle_icons();
        std::this_thread::sleep_for(HIDE_WAIT);
        shot = capture_progman();
        if (hidden) (void)deskicons::toggle_icons();
    } else {
        std::this_thread::sleep_for(HIDE_WAIT);
        shot = capture_progman();
    }
    (void)win::fs::remove_file(flag);
    return shot;
}

struct EncodedTile {
    MaskTile rect;
    std::string jpeg;
};

}  // namespace

CommandResult desktop_wallpaper_blocking(bool force) {
    std::lock_guard lock(WALLPAPER_CAPTURE_LOCK);
    const std::string background_type =
        reg_query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Wallpapers", "BackgroundType")
            .value_or("");
    if (is_slideshow(background_type)) return CommandResult::failure(SLIDESHOW);

    KeyParts parts;
    parts.background_type = background_type;
    parts.wallpaper = reg_query(DESKTOP_KEY, "WallPaper").value_or("");
    const std::string transcoded = transcoded_path();
    parts.transcoded_stamp = transcoded.empty() ? "" : file_stamp(transcoded);
    // Every profile is looked up whatever colour matching says: it enters the key either way.
    for (const auto& m : shell::app_shell().monitors()) parts.screens.push_back(screen_profile(m).key_part);
    parts.wallpaper_stamp = parts.wallpaper.empty() ? "" : file_stamp(parts.wallpaper);
    // A desktop with one picture per monitor: a secondary monitor's change alone makes new tiles too.
    if (const std::string own = files::monitor_wallpapers_stamp(); !own.empty()) parts.wallpaper_stamp += "|" + own;
    parts.style = reg_query(DESKTOP_KEY, "WallpaperStyle").value_or("");
    parts.tile = reg_query(DESKTOP_KEY, "TileWallpaper").value_or("");
    parts.background = reg_query("HKCU\\Control Panel\\Colors", "Background").value_or("");
    parts.color_match = COLOR_MATCH.load();
    const std::string key = wallpaper_key(parts);

    const commands::DataDir dir = commands::data_dir();
    if (!force && dir.ok)
        if (auto cached = cached_answer(dir.path, key)) return CommandResult::success(std::move(*cached));
    if (!dir.ok) return CommandResult::failure(dir.error);

    win::HWND listview = deskicons::find_desktop_listview();
    if (!listview) return CommandResult::failure(NO_ICONS);
    const CaptureResult shot = photograph(listview, win::fs::join(dir.path, deskicons::ICONS_TOGGLE_FLAG));
    if (!shot.ok) return CommandResult::failure(shot.error);
    const DesktopCapture& cap = shot.capture;

    // Every tile is encoded before the cache is touched: an encoder failure
    // leaves the previous photograph whole.
    std::vector<EncodedTile> tiles;
    for (const auto& m : shell::app_shell().monitors()) {
        const shell::Rect& r = m.rect;
        if (r.width < 1 || r.height < 1 || r.x < cap.x || r.y < cap.y ||
            std::int64_t{r.x} + r.width > std::int64_t{cap.x} + cap.w ||
            std::int64_t{r.y} + r.height > std::int64_t{cap.y} + cap.h)
            continue;
        const ScreenProfile profile = screen_profile(m);
        win::JpegInput in;
        in.rgb = cap.rgb.data() + (static_cast<std::size_t>(r.y - cap.y) * cap.w + (r.x - cap.x)) * 3;
        in.width = r.width;
        in.height = r.height;
        in.stride = static_cast<std::size_t>(cap.w) * 3;
        if (!COLOR_MATCH.load() && profile.bytes) in.icc_profile = *profile.bytes;
        win::JpegOutput out = win::encode_jpeg(in);
        if (!out.ok) return CommandResult::failure(out.error);
        tiles.push_back(EncodedTile{MaskTile{r.x, r.y, r.width, r.height}, std::move(out.bytes)});
    }
    if (tiles.empty()) return CommandResult::failure(NO_SCREEN_PHOTOGRAPHED);

    (void)win::fs::remove_file(win::fs::join(dir.path, MASK_META_FILE));
    bool all_written = true;
    MaskMeta meta{key, {}};
    json records = json::array();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        if (commands::replace_file_whole(win::fs::join(dir.path, mask_tile_file(i)), tiles[i].jpeg)) all_written = false;
        const MaskTile& t = tiles[i].rect;
        meta.tiles.push_back(t);
        records.push_back(tile_record(t.x, t.y, t.w, t.h, tiles[i].jpeg));
    }
    if (all_written)
        (void)commands::replace_file_whole(win::fs::join(dir.path, MASK_META_FILE), write_mask_meta(meta));
    return CommandResult::success(answer(std::move(records), true));
}

}  // namespace wallpaper

namespace commands {

CommandResult desktop_wallpaper(bool force) {
    return runtime::spawn_blocking([force] { return wallpaper::desktop_wallpaper_blocking(force); }).get();
}

}  // namespace commands
