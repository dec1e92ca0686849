// SystemParametersInfoW, for the one query the program makes of it.
#pragma once

#include "types.h"

namespace win {

constexpr UINT SPI_GETDESKWALLPAPER = 0x0073;

// Retrieves a system parameter. For SPI_GETDESKWALLPAPER, param is the size of
// the WCHAR buffer at pv in units; the current wallpaper path is written into
// it, followed by a zero unit when it fits. Returns nonzero on success.
BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT win_ini);

}  // namespace win
