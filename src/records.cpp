/*
 * Turns parsed JSON values into typed records, or throws a decode::Error that says what was found
 * and what was expected. The scalar decoders check the JSON type, and for integers the range,
 * before they convert. The record decoders first check the shape, either an array of fixed length
 * or an object with named fields, and then hand each field to a scalar decoder. The first failure
 * ends the decoding, so a caller never receives a partly filled record.
 */
#include "records.h"

#include <charconv>
#include <limits>

namespace decode {

namespace {

// A float as the JSON reader shows it: shortest text that reads back the same,
// always with a decimal point or an exponent (2.0, not 2).
std::string float_text(double d) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string s(buf, res.ptr);
    // 2.0 prints as "2" and gets ".0", while "1e+30" stays as it is. The "n" in the set catches
    // "nan" and "inf", which must not get a suffix.
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::string integer_text(const json& v) {
    // Unsigned values are read as such because those above the int64_t maximum would turn
    // negative: 18446744073709551615 would print as -1.
    if (v.is_number_unsigned()) return std::to_string(v.get<std::uint64_t>());
    return std::to_string(v.get<std::int64_t>());
}

[[noreturn]] void invalid_value(const json& v, const char* expected) {
    throw Error("invalid value: integer `" + integer_text(v) + "`, expected " + expected);
}

// A float is refused even when it is whole, such as 2.0. The limits are compared in 64 bits before
// the cast, so nothing wraps: for u32, -1 fails in the signed branch and 4294967296 in the
// unsigned one. T must be narrow enough for both its limits to fit int64_t, as the two types used
// here are.
template <class T>
T integer(const json& v, const char* expected) {
    if (!v.is_number_integer()) invalid_type(v, expected);
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) invalid_value(v, expected);
        return static_cast<T>(u);
    }
    auto i = v.get<std::int64_t>();
    if (i < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
        i > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
        invalid_value(v, expected);
    return static_cast<T>(i);
}

}  // namespace

std::string unexpected(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: return "integer `" + integer_text(v) + "`";
        case json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
        case json::value_t::string: return "string " + to_compact_json(v);
        case json::value_t::array: return "sequence";
        case json::value_t::object: return "map";
        // Reached by the library's remaining kinds, binary and discarded values.
        default: return "unknown value";
    }
}

void invalid_type(const json& v, const std::string& expected) {
    throw Error("invalid type: " + unexpected(v) + ", expected " + expected);
}

std::string text(const json& v) {
    if (!v.is_string()) invalid_type(v, "a string");
    return v.get<std::string>();
}

// The view points into the string held by v, so it is valid only while v lives and is not changed;
// text() returns a copy instead.
std::string_view text_view(const json& v) {
    if (!v.is_string()) invalid_type(v, "a string");
    return v.get_ref<const std::string&>();
}

bool boolean(const json& v) {
    if (!v.is_boolean()) invalid_type(v, "a boolean");
    return v.get<bool>();
}

std::int32_t i32(const json& v) { return integer<std::int32_t>(v, "i32"); }
std::uint32_t u32(const json& v) { return integer<std::uint32_t>(v, "u32"); }

// Integers are accepted too, so 1 gives 1.0f. The value passes through double and is rounded to
// float precision.
float f32(const json& v) {
    if (!v.is_number()) invalid_type(v, "f32");
    return static_cast<float>(v.get<double>());
}

std::vector<std::string> text_list(const json& v) { return list(v, text); }

}  // namespace decode

