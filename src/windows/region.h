// The click-through region of a board window: the rectangles of its client
// area that take the mouse; clicks elsewhere reach the windows below.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../platform/win/handles.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace windows {

// The most rectangles one window's region takes; a page sends one per
// compartment or zone, so a longer list is refused rather than merged.
inline constexpr std::size_t INPUT_REGION_MAX_RECTS = 10'000;

// The refusal of a list of n rectangles, over the bound above.
std::string too_many_rects_text(std::size_t n);

// The rectangles as the window can take them: empty ones skipped, each
// clamped to the client area of `width` × `height` and its radius to half its
// smaller side, computed in 64 bits so that no sum or product can overflow.
// Answers an empty list for an input list whose every rectangle is empty.
std::vector<shell::RegionRect> clamp_region(const std::vector<shell::RegionRect>& rects, int width, int height);

// Gives the window the union of the rectangles (client coordinates) as its
// region through the layer's region calls: each one a rounded region when its
// radius is above 0, else a plain one, put at the client area's place in the
// window. An empty list removes the region (the whole window takes input).
// Failures of the calls are ignored.
void apply_window_region(win::HWND window, const std::vector<shell::RegionRect>& rects);

}  // namespace windows

namespace commands {

// A list over INPUT_REGION_MAX_RECTS is refused before anything else.
CommandResult set_input_region(const std::string& label, const std::vector<shell::RegionRect>& rects);

}  // namespace commands
