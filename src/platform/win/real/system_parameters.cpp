// SystemParametersInfoW is the system's own: the layer's declaration has the
// same parameters, so the call goes straight through.
#include "../system_parameters.h"

#include "win32.h"

namespace win {

BOOL SystemParametersInfoW(UINT action, UINT param, void* pv, UINT win_ini) {
    return ::SystemParametersInfoW(action, param, pv, win_ini);
}

std::map<std::string, std::string> monitor_wallpapers() { return {}; }

}  // namespace win
