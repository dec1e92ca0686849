// Parsing the JSON text of a page message into the host's json value.
// Messages can carry a whole document (a save of several MiB, an event's
// payload), so the text is read in place by a vectorised parser instead of
// nlohmann's byte-by-byte lexer. The object it builds is the one
// json_text::parse_bounded gives: keys in their order, numbers of the same
// kind, and the same texts refused.
#pragma once

#include "base/json.h"

#include <cstddef>
#include <optional>
#include <string>

namespace shell {

// Spare capacity a shell reserves after a message's text so that the parser
// reads it where it lies (it may read this far past the end). A text with
// less room is grown once before parsing.
inline constexpr std::size_t PAGE_MESSAGE_PADDING = 64;

// The parsed object, or nothing when the text is not a JSON object or nests
// deeper than json_text::MAX_DEPTH. The text's contents are left as they are;
// only its capacity may grow.
std::optional<json> parse_page_json(std::string& text);

}  // namespace shell
