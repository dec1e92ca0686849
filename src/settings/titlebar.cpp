/*
 * Converts palette colours from hex text to Windows colour values and sets them on the program's
 * windows. set_titlebar passes the application's shell to apply_titlebar, which walks the window
 * labels, sets the dark-mode flag and then each colour that parse_hex_color accepts. The command
 * answers success even when a colour or an attribute was passed over.
 */
#include "titlebar.h"

#include "../platform/win/dwm.h"
#include "../platform/win/own_windows.h"
#include "../platform/win/text.h"

#include <utility>

namespace settings {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Zero is a valid digit, so -1 marks any other character.
    return -1;
}

void set_attribute(win::HWND window, win::DWORD attribute, win::DWORD value) {
    (void)win::DwmSetWindowAttribute(window, attribute, &value, sizeof value);
}

}  // namespace

std::optional<win::DWORD> parse_hex_color(std::string_view text) {
    // One run of characters between white space: the trimmed text, which
    // holds no blank of its own.
    const auto words = win::split_white_space(text);
    // Blank text gives no word and "#12 3456" gives two; both are refused.
    if (words.size() != 1) return std::nullopt;
    std::string_view hex = words[0];
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    // Exactly six digits, so the short form "#fff" is refused and the shifts below fill no more
    // than 24 bits.
    if (hex.size() != 6) return std::nullopt;
    win::DWORD rgb = 0;
    for (char c : hex) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        rgb = rgb << 4 | static_cast<win::DWORD>(d);
    }
    // Red and blue change places: "#1a2b3c" splits into r 0x1a, g 0x2b, b 0x3c and returns
    // 0x003c2b1a.
    const win::DWORD r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    return r | g << 8 | b << 16;
}

void apply_titlebar(shell::Shell& sh, const std::string& caption, const std::string& text, const std::string& border,
                    bool dark) {
    // The pairs point at the caller's strings, which outlive this call.
    const std::pair<win::DWORD, const std::string*> colours[] = {
        {win::DWMWA_CAPTION_COLOR, &caption},
        {win::DWMWA_TEXT_COLOR, &text},
        {win::DWMWA_BORDER_COLOR, &border},
    };
    for (const auto& label : sh.window_labels()) {
        const win::HWND window = win::own_window(label);
        if (window == nullptr) continue;
        set_attribute(window, win::DWMWA_USE_IMMERSIVE_DARK_MODE, dark ? 1 : 0);
        for (const auto& [attribute, colour] : colours)
            if (auto value = parse_hex_color(*colour)) set_attribute(window, attribute, *value);
    }
}

}  // namespace settings

namespace commands {

CommandResult set_titlebar(const std::string& caption, const std::string& text, const std::string& border,
                           bool dark) {
    settings::apply_titlebar(shell::app_shell(), caption, text, border, dark);
    return CommandResult::success();
}

}  // namespace commands
