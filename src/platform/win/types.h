// Basic types of the Windows platform layer, declared by us with the widths
// the system gives them. Text crosses the layer as UTF-8 std::string; the few
// calls that fill UTF-16 buffers use WCHAR (16-bit on every platform).
#pragma once

#include <cstdint>

namespace win {

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using WCHAR = char16_t;

}  // namespace win
