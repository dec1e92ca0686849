// The native title bars follow the page's palette: every window of the
// program gets the dark-mode flag and the caption, text and border colours
// as Desktop Window Manager attributes.
#pragma once

#include "../base/command_result.h"
#include "../platform/shell.h"
#include "../platform/win/types.h"

#include <optional>
#include <string>
#include <string_view>

namespace settings {

// "#rrggbb" (any number of leading "#", either case, white space around) as
// a Windows colour value 0x00BBGGRR; none for anything else.
std::optional<win::DWORD> parse_hex_color(std::string_view text);

// Sets the four attributes on every window that has a handle. A colour that
// does not parse, or an attribute the system refuses, leaves that one
// attribute as it was; the others are still set. [main thread]
void apply_titlebar(shell::Shell& sh, const std::string& caption, const std::string& text, const std::string& border,
                    bool dark);

}  // namespace settings

namespace commands {

CommandResult set_titlebar(const std::string& caption, const std::string& text, const std::string& border,
                           bool dark);

}  // namespace commands
