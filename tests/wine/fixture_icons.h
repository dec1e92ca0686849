// The icons the desktop fixture puts on its list views, shared by the fixture
// and the tests that read them back from the fixture's process.
#pragma once

#include <string>
#include <vector>

namespace fixture {

struct Icon {
    std::string label;   // UTF-8
    int x, y;            // where the fixture places it, after the first paint
};

// A label longer than the 260 units of the remote text buffer.
inline std::string long_label() {
    std::string s = "\xC3\x89tiquette longue ";   // "Étiquette longue "
    while (s.size() < 320) s += "abcdefghij";
    return s;
}

// 258 units, then a character outside the basic plane whose pair straddles
// the end of the copy the list view makes (259 units and its NUL).
inline std::string straddling_label() { return std::string(258, 'a') + "\xF0\x9F\x8C\x99zz"; }

// The desktop of the "progman" layout, in item order.
inline const std::vector<Icon>& desktop_icons() {
    static const std::vector<Icon> icons = {
        {"Corbeille", 20, 10},
        {"Caf\xC3\xA9 \xE2\x98\x95.txt", 120, 10},                         // "Café ☕.txt"
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", 20, 110},                  // "日本語"
        {"Doublon", 220, 10},
        {"Doublon", 220, 110},
        {"", 320, 10},
        {"lune \xF0\x9F\x8C\x99", 120, 110},                               // "lune 🌙"
        {long_label(), 320, 110},
        {straddling_label(), 420, 10},
    };
    return icons;
}

// The icon grid the fixture gives its list views.
constexpr int CELL_W = 100;
constexpr int CELL_H = 90;

// The one label of each list view of the "workerw" layout: the WorkerW
// windows are created in this order, the first one without a view.
inline const char* const WORKER_LABELS[] = {"", "deuxi\xC3\xA8me", "troisi\xC3\xA8me"};

}  // namespace fixture
