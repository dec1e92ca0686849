/*
 * Moves text between UTF-8 strings and the clipboard, holding it open through a scope object so
 * that every return closes it. A read asks whether the content is withheld before it fetches any
 * text.
 */
#include "clipboard.h"

#include "text.h"

#include <thread>

namespace win {

namespace {

bool open_with_retries() {
    for (int attempt = 0; attempt < CLIPBOARD_OPEN_TRIES; ++attempt) {
        // The pause falls only between attempts: six tries wait five times, about 25 ms in all.
        if (attempt > 0) std::this_thread::sleep_for(CLIPBOARD_OPEN_PAUSE);
        if (clipboard_open()) return true;
    }
    return false;
}

// Closes the clipboard when it goes out of scope.
struct OpenClipboard {
    bool open = open_with_retries();
    ~OpenClipboard() {
        if (open) clipboard_close();
    }
};

}  // namespace

std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units) {
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
            // Steps over the low half of the pair, which the next round would otherwise refuse as
            // unpaired.
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return std::nullopt;
        }
    }
    return utf16_to_utf8(units);
}

std::optional<std::string> read_clipboard_text() {
    OpenClipboard clip;
    if (!clip.open) return std::nullopt;
    if (clipboard_withheld()) return std::nullopt;
    auto units = clipboard_unicode_units();
    if (!units) return std::nullopt;
    // Cutting before the strict conversion keeps a lone surrogate after the first NUL from failing
    // the read.
    if (auto nul = units->find(u'\0'); nul != std::u16string::npos) units->resize(nul);
    return utf16_to_utf8_strict(*units);
}

std::optional<std::string> write_clipboard_text(const std::string& text) {
    OpenClipboard clip;
    if (!clip.open) return std::string(CLIPBOARD_BUSY_TEXT);
    return clipboard_put_unicode(utf8_to_utf16(text));
}

}  // namespace win
