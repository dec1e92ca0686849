// SystemParametersInfoW in the Linux backend: the wallpaper path is the
// registry's HKCU\Control Panel\Desktop WallPaper, so one fixture value feeds
// both the reg tool and this call, as on the system; without one, both answer
// the desktop's own setting (registry.h).
#include "../system_parameters.h"

#include "../text.h"
#include "model/registry.h"

#include <cerrno>

namespace win {

BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT /*win_ini*/) {
    if (action != SPI_GETDESKWALLPAPER || !pv) {
        errno = EINVAL;
        return 0;
    }
    std::u16string path;
    if (auto v = on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallPaper");
        v && (v->type == "REG_SZ" || v->type == "REG_EXPAND_SZ"))
        path = utf8_to_utf16(v->data.get<std::string>());
    auto* buf = static_cast<WCHAR*>(pv);
    const std::size_t n = std::min<std::size_t>(path.size(), param);
    for (std::size_t i = 0; i < n; ++i) buf[i] = path[i];
    if (n < param) buf[n] = 0;
    return 1;
}

std::map<std::string, std::string> monitor_wallpapers() {
    // The desktop's per-monitor pictures stand only while WallPaper is the
    // desktop's own answer, not a value the registry holds itself.
    const auto desk = on_linux::desktop_wallpaper_setting();
    if (!desk || desk->monitors.empty()) return {};
    const auto v = on_linux::registry_get("HKCU\\Control Panel\\Desktop", "WallPaper");
    if (!v || !v->data.is_string() || v->data.get<std::string>() != desk->path) return {};
    return desk->monitors;
}

}  // namespace win
