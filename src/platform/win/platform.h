// Process-wide parts of the Windows platform layer.
#pragma once

namespace win {

// Registers the layer's handlers on the control channel (registry, started
// programs, known folders, foreground); start-up calls it before the channel
// starts. The real layer has none.
void register_control_handlers();

}  // namespace win
