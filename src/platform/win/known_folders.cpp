// The known folders' names, shared by both implementations of the layer.
#include "known_folders.h"

namespace win {

const char* known_folder_name(KnownFolder id) {
    switch (id) {
        case KnownFolder::RoamingAppData: return "RoamingAppData";
        case KnownFolder::Desktop: return "Desktop";
    }
    return "?";
}

}  // namespace win
