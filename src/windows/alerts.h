// Alert windows ("alert-" + a number): the small always-on-top card that
// reminders and the other notices open in the middle of the primary screen,
// each open one moving the next 34 px right and down, over a cycle of 6.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace windows {

// Numbers of alert windows, from 0, never reused within a process.
extern std::atomic<std::uint32_t> ALERT_COUNTER;

constexpr double ALERT_WIDTH = 500;
constexpr double ALERT_HEIGHT = 250;
constexpr int ALERT_CASCADE_STEP_PX = 34;
constexpr std::size_t ALERT_CASCADE_CYCLE = 6;

// The window of alert number n: hidden, frameless, transparent, on top,
// out of the taskbar, without shadow, and not focused when it maps, so the
// application in use keeps the keyboard until the user clicks the card.
shell::WindowConfig alert_window_config(std::uint32_t n, const std::string& title, const std::string& body);

// Where an alert stands with k alerts already open: centred on the primary
// monitor's whole area (halves rounded toward zero), moved k mod 6 steps.
// None without a primary monitor.
std::optional<std::pair<int, int>> alert_position(const std::vector<shell::Monitor>& monitors,
                                                  const shell::Rect& outer, std::size_t k);

}  // namespace windows

namespace commands {

// A task: the window work is done on the main loop and waited for.
CommandResult show_alert(const std::string& title, const std::string& body);

}  // namespace commands
