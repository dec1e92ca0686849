/*
 * Measures how deep a text nests in one pass with a counter, and hands it to the recursive parser
 * only when that depth is within the limit.
 */
#include "json_text.h"

namespace json_text {

std::size_t nesting_depth(std::string_view text) {
    std::size_t depth = 0, deepest = 0;
    bool in_string = false, escaped = false;
    for (const char c : text) {
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') in_string = false;
            continue;
        }
        switch (c) {
        case '"': in_string = true; break;
        case '[':
        case '{':
            if (++depth > deepest) deepest = depth;
            break;
        case ']':
        case '}':
            // A stray closer must not wrap the unsigned count: "]][" measures 1.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return deepest;
}

std::optional<json> parse_bounded(std::string_view text, std::size_t max_depth) {
    if (nesting_depth(text) > max_depth) return std::nullopt;
    json v = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (v.is_discarded()) return std::nullopt;
    return v;
}

}  // namespace json_text
