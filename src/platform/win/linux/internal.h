// Section loaders of the simulated session, called by session.cpp only.
#pragma once

#include "../../../base/json.h"

namespace win::on_linux {

void registry_load(const json& section);         // registry.cpp
void known_folders_load(const json& section);    // known_folders.cpp
void programs_load(const json& section);         // programs.cpp

}  // namespace win::on_linux
