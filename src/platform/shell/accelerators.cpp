// The notation of global shortcuts ("Control+Shift+Space"): parsed into one
// canonical form and the GTK notation.
#include "accelerators.h"

#include "ascii.h"

#include <algorithm>
#include <map>
#include <vector>

namespace shell {

namespace {

// Turns a written shortcut into modifier bits and a key held under two names, and writes it back
// as canonical or GTK text. parse_accelerator cuts the text at "+" and offers each token to
// lookup_modifier first, then to lookup_key, which works out letters, digits, F keys and pad
// digits itself and leaves other names to a table. Its answer is either an Accelerator or a French
// error sentence. Whether the result may serve as a global hotkey is a separate question, put to
// global_hotkey_problem after parsing.
struct KeyName {
    const char* canonical;
    const char* keysym;
};

// Named keys, looked up by their lower-cased spellings; the list is shared
// with the settings page, which records combinations in these names.
const std::map<std::string, KeyName>& key_table() {
    static const std::map<std::string, KeyName> table = [] {
        std::map<std::string, KeyName> t;
        auto add = [&](std::initializer_list<const char*> names, const char* canonical, const char* keysym) {
            // A later row with the same spelling replaces an earlier one. Only the pointers are
            // kept, so the names must live as long as the table, as string literals do.
            for (const char* n : names) t[ascii_lower(n)] = KeyName{canonical, keysym};
        };
        // The rows of the page's key-name table (ui/core/keyNames.json), generated at configure time.
#include "key_names.inc"
        return t;
    }();
    return table;
}

// Success shows only in the optional being set: the computed keys return an empty KeyName with
// null pointers, so callers must read the two output strings. On failure both outputs stay
// untouched.
std::optional<KeyName> lookup_key(const std::string& token, std::string& canonical_out, std::string& keysym_out) {
    std::string l = ascii_lower(token);
    // Letters and digits, also in their code names "KeyA" and "Digit7".
    std::string bare = l;
    // The exact length keeps longer names that merely start with "key" whole: "KeyA" becomes "a",
    // giving canonical "A" and keysym "a".
    if (bare.size() == 4 && bare.compare(0, 3, "key") == 0) bare = bare.substr(3);
    if (bare.size() == 6 && bare.compare(0, 5, "digit") == 0) bare = bare.substr(5);
    if (bare.size() == 1 && std::isalpha(static_cast<unsigned char>(bare[0]))) {
        canonical_out = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(bare[0]))));
        keysym_out = bare;
        return KeyName{};
    }
    if (bare.size() == 1 && std::isdigit(static_cast<unsigned char>(bare[0]))) {
        canonical_out = keysym_out = bare;
        return KeyName{};
    }
    // F1 to F24.
    if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f' &&
        std::all_of(l.begin() + 1, l.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        int n = std::atoi(l.c_str() + 1);
        // Refusing a leading zero leaves one spelling per key: "f5" passes, "f05" and "f25" fall
        // through to the table.
        if (n >= 1 && n <= 24 && l[1] != '0') {
            canonical_out = keysym_out = "F" + std::to_string(n);
            return KeyName{};
        }
    }
    // Numeric pad digits.
    for (const char* prefix : {"numpad", "num"}) {
        std::string p = prefix;
        // The length must be prefix plus one digit, so "num7" and "Numpad7" both give "Numpad7"
        // and "KP_7".
        if (l.size() == p.size() + 1 && l.compare(0, p.size(), p) == 0 && std::isdigit(static_cast<unsigned char>(l.back()))) {
            canonical_out = std::string("Numpad") + l.back();
            keysym_out = std::string("KP_") + l.back();
            return KeyName{};
        }
    }
    auto it = key_table().find(l);
    if (it == key_table().end()) return std::nullopt;
    canonical_out = it->second.canonical;
    keysym_out = it->second.keysym;
    return it->second;
}

