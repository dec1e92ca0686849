// The desktop's own data handed to the models that stand for what Windows
// has: the wallpaper setting to the registry (desktop_wallpaper.h), the MPRIS
// players to the media session (mpris.h). The clipboard's is attached by the
// GTK shell (attach_desktop_clipboard), the X11 session's windows by the
// session's follower (x11_session.h).
#pragma once

namespace win::on_linux {

// Attaches both; the fixture's set-up and start-up call it. [any thread]
void attach_desktop_sources();

}  // namespace win::on_linux
