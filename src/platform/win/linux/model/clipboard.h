// The clipboard of the Linux backend.
//
// A model of the system clipboard: its content (nothing, data of another
// format, or Unicode text as UTF-16 units, ill-formed ones allowed), the
// marker formats a password manager adds, and a holder that keeps it open
// for the next N opens. On a plain run, with a desktop clipboard attached
// (clipboard.h), the session reads and writes that one instead; a fixture's
// "clipboard" section, or any call below, switches back to the model:
//
//   "clipboard": {"text": "..."} | {"units": [104, 105]} | {"format": "other"},
//                plus optional "markers": {"Clipboard Viewer Ignore": null,
//                "CanIncludeInClipboardHistory": 0} and "occupied": N
#pragma once

#include "../../clipboard.h"
#include "../../../../base/json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace win::on_linux {

struct ClipboardModel {
    enum class Format { None, Other, Unicode };
    Format format = Format::None;
    std::u16string units;                                  // with Unicode
    std::map<std::string, std::optional<std::uint32_t>> markers;   // format name to its 32-bit value, if any
};

// Replaces the model's content (the desktop clipboard is no longer used).
void set_clipboard_model(ClipboardModel model);
// Unicode text without a final NUL.
void set_clipboard_text(const std::string& text);
ClipboardModel clipboard_model();
// The next `opens` attempts to open the clipboard fail (another program holds it).
void set_clipboard_occupied(int opens);

void clipboard_load(const json& section);   // the fixture's section (session.cpp)

}  // namespace win::on_linux
