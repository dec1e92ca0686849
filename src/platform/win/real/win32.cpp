/*
 * Carries text between the layer's UTF-8 and the system's UTF-16, and builds error texts from
 * system codes by way of the same conversion.
 */
#include "win32.h"

#include "../text.h"

namespace win::real {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the system's wide text is UTF-16");

std::wstring wide(std::string_view utf8) {
    const std::u16string u = utf8_to_utf16(utf8);
    return std::wstring(u.begin(), u.end());
}

std::string narrow(std::wstring_view text) {
    const std::u16string u(text.begin(), text.end());
    return utf16_to_utf8(u);
}

std::string os_error_text(::DWORD code) {
    wchar_t* buf = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the buffer
    // argument, hence the cast of &buf; LocalFree releases it. IGNORE_INSERTS leaves placeholders
    // such as %1 alone, since no arguments are passed.
    const ::DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
    std::wstring msg;
    if (n && buf) msg.assign(buf, n);
    if (buf) LocalFree(buf);
    // The system ends its messages with a line break.
    while (!msg.empty() && (msg.back() == L'\r' || msg.back() == L'\n' || msg.back() == L' ')) msg.pop_back();
    if (msg.empty()) msg = L"Unknown error";
    return narrow(msg) + " (os error " + std::to_string(code) + ")";
}

}  // namespace win::real
