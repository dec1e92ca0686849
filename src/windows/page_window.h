// The window of a short-lived page the host shows on its own (an alert, an
// identify card, a zone tint): borderless and see-through, without shadow,
// kept out of the taskbar, not resizable, never focused when shown, taking
// no file drops, and made hidden so that it is placed before it is mapped.
#pragma once

#include "../platform/shell.h"

#include <string>

namespace windows {

shell::WindowConfig short_lived_page_window(std::string label, std::string title, std::string url);

}  // namespace windows
