// What the Windows programs of the quick actions do on this desktop: each
// stands for the desktop's own equivalent, the first of its candidates found
// on PATH, started without a shell and never waited for. The table, in one
// place (desktop_actions.cpp):
//
//   lock      loginctl lock-session | xdg-screensaver lock
//   sleep     systemctl suspend
//   mute      wpctl set-mute @DEFAULT_AUDIO_SINK@ toggle | pactl set-sink-mute @DEFAULT_SINK@ toggle |
//             amixer -q set Master toggle
//   recycle   gio trash --empty
//   desktop   the window manager's show-desktop (_NET_SHOWING_DESKTOP toggled, in process)
//   taskmgr   gnome-system-monitor | xfce4-taskmanager | mate-system-monitor | lxtask | plasma-systemmonitor
//   settings  gnome-control-center | xfce4-settings-manager | systemsettings | mate-control-center |
//             cinnamon-settings | lxqt-config-center
//   snip      gnome-screenshot -a | xfce4-screenshooter -r | spectacle -r | flameshot gui
//
// Who stands for what: rundll32's LockWorkStation and SetSuspendState, cmd's
// start of ms-screenclip: and ms-settings:, powershell's three scripts
// (mute, empty the bin, show the desktop), taskmgr.
//
// The start is an effect (programs.h, kind "action" with the argument
// vector; "show-desktop" with none), so a fixture that records effects
// records it. When no candidate is installed (or no window manager can show
// the desktop), the Windows program cannot be started and its start answers
// a French sentence naming what was looked for. The lock is waited for (a
// session can refuse it): each candidate that fails hands over to the next,
// and when all failed the start answers that the session could not be
// locked, naming the programs tried.
#pragma once

#include <optional>
#include <string>

namespace win::on_linux {

// Starts the action's equivalent (ids as above); answers the sentence when
// there is none. An unknown id answers a sentence too.
std::optional<std::string> start_desktop_action(const std::string& id);

}  // namespace win::on_linux
