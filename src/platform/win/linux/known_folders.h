// The known folders a fixture names in place of the system's (the
// "known_folders" section: {"RoamingAppData": "/path" | null, "Desktop": ...};
// a null one is a folder the system cannot name).
#pragma once

#include "../../../base/json.h"

namespace win::on_linux {

// Replaces the fixture's folders. Throws std::runtime_error on an ill-formed section.
void known_folders_load(const json& section);

}  // namespace win::on_linux
