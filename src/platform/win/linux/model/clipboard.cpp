#include "clipboard.h"

#include "../../text.h"

#include <mutex>
#include <stdexcept>

namespace win {

namespace {

std::mutex CLIP_MUTEX;
on_linux::ClipboardModel MODEL;
int OCCUPIED_OPENS = 0;
bool IS_OPEN = false;
int DESKTOP_OPENS = 0;          // holders of the desktop clipboard, which excludes none
bool USE_DESKTOP = false;       // a desktop clipboard is attached and no fixture models one
bool FIXTURE_MODEL = false;     // the fixture has a "clipboard" section
DesktopClipboard DESKTOP;
// What the desktop clipboard held when first asked after the open.
std::optional<DesktopClipboard::Content> SNAPSHOT;
bool SNAPSHOT_TAKEN = false;

// The desktop clipboard's content for this open, read once. [CLIP_MUTEX not held]
std::optional<DesktopClipboard::Content> desktop_content() {
    std::function<std::optional<DesktopClipboard::Content>()> read;
    {
        std::lock_guard lock(CLIP_MUTEX);
        if (SNAPSHOT_TAKEN) return SNAPSHOT;
        read = DESKTOP.read;
    }
    auto content = read ? read() : std::nullopt;
    std::lock_guard lock(CLIP_MUTEX);
    SNAPSHOT = content;
    SNAPSHOT_TAKEN = true;
    return content;
}

bool using_desktop() {
    std::lock_guard lock(CLIP_MUTEX);
    return USE_DESKTOP;
}

}  // namespace

bool clipboard_open() {
    std::lock_guard lock(CLIP_MUTEX);
    if (OCCUPIED_OPENS > 0) {
        --OCCUPIED_OPENS;
        return false;
    }
    // The desktop's clipboard serves a reader and a writer at once: our own
    // watcher, waiting for a slow owner's text, never keeps a write out.
    if (USE_DESKTOP) {
        ++DESKTOP_OPENS;
        return true;
    }
    if (IS_OPEN) return false;
    IS_OPEN = true;
    SNAPSHOT.reset();
    SNAPSHOT_TAKEN = false;
    return true;
}

void clipboard_close() {
    std::lock_guard lock(CLIP_MUTEX);
    if (DESKTOP_OPENS > 0) {
        // The snapshot is dropped by the last holder only.
        if (--DESKTOP_OPENS > 0) return;
    }
    IS_OPEN = false;
    SNAPSHOT.reset();
    SNAPSHOT_TAKEN = false;
}

std::optional<std::u16string> clipboard_unicode_units() {
    if (using_desktop()) {
        const auto content = desktop_content();
        if (!content || !content->text) return std::nullopt;
        return utf8_to_utf16(*content->text);
    }
    std::lock_guard lock(CLIP_MUTEX);
    if (MODEL.format != on_linux::ClipboardModel::Format::Unicode) return std::nullopt;
    return MODEL.units + u'\0';
}

bool clipboard_withheld() {
    if (using_desktop()) {
        const auto content = desktop_content();
        return content && content->withheld;
    }
    std::lock_guard lock(CLIP_MUTEX);
    for (const auto& [name, value] : MODEL.markers) {
        if (name == CLIPBOARD_EXCLUDE_FORMAT || name == CLIPBOARD_VIEWER_IGNORE_FORMAT) return true;
        if (name == CLIPBOARD_HISTORY_FORMAT && value && *value == 0) return true;
    }
    return false;
}

std::optional<std::string> clipboard_put_unicode(const std::u16string& units) {
    std::function<std::optional<std::string>(const std::string&)> write;
    {
        std::lock_guard lock(CLIP_MUTEX);
        if (!USE_DESKTOP) {
            MODEL = on_linux::ClipboardModel{on_linux::ClipboardModel::Format::Unicode, units, {}};
            return std::nullopt;
        }
        write = DESKTOP.write;
    }
    if (!write) return std::string(CLIPBOARD_BUSY_TEXT);
    return write(utf16_to_utf8(units));
}

void attach_desktop_clipboard(DesktopClipboard clipboard) {
    std::lock_guard lock(CLIP_MUTEX);
    DESKTOP = std::move(clipboard);
    USE_DESKTOP = static_cast<bool>(DESKTOP.read) && !FIXTURE_MODEL;
}

namespace on_linux {

void set_clipboard_model(ClipboardModel model) {
    std::lock_guard lock(CLIP_MUTEX);
    MODEL = std::move(model);
    USE_DESKTOP = false;
}

void set_clipboard_text(const std::string& text) {
    set_clipboard_model(ClipboardModel{ClipboardModel::Format::Unicode, utf8_to_utf16(text), {}});
}

ClipboardModel clipboard_model() {
    std::lock_guard lock(CLIP_MUTEX);
    return MODEL;
}

void set_clipboard_occupied(int opens) {
    std::lock_guard lock(CLIP_MUTEX);
    OCCUPIED_OPENS = opens;
}

void clipboard_load(const json& section) {
    ClipboardModel model;
    int occupied = 0;
    if (!section.is_null()) {
        if (!section.is_object()) throw std::runtime_error("clipboard: an object is expected");
        if (section.contains("text")) {
            model.format = ClipboardModel::Format::Unicode;
            model.units = utf8_to_utf16(section.at("text").get<std::string>());
        } else if (section.contains("units")) {
            model.format = ClipboardModel::Format::Unicode;
            for (const auto& u : section.at("units")) model.units.push_back(static_cast<char16_t>(u.get<int>()));
        } else if (section.value("format", std::string()) == "other") {
            model.format = ClipboardModel::Format::Other;
        }
        // Held by name: a range over the items of a temporary would outlive it.
        const json markers = section.value("markers", json::object());
        for (const auto& [name, value] : markers.items())
            model.markers[name] = value.is_number() ? std::optional<std::uint32_t>(value.get<std::uint32_t>()) : std::nullopt;
        occupied = section.value("occupied", 0);
    }
    std::lock_guard lock(CLIP_MUTEX);
    OCCUPIED_OPENS = occupied;
    IS_OPEN = false;
    DESKTOP_OPENS = 0;
    FIXTURE_MODEL = !section.is_null();
    if (section.is_null()) {
        // No section: the desktop's clipboard when one is attached, else an empty model.
        MODEL = ClipboardModel{};
        USE_DESKTOP = static_cast<bool>(DESKTOP.read);
        return;
    }
    MODEL = std::move(model);
    USE_DESKTOP = false;
}

}  // namespace on_linux

}  // namespace win
