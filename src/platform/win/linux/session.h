// The simulated Windows session as a whole: its start state and its fixture.
//
// On a plain run the session starts empty (the known folders follow the
// user's XDG folders, the registry holds nothing, programs really open what
// they are asked to). When OMBRELUNE_FIXTURE names a JSON file, the session is
// seeded from it on first use:
//
//   {
//     "known_folders": {"RoamingAppData": "/path" | null, "Desktop": "/path" | null},
//     "registry": {"HKCU\\Control Panel\\Desktop": {"WallPaper": "/img.jpg",
//                                                   "TileWallpaper": {"type": "REG_SZ", "data": "0"}}},
//     "programs": {"effects": "run" | "record",
//                  "powershell": {"mode": "icon" | "padded" | "empty" | "fail" | "hang" | "absent"}},
//     "clipboard": {...}   (clipboard.h: the model in place of the desktop's clipboard)
//     "media": {...}       (media.h: the model in place of the desktop's media players)
//     "processes": [...], "windows": [...], "foreground": hwnd | null   (processes.h)
//   }
//
// A null known folder is one the system cannot name. "effects": "record" keeps
// the started programs' effects (opening a file, running a program) on record
// instead of performing them.
//
// What the session takes from the desktop it runs on, fixture or not: the
// X11 session's windows and foreground once start-up follows it
// (x11_session.h), the wallpaper values the registry does not hold itself
// (desktop_wallpaper.h), the quick actions' programs (desktop_actions.h).
#pragma once

#include "../../../base/json.h"

#include <optional>
#include <string>

namespace win::on_linux {

// Seeds the session from OMBRELUNE_FIXTURE once per process; later calls do nothing.
// A fixture that cannot be read is reported on standard error and ignored.
void ensure_seeded();

// Replaces the session's state by the fixture (tests, the control channel).
// Throws std::runtime_error naming the faulty section, after going back to the
// plain start state.
void load_fixture(const json& fixture);

// Replaces the session's state by the fixture in a JSON file. A file that
// cannot be read or does not hold a valid fixture leaves the plain start state
// and answers the reason.
std::optional<std::string> load_fixture_file(const std::string& path);

// Back to the plain start state.
void reset();

}  // namespace win::on_linux