namespace records {

namespace {

// The elements of a fixed-size array record, or the reason it is not one.
const json& tuple(const json& v, std::size_t n) {
    std::string expected = "a tuple of size " + std::to_string(n);
    if (!v.is_array()) decode::invalid_type(v, expected);
    // The length must match exactly: surplus elements are an error, not ignored. Callers can then
    // index t[0] to t[n - 1] without further checks.
    if (v.size() != n) throw decode::Error("invalid length " + std::to_string(v.size()) + ", expected " + expected);
    return v;
}

// A record given as an object (named fields, other keys ignored) or as an
// array of its fields in order. `fields` decodes field i from its value;
// values are decoded in the order they appear, then absent fields are named.
template <class Decoder>
void named_or_positional(const json& v, const char* record, const std::vector<const char*>& names,
                         Decoder&& field) {
    std::string expected = std::string("struct ") + record;
    if (v.is_array()) {
        if (v.size() != names.size())
            throw decode::Error("invalid length " + std::to_string(v.size()) + ", expected " + expected + " with " +
                                std::to_string(names.size()) + " elements");
        // The position in the array is the index into names, so both forms reach the same decoder
        // branch.
        for (std::size_t i = 0; i < names.size(); ++i) field(i, v[i]);
        return;
    }
    if (!v.is_object()) decode::invalid_type(v, expected);
    std::vector<bool> seen(names.size(), false);
    // Wrong values are reported before absent fields: {"x": 1, "w": -1} read as a WinGeo fails on
    // w, although y is missing as well. A field given as null counts as present and fails in its
    // decoder.
    for (auto it = v.begin(); it != v.end(); ++it) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (it.key() == names[i]) {
                field(i, it.value());
                seen[i] = true;
            }
        }
    }
    // Only the first absent field, in the order of names, is reported.
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!seen[i]) throw decode::Error(std::string("missing field `") + names[i] + "`");
}

}  // namespace

TrayLayoutItem decode_tray_layout_item(const json& v) {
    const json& t = tuple(v, 2);
    // Braced initializers are evaluated from left to right, so the first bad element is the one
    // reported; their order must follow the struct's members.
    return {decode::text(t[0]), decode::text(t[1])};
}

WinGeo decode_win_geo(const json& v) {
    WinGeo g;
    // The case numbers below are positions in this list, and the array form uses the same order:
    // [10, 20, 300, 200, true] sets w to 300. Reordering the names means renumbering the cases.
    named_or_positional(v, "WinGeo", {"x", "y", "w", "h", "max"}, [&](std::size_t i, const json& f) {
        switch (i) {
            case 0: g.x = decode::i32(f); break;
            case 1: g.y = decode::i32(f); break;
            case 2: g.w = decode::u32(f); break;
            case 3: g.h = decode::u32(f); break;
            case 4: g.max = decode::boolean(f); break;
        }
    });
    return g;
}

RegionRect decode_region_rect(const json& v) {
    const json& t = tuple(v, 5);
    return {decode::i32(t[0]), decode::i32(t[1]), decode::i32(t[2]), decode::i32(t[3]), decode::i32(t[4])};
}

IconMove decode_icon_move(const json& v) {
    const json& t = tuple(v, 3);
    return {decode::text(t[0]), decode::i32(t[1]), decode::i32(t[2])};
}

ZoneTintSpec decode_zone_tint_spec(const json& v) {
    ZoneTintSpec s;
    // "TintSpec": the record's name in the error texts the page sees.
    named_or_positional(v, "TintSpec", {"id", "x", "y", "w", "h", "color", "alpha", "radius"},
                        [&](std::size_t i, const json& f) {
                            switch (i) {
                                case 0: s.id = decode::text(f); break;
                                case 1: s.x = decode::i32(f); break;
                                case 2: s.y = decode::i32(f); break;
                                case 3: s.w = decode::u32(f); break;
                                case 4: s.h = decode::u32(f); break;
                                case 5: s.color = decode::text(f); break;
                                case 6: s.alpha = decode::f32(f); break;
                                case 7: s.radius = decode::u32(f); break;
                            }
                        });
    return s;
}

bool operator==(const TrayLayoutItem& a, const TrayLayoutItem& b) { return a.id == b.id && a.name == b.name; }
bool operator==(const WinGeo& a, const WinGeo& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.max == b.max;
}
bool operator==(const IconMove& a, const IconMove& b) { return a.name == b.name && a.x == b.x && a.y == b.y; }
// Compares every decoded field; alpha is compared exactly, but after rounding to float, so 0.1 and
// 0.10000000001 in the JSON count as equal.
bool operator==(const ZoneTintSpec& a, const ZoneTintSpec& b) {
    return a.id == b.id && a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.color == b.color &&
           a.alpha == b.alpha && a.radius == b.radius;
}

}  // namespace records
