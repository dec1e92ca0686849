// The clipboard access component: Unicode text in and out of the system
// clipboard.
//
// The raw calls (one attempt each, as the system offers them) are implemented
// by linux/ and real/; the component above them, shared, retries the open,
// converts the text and leaves out what a password manager asked clipboard
// watchers not to see.
#pragma once

#include "types.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace win {

// ---- the raw calls [any thread; the clipboard is one per session]

// One attempt to open the clipboard for this process; false while another
// holder has it open. Every successful open is followed by clipboard_close.
bool clipboard_open();
void clipboard_close();
// The clipboard's Unicode text as held (UTF-16 units, NULs included, the
// final NUL as well when the holder wrote one); none when it holds no Unicode
// text. Only while open.
std::optional<std::u16string> clipboard_unicode_units();
// True when the holder marked the content as not for clipboard watchers (a
// password manager's secret), by one of the formats below. Only while open.
bool clipboard_withheld();
// Empties the clipboard and puts the units (without a final NUL; one is added)
// as its Unicode text. Answers a failure text. Only while open.
std::optional<std::string> clipboard_put_unicode(const std::u16string& units);

// The formats by which a holder keeps the content from watchers: the first two
// by their mere presence, the third when its 32-bit value is 0.
inline constexpr const char* CLIPBOARD_EXCLUDE_FORMAT = "ExcludeClipboardContentFromMonitorProcessing";
inline constexpr const char* CLIPBOARD_VIEWER_IGNORE_FORMAT = "Clipboard Viewer Ignore";
inline constexpr const char* CLIPBOARD_HISTORY_FORMAT = "CanIncludeInClipboardHistory";

// ---- the component

constexpr int CLIPBOARD_OPEN_TRIES = 6;
constexpr std::chrono::milliseconds CLIPBOARD_OPEN_PAUSE{5};

// The text the failures answer.
inline constexpr const char* CLIPBOARD_BUSY_TEXT = "le presse-papiers est occupé par un autre programme";

// The clipboard's Unicode text as UTF-8, ending at its first NUL; none when
// the clipboard cannot be opened (CLIPBOARD_OPEN_TRIES attempts,
// CLIPBOARD_OPEN_PAUSE apart), holds no Unicode text, holds text that is not
// well-formed UTF-16 (a lone surrogate), or is withheld from watchers.
std::optional<std::string> read_clipboard_text();

// Replaces the whole clipboard by the text as Unicode text. Answers a failure
// text when the clipboard cannot be opened or written.
std::optional<std::string> write_clipboard_text(const std::string& text);

// ---- the desktop's clipboard

// The clipboard of the desktop the program runs on, as the Linux backend
// can use it in place of its own model (the GTK shell hands in X11's CLIPBOARD
// selection). read answers none when the clipboard cannot be read now.
struct DesktopClipboard {
    struct Content {
        bool withheld = false;               // marked secret by a password manager
        // UTF-8; none when it holds no text: only an owner offering a text
        // target is asked for one (an image is no text), and bytes that are
        // not UTF-8 are none.
        std::optional<std::string> text;
    };
    std::function<std::optional<Content>()> read;
    std::function<std::optional<std::string>(const std::string&)> write;   // a failure text
};
// The most bytes of a text `read` gives: the text may stop there, at the end
// of a code point. Enough for the longest text a reader here keeps (2 000
// code points, the history's entries) and one code point more, so that a
// text longer than that is seen to be cut; a huge text is never read whole.
inline constexpr std::size_t DESKTOP_CLIPBOARD_READ_BYTES = 4 * 2001;
// Used by the Linux backend unless its fixture models the clipboard; the
// real layer has the system's own clipboard and ignores it.
void attach_desktop_clipboard(DesktopClipboard clipboard);

// UTF-16 to UTF-8, none when the units hold an unpaired surrogate.
std::optional<std::string> utf16_to_utf8_strict(std::u16string_view units);

}  // namespace win
