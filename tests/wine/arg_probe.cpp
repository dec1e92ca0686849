// Records the arguments this program receives, as the C runtime splits its
// command line, to "<this executable>.args": each argument as UTF-8 followed by
// a NUL. Also keeps the whole command line in "<this executable>.cmdline".
// The file appears whole (written aside, then renamed), so a reader that sees
// it sees all of it.
#include "platform/win/real/win32.h"

#include <string>

namespace {

void write_whole(const std::wstring& path, const std::string& bytes) {
    const std::wstring part = path + L".part";
    HANDLE f = CreateFileW(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD done = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(f);
    MoveFileExW(part.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
    std::string out;
    for (int i = 1; i < argc; ++i) {
        out += win::real::narrow(argv[i]);
        out += '\0';
    }
    write_whole(self + L".cmdline", win::real::narrow(GetCommandLineW()));
    write_whole(self + L".args", out);
    return 0;
}
