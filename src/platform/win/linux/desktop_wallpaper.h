// The wallpaper the desktop shows, from the desktop's own setting, as the
// Windows registry would hold it: HKCU\Control Panel\Desktop WallPaper,
// WallpaperStyle and TileWallpaper, HKCU\Control Panel\Colors Background.
//
// The source follows XDG_CURRENT_DESKTOP; without it, the desktop-icon
// manager that runs (xfdesktop: XFCE, caja: MATE, nemo-desktop: Cinnamon,
// pcmanfm: LXDE), found from its desktop window:
//   GNOME, Unity, Budgie, Pantheon   GSettings org.gnome.desktop.background: picture-uri, or
//                                    picture-uri-dark when org.gnome.desktop.interface's
//                                    color-scheme is 'prefer-dark'; picture-options; primary-color
//   X-Cinnamon                       GSettings org.cinnamon.desktop.background (the same keys)
//   MATE                             GSettings org.mate.background: picture-filename, picture-options,
//                                    primary-color
//   XFCE                             xfconf's xfce4-desktop.xml: the primary monitor's (else the
//                                    first monitor's) workspace0 last-image, image-style, rgba1;
//                                    every monitor's workspace0 last-image as its own picture
//   LXDE                             pcmanfm's desktop-items-0.conf (profile LXDE, else default)
//   anything else (a plain window manager): the newest of ~/.fehbg, nitrogen's bg-saved.cfg and
//                                    pcmanfm's desktop-items-0.conf (profile default)
// Styles: centre "0", stretch "2", fit "6", fill "10", span "22"; tiling is
// TileWallpaper "1" with style "0". A setting without a picture (GNOME's
// 'none', pcmanfm's color mode) names the empty path.
#pragma once

#include "model/registry.h"

#include <optional>
#include <string>

namespace win::on_linux {

// The values as the registry model takes them (model/registry.h).
using DesktopWallpaper = DesktopWallpaperValues;

// Where the setting is read from: the process's environment, or a test's.
struct WallpaperPlace {
    std::string desktop;       // XDG_CURRENT_DESKTOP
    std::string home;          // HOME
    std::string config_home;   // XDG_CONFIG_HOME, else HOME/.config
    // GSettings from this keyfile (the keyfile backend's format) instead of
    // the desktop's backend; empty: the desktop's.
    std::string gsettings_keyfile;
    // The primary output's name (xfconf names monitors by it); none: unknown.
    std::optional<std::string> primary_output;
};
WallpaperPlace wallpaper_place();

// None when the desktop names no setting (no source, a missing or unreadable file).
std::optional<DesktopWallpaper> desktop_wallpaper(const WallpaperPlace& place);

}  // namespace win::on_linux
