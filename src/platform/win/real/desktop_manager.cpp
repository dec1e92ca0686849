// On Windows the desktop's icons are Explorer's list view: no other program
// draws them, and the bodies go through the list view instead.
#include "../desktop_manager.h"

namespace win::desktop_manager {

bool in_use() { return false; }

std::variant<Icons, std::string> read() { return std::string("Explorateur"); }

std::variant<std::int64_t, std::string> place(const std::vector<Move>&) { return std::int64_t{0}; }

std::optional<bool> shown() { return std::nullopt; }

std::optional<std::string> show(bool) { return std::nullopt; }

}  // namespace win::desktop_manager