std::optional<unsigned> lookup_modifier(const std::string& token) {
    static const std::map<std::string, unsigned> mods = {
        {"ctrl", ModControl}, {"control", ModControl},
        {"commandorcontrol", ModControl}, {"cmdorctrl", ModControl},
        {"cmdorcontrol", ModControl}, {"commandorctrl", ModControl},
        {"alt", ModAlt}, {"option", ModAlt},
        {"shift", ModShift},
        {"super", ModSuper}, {"cmd", ModSuper}, {"command", ModSuper}, {"meta", ModSuper}, {"win", ModSuper},
    };
    auto it = mods.find(ascii_lower(token));
    if (it == mods.end()) return std::nullopt;
    return it->second;
}

std::string trim(const std::string& s) {
    // For a blank string both searches find nothing, so testing the first is enough.
    std::size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    if (a == std::string::npos) return "";
    return s.substr(a, b - a + 1);
}

}  // namespace

// The fixed order makes "shift+ctrl+a" and "Ctrl+Shift+A" both come out as "Control+Shift+A".
std::string Accelerator::canonical() const {
    std::string s;
    if (modifiers & ModControl) s += "Control+";
    if (modifiers & ModAlt) s += "Alt+";
    if (modifiers & ModShift) s += "Shift+";
    if (modifiers & ModSuper) s += "Super+";
    return s + key;
}

std::string Accelerator::gtk() const {
    std::string s;
    if (modifiers & ModControl) s += "<Control>";
    if (modifiers & ModAlt) s += "<Alt>";
    if (modifiers & ModShift) s += "<Shift>";
    if (modifiers & ModSuper) s += "<Super>";
    return s + keysym;
}

std::variant<Accelerator, std::string> parse_accelerator(const std::string& text) {
    if (trim(text).empty()) return std::string("raccourci vide");
    // Split on "+", keeping a "+" that stands for itself as the last key ("Ctrl++").
    std::vector<std::string> tokens;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A "+" after a non-blank token ends it. In "Ctrl++" the first one closes "Ctrl" and the
        // second, being the last character, becomes the key; in "Ctrl++A" the second is an error.
        if (c == '+' && !trim(cur).empty()) {
            tokens.push_back(trim(cur));
            cur.clear();
        } else if (c == '+' && i + 1 == text.size()) {
            cur += c;
        } else if (c == '+') {
            return "touche manquante dans « " + text + " »";
        } else {
            cur += c;
        }
    }
    // Pushed even when empty, so that "Ctrl+" is caught below as a missing key.
    tokens.push_back(trim(cur));
    Accelerator acc;
    bool have_key = false;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const std::string& t = tokens[i];
        if (t.empty()) return "touche manquante dans « " + text + " »";
        if (auto m = lookup_modifier(t)) {
            if (have_key) return "la touche doit venir en dernier dans « " + text + " »";
            // A modifier named twice, as in "Ctrl+Control+A", simply sets the same bit again.
            acc.modifiers |= *m;
            continue;
        }
        if (have_key) return "un raccourci n'a qu'une touche : « " + text + " »";
        if (t == "+") {
            acc.key = "Plus";
            acc.keysym = "plus";
        } else if (!lookup_key(t, acc.key, acc.keysym)) {
            if (ascii_lower(t) == "plus") { acc.key = "Plus"; acc.keysym = "plus"; }
            else return "touche inconnue « " + t + " »";
        }
        have_key = true;
    }
    // Reached by text made only of modifiers, such as "Ctrl+Shift".
    if (!have_key) return "touche manquante dans « " + text + " »";
    return acc;
}

std::optional<std::string> global_hotkey_problem(const Accelerator& acc, const std::string& text) {
    if (acc.modifiers & (ModControl | ModAlt | ModSuper)) return std::nullopt;
    // The length test tells "F5" from the letter "F", which is a single character and needs a
    // modifier.
    const bool function_key = acc.key.size() >= 2 && acc.key[0] == 'F' &&
                              std::isdigit(static_cast<unsigned char>(acc.key[1]));
    if (function_key) return std::nullopt;
    return "un raccourci global demande Ctrl, Alt ou la touche Windows (seules F1 à F24 vont sans) : « " + text + " »";
}

}  // namespace shell
