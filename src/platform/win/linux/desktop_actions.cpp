#include "desktop_actions.h"

#include "programs.h"
#include "x11_session.h"

#include <vector>

namespace win::on_linux {

namespace {

struct DesktopAction {
    const char* id;
    const char* purpose;   // what the programs are for, in the sentence
    std::vector<std::vector<std::string>> candidates;
};

const std::vector<DesktopAction>& actions() {
    static const std::vector<DesktopAction> table = {
        {"lock", "verrouiller la session", {{"loginctl", "lock-session"}, {"xdg-screensaver", "lock"}}},
        {"sleep", "mettre l'ordinateur en veille", {{"systemctl", "suspend"}}},
        {"mute",
         "couper le son",
         {{"wpctl", "set-mute", "@DEFAULT_AUDIO_SINK@", "toggle"},
          {"pactl", "set-sink-mute", "@DEFAULT_SINK@", "toggle"},
          {"amixer", "-q", "set", "Master", "toggle"}}},
        {"recycle", "vider la corbeille", {{"gio", "trash", "--empty"}}},
        {"taskmgr",
         "ouvrir le gestionnaire des tâches",
         {{"gnome-system-monitor"}, {"xfce4-taskmanager"}, {"mate-system-monitor"}, {"lxtask"}, {"plasma-systemmonitor"}}},
        {"settings",
         "ouvrir les paramètres du bureau",
         {{"gnome-control-center"},
          {"xfce4-settings-manager"},
          {"systemsettings"},
          {"mate-control-center"},
          {"cinnamon-settings"},
          {"lxqt-config-center"}}},
        {"snip",
         "faire une capture d'écran",
         {{"gnome-screenshot", "-a"}, {"xfce4-screenshooter", "-r"}, {"spectacle", "-r"}, {"flameshot", "gui"}}},
    };
    return table;
}

std::string none_installed(const DesktopAction& a) {
    std::string names;
    for (const auto& c : a.candidates) {
        if (!names.empty()) names += ", ";
        names += c[0];
    }
    return std::string("Aucun programme pour ") + a.purpose + " n'est installé (" + names + ").";
}

}  // namespace

std::optional<std::string> start_desktop_action(const std::string& id) {
    if (id == "desktop") {
        if (!x11_session().managed)
            return std::string("Aucun gestionnaire de fenêtres ne sait afficher le bureau ici (_NET_SHOWING_DESKTOP).");
        carry_out(Effect{"show-desktop", {}});
        return std::nullopt;
    }
    for (const auto& a : actions()) {
        if (id != a.id) continue;
        for (const auto& c : a.candidates) {
            const auto exe = find_executable(c[0]);
            if (!exe) continue;
            std::vector<std::string> argv = c;
            argv[0] = *exe;
            carry_out(Effect{"action", std::move(argv)});
            return std::nullopt;
        }
        return none_installed(a);
    }
    return "Aucun équivalent de l'action " + id + " sur ce bureau.";
}

}  // namespace win::on_linux
