// The bounded file-name search of a folder tree (the folder view's search).
#pragma once

#include "../base/command_result.h"

#include <cstddef>
#include <string>
#include <vector>

namespace commands {

// The walk's bounds: folders down to this depth below the searched one are
// listed, this many entries examined at most, this many results answered.
constexpr int SEARCH_MAX_DEPTH = 6;
constexpr std::size_t SEARCH_MAX_EXAMINED = 20000;
constexpr std::size_t SEARCH_MAX_RESULTS = 500;

// The entries below `path` whose lower-cased names contain every word of
// `query`, as a list of DirEntry records in the order the walk meets them.
// dirs_only: folders only; otherwise, with exts, only files whose extension is
// one of exts. Fails with "Dossier introuvable" when path is not an existing
// folder (links followed). Touches no shared state: searches may run at once.
CommandResult search_dir(const std::string& path, const std::string& query, const std::vector<std::string>& exts,
                         bool dirs_only);

}  // namespace commands
