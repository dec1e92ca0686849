// SystemParametersInfoW, for the one query the program makes of it.
#pragma once

#include "types.h"

#include <map>
#include <string>

namespace win {

constexpr UINT SPI_GETDESKWALLPAPER = 0x0073;

// Retrieves a system parameter. For SPI_GETDESKWALLPAPER, param is the size of
// the WCHAR buffer at pv in units; the current wallpaper path is written into
// it, followed by a zero unit when it fits. Returns nonzero on success.
BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT win_ini);

// Where the desktop keeps one picture per monitor and SPI_GETDESKWALLPAPER
// answers its primary's: each monitor's own picture by the monitor's name
// as the shell reports it ("" where that monitor shows a plain colour). Empty
// where one picture stands for every monitor: SPI_GETDESKWALLPAPER's is then
// every monitor's, as it is on Windows.
std::map<std::string, std::string> monitor_wallpapers();

}  // namespace win
