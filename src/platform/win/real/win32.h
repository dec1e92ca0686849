// The real Win32 side of the platform layer: the system's own headers (the
// toolchain's), UTF-8 <-> UTF-16 at the edge, handle ownership and the
// system's error texts. Included by real/ only; the rest of the host sees the
// layer's headers in platform/win/.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <string_view>

namespace win::real {

// UTF-8 text as the system's wide text (ill-formed input becomes U+FFFD).
std::wstring wide(std::string_view utf8);

// The system's wide text as UTF-8 (unpaired surrogates become U+FFFD).
std::string narrow(std::wstring_view text);

// The system's message for an error code followed by " (os error N)", as every
// failure of the operating system is reported to the pages.
std::string os_error_text(::DWORD code);

// Owns one kernel handle; closes it when it goes. (The system's names are
// spelt with "::" here and in the rest of real/: the layer declares HANDLE,
// HWND, DWORD and CloseHandle of its own in namespace win.)
class Handle {
public:
    Handle() = default;
    explicit Handle(::HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~Handle() { reset(); }
    Handle(Handle&& o) noexcept : h_(o.release()) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.release();
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    ::HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    ::HANDLE release() {
        ::HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    void reset(::HANDLE h = nullptr) {
        if (h_) ::CloseHandle(h_);
        h_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    }

private:
    ::HANDLE h_ = nullptr;
};

}  // namespace win::real
