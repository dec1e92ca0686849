// The program's own windows as the Windows layer knows them. The shell reports
// each window it creates and destroys and each change of its focus (window
// events); start-up hands those reports here, so the layer's foreground calls
// see the program's windows whichever shell runs.
#pragma once

#include "handles.h"
#include "regions.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace win {

// Registers one of the program's own windows by its label and answers its
// handle; the same label keeps its handle until unregistered. [any thread]
HWND register_own_window(const std::string& label);
// The window is gone; when it was in the foreground, no window is. [any thread]
void unregister_own_window(const std::string& label);
// The window got (true) or lost (false) the input focus: it becomes the
// foreground window; losing the focus leaves no foreground window when it was
// the foreground one. Registers the label when needed. [any thread]
void own_window_focus(const std::string& label, bool focused);

// The handle of an own window, null when that label is not registered.
HWND own_window(const std::string& label);

// Where a window sits in the stack: kept below the others, among them, or
// kept above them.
enum class Band { Below, Normal, Above };

// What the shell reports of one of its windows. Rectangles in screen
// coordinates, physical pixels: the whole window with its frame, and its
// client area.
struct OwnWindowState {
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool decorated = true;
    bool taskbar = true;     // listed in the taskbar
    Band band = Band::Normal;
    RECT outer;
    RECT client;
};

// Keeps the layer's record of an own window in step with the shell
// (registers the label when needed). [any thread]
void update_own_window(const std::string& label, const OwnWindowState& state);

// One piece of a window region handed back to the shell, in client
// coordinates: a rectangle, its corners rounded with `radius` (0: square).
struct ClientRegionPiece {
    int x = 0, y = 0, width = 0, height = 0, radius = 0;
};

// Where the region SetWindowRgn gives an own window takes effect: the
// shell's input shape of that window. Called with none when the window has
// no region any more (the whole window takes input), with the region's
// pieces otherwise (an empty list: no input at all). On Windows the system
// applies the region itself and the sink is never called. [main thread]
using RegionSink =
    std::function<void(const std::string& label, const std::optional<std::vector<ClientRegionPiece>>& pieces)>;
void set_own_region_sink(RegionSink sink);

}  // namespace win
