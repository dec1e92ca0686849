// The identity of the wallpaper look: the registry's values read through the
// registry tool, the files' stamps, the monitors with their colour profiles
// and the colour-match setting; and the cache's description of its tiles.
#include "wallpaper.h"

#include "../files.h"
#include "../platform/win/fs.h"
#include "../platform/win/gdi.h"
#include "../platform/win/text.h"

#include <algorithm>
#include <cctype>

namespace wallpaper {

namespace {

// The carriage return counts as a blank, so a line cut at "\n" from CRLF output leaves no stray
// "\r" at the end of its last field.
constexpr const char* BLANKS = " \t\r\n\v\f";

// Walks from the start of one field to the start of the next: "a  b\r" gives "a" and "b". Runs of
// blanks make no empty fields, and a blank line gives an empty list.
std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = line.find_first_not_of(BLANKS);
    while (at != std::string::npos) {
        const std::size_t end = line.find_first_of(BLANKS, at);
        out.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? end : line.find_first_not_of(BLANKS, end);
    }
    return out;
}

// `at` must not exceed the text's size: the subtraction is unsigned and would wrap. The caller
// passes a position it has just found in the line.
bool starts_with_case_blind(const std::string& text, std::size_t at, const std::string& prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes, hence the unsigned casts.
        const auto a = static_cast<unsigned char>(text[at + i]), b = static_cast<unsigned char>(prefix[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// A JSON 12 passes, while 12.0 and "12" are refused. The range is checked before the narrowing to
// int.
std::optional<int> whole_number(const json& v) {
    if (!v.is_number_integer()) return std::nullopt;
    const auto n = v.get<std::int64_t>();
    if (n < INT32_MIN || n > INT32_MAX) return std::nullopt;
    return static_cast<int>(n);
}

}  // namespace

std::string mask_tile_file(std::size_t i) { return "wallpaper-mask-" + std::to_string(i) + ".jpg"; }

std::optional<std::string> reg_query_line(const std::string& output, const std::string& name) {
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a newline is still examined.
        if (end == std::string::npos) end = output.size();
        const std::string line = output.substr(start, end - start);
        const std::size_t first = line.find_first_not_of(BLANKS);
        // The tool prints the value's stored spelling: the name matches whatever its case.
        if (first != std::string::npos && starts_with_case_blind(line, first, name)) {
            const auto fields = fields_of(line);
            if (fields.size() < 3) return std::string();
            // The data itself may hold blanks: "WallPaper REG_SZ C:\My Pics\a.jpg" splits into
            // four fields, and the last two are joined again as "C:\My Pics\a.jpg".
            std::string joined = fields[2];
            for (std::size_t i = 3; i < fields.size(); ++i) joined += " " + fields[i];
            return joined;
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::string> reg_query(const std::string& key, const std::string& name) {
    const auto run = files::run_reg_query(key, name, files::REG_TOOL_TIME_LIMIT);
    if (run.status != win::ProgramOutput::Status::Finished) return std::nullopt;
    return reg_query_line(files::reg_output_text(run), name);
}

std::optional<std::string> display_icm_profile(const std::string& device) {
    const std::u16string wide = win::utf8_to_utf16(device);
    win::HDC dc = win::CreateDCW(u"DISPLAY", wide.c_str(), nullptr, nullptr);
    if (!dc) return std::nullopt;
    std::optional<std::string> out;
    win::DWORD size = 0;
    // With no buffer, this call only fills in the size, so its result is not tested; a size still
    // at 0 means no profile.
    win::GetICMProfileW(dc, &size, nullptr);
    if (size > 0) {
        std::u16string buf(size, u'\0');
        if (win::GetICMProfileW(dc, &size, buf.data())) {
            // The buffer includes the terminator, which must not end up in the path.
            const std::size_t nul = buf.find(u'\0');
            out = win::utf16_to_utf8(buf.substr(0, nul));
        }
    }
    win::DeleteDC(dc);
    return out;
}

// The stamp lets the key change when a picture is rewritten under the same path. An unreadable
// file gives an empty part instead of stopping the key from being built.
std::string file_stamp(const std::string& path) {
    const auto info = win::fs::file_info(path);
    const auto* i = std::get_if<win::fs::FileInfo>(&info);
    if (!i) return "";
    return std::to_string(i->size) + ":" + std::to_string(files::unix_seconds_of_millis(i->last_write_ms));
}

std::string screen_key_part(const shell::Rect& r, const std::string& profile) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "x" +
           std::to_string(r.height) + "," + profile;
}

// The cache compares this text whole with the stored key, so a change to the order or the
// separators makes stored photographs miss once. Two screens "A" and "B" enter as "A;B".
std::string wallpaper_key(const KeyParts& k) {
    std::string screens;
    for (std::size_t i = 0; i < k.screens.size(); ++i) screens += (i ? ";" : "") + k.screens[i];
    return k.background_type + "|" + k.wallpaper + "|" + k.wallpaper_stamp + "|" + k.style + "|" + k.tile + "|" +
           k.transcoded_stamp + "|" + k.background + "|" + screens + "|cm=" + (k.color_match ? "true" : "false");
}

// "0x2" and "2" both match; "0x02" leaves "02" and does not.
bool is_slideshow(const std::string& background_type) {
    std::string_view v = background_type;
    while (v.substr(0, 2) == "0x") v.remove_prefix(2);
    return v == "2";
}

// The order of the tiles matters: a tile's position here is the number in its JPEG's file name.
std::string write_mask_meta(const MaskMeta& meta) {
    json tiles = json::array();
    for (const auto& t : meta.tiles) tiles.push_back({{"x", t.x}, {"y", t.y}, {"w", t.w}, {"h", t.h}});
    return json{{"key", meta.key}, {"tiles", tiles}}.dump();
}

std::optional<MaskMeta> read_mask_meta(const std::string& text) {
    // Parsing without exceptions gives a discarded value on bad text. It is neither object nor
    // array, so the key stays null and the type check below answers none.
    const json v = json::parse(text, nullptr, false);
    // Each record is an object or the array of its values in order.
    json key, tiles;
    if (v.is_object() && v.contains("key") && v.contains("tiles")) {
        key = v["key"];
        tiles = v["tiles"];
    } else if (v.is_array() && v.size() >= 2) {
        key = v[0];
        tiles = v[1];
    }
    if (!key.is_string() || !tiles.is_array()) return std::nullopt;
    MaskMeta meta;
    meta.key = key.get<std::string>();
    for (const auto& t : tiles) {
        std::optional<int> n[4];
        if (t.is_array() && t.size() >= 4) {
            for (int i = 0; i < 4; ++i) n[i] = whole_number(t[static_cast<std::size_t>(i)]);
        } else if (t.is_object()) {
            const char* names[4] = {"x", "y", "w", "h"};
            for (int i = 0; i < 4; ++i)
                if (t.contains(names[i])) n[i] = whole_number(t[names[i]]);
        }
        // One bad tile rejects the whole description. Skipping it would shift the later tiles onto
        // the wrong JPEG files. An empty tile list passes here and is refused by cached_answer.
        if (!n[0] || !n[1] || !n[2] || !n[3]) return std::nullopt;
        meta.tiles.push_back(MaskTile{*n[0], *n[1], *n[2], *n[3]});
    }
    return meta;
}

}  // namespace wallpaper
