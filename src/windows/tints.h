// Zone tints ("ztint-" + a number): one borderless, click-through window per
// zone, kept at the bottom of the stack under the board windows, painting the
// zone's colour over its area. sync_zone_tints makes the open set match the
// requested one.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../records.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace windows {

// The most tint windows that stand at once (each has its own web process): a
// list naming more zones is refused whole, the tints shown staying as they are.
inline constexpr std::size_t TINT_WINDOW_LIMIT = 32;

// The shortest decimal text that reads back as the same float: 0.18 → "0.18",
// 1 → "1".
std::string tint_alpha_text(float alpha);

// "index.html?view=tint&c=" + the encoded colour + "&a=" + the alpha text +
// "&r=" + the radius.
std::string tint_page_url(const records::ZoneTintSpec& tint);

// The window of a tint: hidden, transparent, without frame, shadow, taskbar
// entry or resizing, and never taking the keyboard.
shell::WindowConfig tint_window_config(const std::string& label, const records::ZoneTintSpec& tint);

// The tint as it may be drawn: clipped to the monitor it covers most, so no
// window is ever larger than the part of its screen under the zone; none when
// it covers no monitor at all (a stored measure off every screen, or a size
// of nothing). A tint never grows past its screen whatever the page sends.
std::optional<records::ZoneTintSpec> tint_on_screen(const records::ZoneTintSpec& tint,
                                                    const std::vector<shell::Monitor>& monitors);

// The number the next tint window will take (the process-wide counter).
std::uint32_t next_tint_window_number();

}  // namespace windows

namespace commands {

// A task: destructions are waited for on the main loop, every other window
// operation is sent without waiting. Fails only for a list naming more than
// TINT_WINDOW_LIMIT zones, before anything changes. Each tint is clipped to
// its screen first (tint_on_screen); one that lies on no screen counts as not
// asked for, so a window it had goes.
CommandResult sync_zone_tints(const std::vector<records::ZoneTintSpec>& tints);

}  // namespace commands
