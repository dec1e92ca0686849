/*
 * Follows the foreground window to its process, the process to its image path and the path to a
 * lower-cased file name. A failed step gives none, which active_app answers as a successful null,
 * not as a failure.
 */
#include "active_app.h"

#include "../platform/win/foreground.h"
#include "../platform/win/text.h"

#include <optional>

namespace board {

namespace {

std::optional<std::string> foreground_image() {
    const win::HWND window = win::GetForegroundWindow();
    if (!window) return std::nullopt;
    win::DWORD pid = 0;
    win::GetWindowThreadProcessId(window, &pid);
    if (pid == 0) return std::nullopt;
    const win::HANDLE process = win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, pid);
    if (!process) return std::nullopt;
    win::WCHAR buffer[IMAGE_PATH_UNITS];
    // Goes in as the buffer's capacity and comes back as the path's length without the NUL.
    win::DWORD size = IMAGE_PATH_UNITS;
    const win::BOOL ok = win::QueryFullProcessImageNameW(process, win::PROCESS_NAME_WIN32, buffer, &size);
    // Closed before the result is examined, so the failure return below does not leak the handle.
    win::CloseHandle(process);
    if (!ok || size > IMAGE_PATH_UNITS) return std::nullopt;
    return win::utf16_to_utf8(std::u16string_view(buffer, size));
}

}  // namespace

std::string image_file_name(std::string_view path) {
    // "C:\Apps\MonApp.exe" gives "monapp.exe"; a path ending in a separator gives an empty name.
    const auto cut = path.find_last_of("\\/");
    return win::full_lower_case(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace board

namespace commands {

CommandResult active_app() {
    const auto image = board::foreground_image();
    if (!image) return CommandResult::success(nullptr);
    return CommandResult::success(board::image_file_name(*image));
}

}  // namespace commands
