// Parsing JSON text from outside the process (page messages, the data file,
// imported files, the control channel) with its nesting bounded: nlohmann's
// parser and its copies recurse once per level, so a text nested tens of
// thousands deep would overflow the stack. The depth is measured on the text
// first, without recursion, and a text nested deeper is refused unparsed.
#pragma once

#include "json.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace json_text {

// Far above any real document, far below what the stack holds.
inline constexpr std::size_t MAX_DEPTH = 512;

// The deepest nesting of arrays and objects in the text (brackets inside
// strings do not count); the text need not be valid JSON.
std::size_t nesting_depth(std::string_view text);

// The parsed value, or nothing when the text is not JSON or nests deeper
// than max_depth.
std::optional<json> parse_bounded(std::string_view text, std::size_t max_depth = MAX_DEPTH);

}  // namespace json_text
