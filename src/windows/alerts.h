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

// At most this many alert windows stand at once. Once one fewer stand, the
// next alert opens the gathered card: it shows that alert, then says how many
// more came after it and names them; every later alert joins it until the
// user closes it. Nothing is dropped unseen.
constexpr std::size_t ALERT_WINDOW_LIMIT = 5;
// The alerts of the gathered card kept whole (their titles listed, their
// snoozes kept); beyond them only their number is.
constexpr std::size_t ALERT_GATHER_KEPT = 50;

struct AlertText {
    std::string title;
    std::string body;
    // What the card is headed as: empty for a reminder, "minuteur" for the
    // timer's end (the page's heading follows it).
    std::string kind = {};
};

constexpr double ALERT_WIDTH = 500;
constexpr double ALERT_HEIGHT = 250;
constexpr int ALERT_CASCADE_STEP_PX = 34;
constexpr std::size_t ALERT_CASCADE_CYCLE = 6;

// The window of alert number n: hidden, frameless, transparent, on top,
// out of the taskbar, without shadow, and not focused when it maps, so the
// application in use keeps the keyboard until the user clicks the card.
// The address carries "&kind=" when the alert has one.
shell::WindowConfig alert_window_config(std::uint32_t n, const AlertText& alert);

// The gathered card: the first alert's window, its address also carrying
// "&more=" the number of alerts after the first (headed as the first is) and "&list=" the kept ones
// after it as JSON [[title, body], ...]. `count` counts them all.
shell::WindowConfig gathered_alert_config(std::uint32_t n, const std::vector<AlertText>& kept, std::size_t count);

// Forgets the gathered card (tests, between shells). [main loop or no loop]
void forget_gathered_alerts();

// Where an alert stands with k alerts already open: centred on the primary
// monitor's whole area (halves rounded toward zero), moved k mod 6 steps.
// None without a primary monitor.
std::optional<std::pair<int, int>> alert_position(const std::vector<shell::Monitor>& monitors,
                                                  const shell::Rect& outer, std::size_t k);

}  // namespace windows

namespace commands {

// A task: the window work is done on the main loop and waited for. With
// ALERT_WINDOW_LIMIT − 1 alert windows open, or the gathered card open, the
// alert joins the gathered card instead, which is built anew with it.
CommandResult show_alert(const std::string& title, const std::string& body, const std::string& kind = "");

// A task: closes the newest open alert window (the board's Escape closes an
// alert before it hides anything). Answers whether one was open.
CommandResult close_alert();

}  // namespace commands
