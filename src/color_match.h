// Whether the web views draw in the sRGB colour profile. Written once by
// start-up before any other thread exists; read by the wallpaper capture.
#pragma once

#include <atomic>

extern std::atomic<bool> COLOR_MATCH;
