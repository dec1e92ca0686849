// The walk keeps a stack of folders to list (the last pushed is listed next)
// and looks at each entry once, in the order its folder's listing gives. Links
// and junctions are reported as files and never entered, so the walk cannot
// loop; hidden, system and dot-named entries are counted but never reported
// nor entered. The listing's own kind of each entry decides what is entered
// and matched; only the entries reported are read further.
#include "search.h"

#include "../files.h"
#include "../platform/win/fs.h"
#include "../platform/win/text.h"

#include <algorithm>
#include <utility>

namespace commands {

namespace {

namespace wfs = win::fs;

// The text after the last "." of a lower-cased name; empty without a ".".
std::string_view extension_of(std::string_view lower_name) {
    const auto dot = lower_name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : lower_name.substr(dot + 1);
}

}  // namespace

CommandResult search_dir(const std::string& path, const std::string& query, const std::vector<std::string>& exts,
                         bool dirs_only) {
    if (files::holds_nul(path)) return CommandResult::failure(files::INVALID_PATH);
    const auto root = wfs::file_info(path);
    const auto* root_info = std::get_if<wfs::FileInfo>(&root);
    if (!root_info || !(root_info->attributes & win::FILE_ATTRIBUTE_DIRECTORY))
        return CommandResult::failure("Dossier introuvable");

    std::vector<std::string> words = win::split_white_space(query);
    for (auto& w : words) w = win::lower_case(w);

    std::vector<std::pair<std::string, int>> stack{{path, 0}};
    std::vector<files::DirEntry> results;
    std::size_t examined = 0;
    bool stopped = false;
    while (!stack.empty() && !stopped) {
        auto [folder, depth] = std::move(stack.back());
        stack.pop_back();
        wfs::FolderListing listing(folder);
        if (listing.error()) continue;   // a folder that cannot be listed is skipped
        wfs::FolderEntry e;
        while (listing.next_brief(e)) {
            if (results.size() >= SEARCH_MAX_RESULTS || ++examined > SEARCH_MAX_EXAMINED) {
                stopped = true;
                break;
            }
            if (e.info.attributes & (win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM)) continue;
            if (!e.name.empty() && e.name[0] == '.') continue;
            const bool is_folder = wfs::is_real_folder(e.info);
            if (is_folder && depth < SEARCH_MAX_DEPTH) stack.emplace_back(wfs::join(folder, e.name), depth + 1);

            const std::string lower = win::lower_case(e.name);
            if (dirs_only) {
                if (!is_folder) continue;
            } else if (!exts.empty()) {
                if (is_folder) continue;
                const std::string_view ext = extension_of(lower);
                if (lower.find('.') == std::string::npos ||
                    std::find(exts.begin(), exts.end(), ext) == exts.end())
                    continue;
            }
            const bool all_words = std::all_of(words.begin(), words.end(), [&](const std::string& w) {
                return lower.find(w) != std::string::npos;
            });
            if (!all_words) continue;
            // Only what is reported needs its size and time.
            if (!listing.complete(e)) continue;
            results.push_back(files::dir_entry(folder, e.name, e.info));
        }
    }
    return CommandResult::success(json(results));
}

}  // namespace commands
