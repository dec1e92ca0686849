// The system clipboard through OpenClipboard, GetClipboardData and
// SetClipboardData with CF_UNICODETEXT; the password managers' marker formats
// are registered formats looked up by name.
#include "../clipboard.h"

#include "win32.h"

#include <cstring>

namespace win {

namespace {

bool has_registered_format(const char* name) {
    const UINT format = ::RegisterClipboardFormatW(real::wide(name).c_str());
    return format != 0 && ::IsClipboardFormatAvailable(format);
}

// The 32-bit value a registered format holds, when it holds one.
std::optional<::DWORD> registered_dword(const char* name) {
    const UINT format = ::RegisterClipboardFormatW(real::wide(name).c_str());
    if (format == 0 || !::IsClipboardFormatAvailable(format)) return std::nullopt;
    ::HANDLE data = ::GetClipboardData(format);
    if (!data || ::GlobalSize(data) < sizeof(::DWORD)) return std::nullopt;
    const void* p = ::GlobalLock(data);
    if (!p) return std::nullopt;
    ::DWORD value = 0;
    std::memcpy(&value, p, sizeof value);
    ::GlobalUnlock(data);
    return value;
}

}  // namespace

bool clipboard_open() { return ::OpenClipboard(nullptr) != 0; }

void clipboard_close() { ::CloseClipboard(); }

std::optional<std::u16string> clipboard_unicode_units() {
    if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
    ::HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
    if (!data) return std::nullopt;
    const auto* p = static_cast<const char16_t*>(::GlobalLock(data));
    if (!p) return std::nullopt;
    std::u16string units(p, ::GlobalSize(data) / sizeof(char16_t));
    ::GlobalUnlock(data);
    return units;
}

bool clipboard_withheld() {
    if (has_registered_format(CLIPBOARD_EXCLUDE_FORMAT) || has_registered_format(CLIPBOARD_VIEWER_IGNORE_FORMAT))
        return true;
    const auto history = registered_dword(CLIPBOARD_HISTORY_FORMAT);
    return history && *history == 0;
}

std::optional<std::string> clipboard_put_unicode(const std::u16string& units) {
    if (!::EmptyClipboard()) return real::os_error_text(::GetLastError());
    const std::size_t bytes = (units.size() + 1) * sizeof(char16_t);
    ::HGLOBAL mem = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) return real::os_error_text(::GetLastError());
    void* p = ::GlobalLock(mem);
    if (!p) {
        const ::DWORD err = ::GetLastError();
        ::GlobalFree(mem);
        return real::os_error_text(err);
    }
    std::memcpy(p, units.c_str(), bytes);
    ::GlobalUnlock(mem);
    if (!::SetClipboardData(CF_UNICODETEXT, mem)) {
        const ::DWORD err = ::GetLastError();
        ::GlobalFree(mem);
        return real::os_error_text(err);
    }
    return std::nullopt;   // the system owns the memory now
}

// The system's clipboard is the one the program uses.
void attach_desktop_clipboard(DesktopClipboard) {}

}  // namespace win
