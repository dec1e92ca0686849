// The settings window "Personnalisation" (label "settings"): opened, or
// raised and turned to a page when it is already open. It is kept above
// every window for a moment, then stacks like any other.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"

#include <chrono>
#include <optional>
#include <string>

namespace windows {

inline constexpr const char* SETTINGS_LABEL = "settings";

// How long the window stays above the others: once raised, once created.
struct SettingsRelease {
    std::chrono::milliseconds raised{700};
    std::chrono::milliseconds created{900};
};

// The page address: "index.html?view=settings", then "&tab=" and the
// percent-encoded page id when one is given (an empty one included).
// `screen`: the key of the screen whose board asked for the window ("for").
std::string settings_address(const std::optional<std::string>& tab,
                             const std::optional<std::string>& screen = std::nullopt);

// Opens or raises the window; the shell's creation error when it cannot be
// built. Calls are taken one at a time, so a second call raises the first
// call's window. [task worker, never the main thread]
// A window already open is told the screen it is now asked from
// ("settings-screen", "" for the main window's).
CommandResult open_settings_window(shell::Shell& sh, const std::optional<std::string>& tab,
                                   SettingsRelease release = {}, const std::optional<std::string>& screen = std::nullopt);

}  // namespace windows

namespace commands {

CommandResult open_settings(const std::optional<std::string>& tab, const std::optional<std::string>& screen = std::nullopt);

}  // namespace commands
