// Process-wide parts of the Windows platform layer.
#pragma once

namespace win {

// Registers the layer's handlers on the control channel (registry, started
// programs, known folders). Called by control::start_if_requested.
void register_control_handlers();

}  // namespace win
