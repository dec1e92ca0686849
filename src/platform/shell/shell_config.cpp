/*
 * Answers permission questions by linear search: the window's label must match a pattern, then the
 * area's list must hold the operation. Whatever is not listed is refused.
 */
#include "shell_config.h"

#include <algorithm>
#include <string_view>

namespace shell {

bool PermissionSet::label_matches(const std::string& label) const {
    for (const auto& p : label_patterns) {
        // `nusk-*` becomes the prefix `nusk-`, which the label `nusk-` itself also matches.
        if (!p.empty() && p.back() == '*') {
            std::string_view prefix(p.data(), p.size() - 1);
            if (label.size() >= prefix.size() && std::string_view(label).substr(0, prefix.size()) == prefix)
                return true;
        } else if (label == p) {
            return true;
        }
    }
    return false;
}

bool PermissionSet::allows(const std::string& label, const std::string& area, const std::string& op) const {
    if (!label_matches(label)) return false;
    // The first entry with the area's name decides; a later entry of the same name is not read.
    for (const auto& [name, ops] : areas)
        if (name == area) return std::find(ops.begin(), ops.end(), op) != ops.end();
    return false;
}

std::size_t PermissionSet::operation_count() const {
    std::size_t n = 0;
    for (const auto& a : areas) n += a.second.size();
    return n;
}

}  // namespace shell
