/*
 * Registers callbacks rather than values, so the wallpaper's place and settings are read afresh at
 * each callback.
 */
#include "desktop_sources.h"

#include "desktop_wallpaper.h"
#include "model/media.h"
#include "model/registry.h"
#include "mpris.h"

namespace win::on_linux {

void attach_desktop_sources() {
    attach_desktop_wallpaper([] { return desktop_wallpaper(wallpaper_place()); });
    attach_desktop_media([] { return mpris_session_manager(); });
}

}  // namespace win::on_linux
