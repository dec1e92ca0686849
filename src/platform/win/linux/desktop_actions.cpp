#include "desktop_actions.h"

#include "programs.h"
#include "x11_session.h"

#include <chrono>
#include <vector>

namespace win::on_linux {

namespace {

struct DesktopAction {
    const char* id;
    const char* purpose;   // what the programs are for, in the sentence
    std::vector<std::vector<std::string>> candidates;
    // Set for an action whose program says by its exit whether it worked:
    // it is waited for, a failure tries the next candidate, and when every
    // one failed the action answers this sentence (with the names tried).
    const char* failed = nullptr;
};

// How long one waited-for candidate may take before it counts as working:
// the command runs on the main thread, and a lock answers in milliseconds.
constexpr std::chrono::milliseconds WAIT_LIMIT{2000};

const std::vector<DesktopAction>& actions() {
    static const std::vector<DesktopAction> table = {
        {"lock",
         "verrouiller la session",
         {{"loginctl", "lock-session"}, {"xdg-screensaver", "lock"}},
         "La session n'a pas pu être verrouillée"},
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

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

std::string none_installed(const DesktopAction& a) {
    std::vector<std::string> names;
    for (const auto& c : a.candidates) names.push_back(c[0]);
    return std::string("Aucun programme pour ") + a.purpose + " n'est installé (" + joined(names) + ").";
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
        std::vector<std::string> tried;
        for (const auto& c : a.candidates) {
            const auto exe = find_executable(c[0]);
            if (!exe) continue;
            std::vector<std::string> argv = c;
            argv[0] = *exe;
            if (!a.failed) {
                carry_out(Effect{"action", std::move(argv)});
                return std::nullopt;
            }
            if (carry_out_waited(Effect{"action", std::move(argv)}, WAIT_LIMIT)) return std::nullopt;
            tried.push_back(c[0]);
        }
        if (tried.empty()) return none_installed(a);
        return std::string(a.failed) + " (" + joined(tried) + " " + (tried.size() > 1 ? "ont" : "a") + " échoué).";
    }
    return "Aucun équivalent de l'action " + id + " sur ce bureau.";
}

}  // namespace win::on_linux
