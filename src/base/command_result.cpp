/*
 * Turns JSON values into single-line text.
 */
#include "command_result.h"

std::string to_compact_json(const json& v) {
    // Indent -1 means no line breaks; false leaves non-ASCII characters unescaped.
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}
