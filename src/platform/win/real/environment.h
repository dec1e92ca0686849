// The environment block a child process gets: the host's own environment
// with variables added or replaced, in the form CreateProcessW takes with
// CREATE_UNICODE_ENVIRONMENT (name=value entries, each ended by a zero unit,
// the block ended by one more, sorted by name without regard to case).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win::real {

// Names compare without regard to case, as the system compares them; a name
// given twice in `extra` takes its last value. A name or value holding a NUL,
// or a name that is empty or holds "=", cannot be carried and is refused
// (none).
std::optional<std::vector<wchar_t>> environment_block(const std::vector<std::pair<std::string, std::string>>& extra);

}  // namespace win::real
