// The records that commands take as arguments, and the decoding of JSON values
// into them and into the basic argument types.
//
// A decoding failure throws decode::Error with a reason written in one style
// throughout, after the JSON reader convention the pages already see:
//   invalid type: <what was found>, expected <what was wanted>
//   invalid value: integer `300000000000`, expected i32
//   invalid length 3, expected a tuple of size 2
//   invalid length 4, expected struct WinGeo with 5 elements
//   missing field `w`
// where <what was found> is one of: null, boolean `true`, integer `5`,
// floating point `1.5`, string "text", sequence, map; and <what was wanted> is
// one of: a string, a boolean, i32, u32, f32, a sequence,
// a tuple of size N, struct NAME.
#pragma once

#include "base/command_result.h"
#include "platform/shell.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace decode {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// How a value is named in "invalid type" reasons.
std::string unexpected(const json& v);
[[noreturn]] void invalid_type(const json& v, const std::string& expected);

std::string text(const json& v);
// The same string, read where it lies in v (for large texts passed on as they are).
std::string_view text_view(const json& v);
bool boolean(const json& v);
std::int32_t i32(const json& v);
std::uint32_t u32(const json& v);
float f32(const json& v);

template <class F>
auto list(const json& v, F&& element) -> std::vector<decltype(element(v))> {
    if (!v.is_array()) invalid_type(v, "a sequence");
    std::vector<decltype(element(v))> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(element(e));
    return out;
}

std::vector<std::string> text_list(const json& v);

}  // namespace decode

namespace records {

// A layout of the tray menu: [id, name].
struct TrayLayoutItem {
    std::string id;
    std::string name;
};

// The main window's geometry as an ordinary window, physical pixels: the outer
// frame's top-left corner and the client area's size.
struct WinGeo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    bool max = false;
};

// A desktop icon move: [name, x, y].
struct IconMove {
    std::string name;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// One zone tint window.
struct ZoneTintSpec {
    std::string id;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    std::string color;
    float alpha = 0;
    std::uint32_t radius = 0;
};

using RegionRect = shell::RegionRect;

TrayLayoutItem decode_tray_layout_item(const json& v);   // an array of exactly two texts
WinGeo decode_win_geo(const json& v);                    // {x, y, w, h, max} or [x, y, w, h, max]
RegionRect decode_region_rect(const json& v);            // [x, y, w, h, r], five i32
IconMove decode_icon_move(const json& v);                // [name, x, y]
ZoneTintSpec decode_zone_tint_spec(const json& v);                // object, or array of the 8 values in order

JSON_RECORD_TO_JSON(WinGeo, x, y, w, h, max)   // {"x", "y", "w", "h", "max"}

bool operator==(const TrayLayoutItem& a, const TrayLayoutItem& b);
bool operator==(const WinGeo& a, const WinGeo& b);
bool operator==(const IconMove& a, const IconMove& b);
bool operator==(const ZoneTintSpec& a, const ZoneTintSpec& b);

}  // namespace records
