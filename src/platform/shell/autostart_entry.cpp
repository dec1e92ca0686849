// The session start entry (XDG autostart) that starts the program hidden.
#include "autostart_entry.h"

#include "../../base/xdg.h"

namespace shell {

std::optional<std::string> autostart_entry_path() {
    auto base = xdg::config_home();
    if (!base) return std::nullopt;
    return *base + "/autostart/ombrelune.desktop";
}

std::string autostart_entry_text(const std::string& exe, const std::string& name) {
    // Exec quoting: the path in double quotes with ", `, $ and \ escaped by a
    // backslash, % doubled (field codes); then the key file's own escaping
    // doubles every backslash once more.
    std::string quoted = "\"";
    for (char c : exe) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string exec;
    for (char c : quoted) {
        if (c == '\\') exec += '\\';
        exec += c;
    }
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + name + "\n"
           "Exec=" + exec + " --hidden\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace shell
