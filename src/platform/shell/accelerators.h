// The notation of global shortcuts ("Control+Shift+Space", accelerators.cpp).
#pragma once

#include <optional>
#include <string>
#include <variant>

namespace shell {

enum AccelModifier : unsigned {
    ModControl = 1, ModAlt = 2, ModShift = 4, ModSuper = 8,
};

// A parsed global shortcut. Two accelerators are the same shortcut when their
// modifiers and key are equal, whatever the spelling they were written in.
struct Accelerator {
    unsigned modifiers = 0;
    std::string key;       // canonical key name: "A", "7", "F5", "Space", "ArrowUp", ...
    std::string keysym;    // X keysym name: "a", "7", "F5", "space", "Up", ...

    // "Control+Alt+Shift+Super+KEY" with the modifiers present, in that order.
    std::string canonical() const;
    // GTK accelerator text: "<Control><Alt><Shift><Super>keysym".
    std::string gtk() const;
    bool operator==(const Accelerator& o) const { return modifiers == o.modifiers && key == o.key; }
};

// Parses "Control+Shift+Space" notation: tokens separated by "+", modifier
// names (Ctrl, Control, Alt, Option, Shift, Super, Cmd, Command, Meta, Win,
// CommandOrControl, CmdOrCtrl, CmdOrControl, CommandOrCtrl) and one key name
// last, letter case ignored. The error is a French sentence.
std::variant<Accelerator, std::string> parse_accelerator(const std::string& text);

// Why a parsed combination cannot be a global hotkey, or none: grabbed for
// the whole session, a key without Ctrl, Alt or the logo key (Shift alone
// included) would be taken from every program's typing. F1 to F24 may stand
// alone. The text is a French sentence naming `text`.
std::optional<std::string> global_hotkey_problem(const Accelerator& acc, const std::string& text);

}  // namespace shell
