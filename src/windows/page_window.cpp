/*
 * Fills in a configuration value from three strings and fixed flags; no window is created here.
 */
#include "page_window.h"

#include <utility>

namespace windows {

shell::WindowConfig short_lived_page_window(std::string label, std::string title, std::string url) {
    // Fields not set below, such as width, height and always_on_top, keep the defaults of
    // WindowConfig.
    shell::WindowConfig cfg;
    cfg.label = std::move(label);
    cfg.title = std::move(title);
    cfg.url = std::move(url);
    cfg.skip_taskbar = true;
    cfg.shadow = false;
    cfg.resizable = false;
    cfg.visible = false;
    cfg.transparent = true;
    cfg.decorations = false;
    cfg.focused = false;
    cfg.file_drops = false;
    return cfg;
}

}  // namespace windows
