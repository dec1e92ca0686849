// Layer cases: the clipboard access component over the system clipboard.
#pragma once

#include "session.h"

#include "platform/win/clipboard.h"

namespace layer_cases::detail {

// Writes each row's text to the system clipboard, which must give no error, and reads it straight
// back against the text that row expects; a last step opens and closes the clipboard directly.
inline void clipboard_text_goes_out_and_comes_back(Session&, Check& c) {
    // The explicit length keeps the bytes after the NUL; built from the bare literal, the string
    // would stop at "ab".
    const std::string nul_inside("ab\0cd", 5);
    struct Row {
        const char* label;
        std::string written;
        std::string read;
    };
    const Row rows[] = {
        {"accents, a pair of surrogates and line breaks", "ligne 1\r\n" + AWKWARD_NAME + "\n\tfin", "ligne 1\r\n" + AWKWARD_NAME + "\n\tfin"},
        {"the text ends at its first NUL", nul_inside, "ab"},
        {"an empty text", "", ""},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        LC_EQ(c, win::write_clipboard_text(row.written), std::optional<std::string>());
        LC_EQ(c, win::read_clipboard_text(), std::optional<std::string>(row.read));
    }
    c.row("the component closes what it opens");
    LC_TRUE(c, win::clipboard_open());
    win::clipboard_close();
}

}  // namespace layer_cases::detail
