// Process-wide parts of the Windows platform layer.
#pragma once

namespace win {

// Seeds the layer from the test fixture the environment names, once per
// process (on Linux: OMBRELUNE_FIXTURE, linux/fixture/session.h); start-up
// calls it first, before anything reads the layer. The real layer has none.
void seed_test_fixture();

// Registers the layer's handlers on the control channel (registry, started
// programs, known folders, foreground); start-up calls it before the channel
// starts. The real layer has none.
void register_control_handlers();

// Starts following the desktop session the program runs in, where the layer
// stands in for the system (on Linux: the X11 session's windows and
// foreground); start-up calls it once the shell is up. The real layer has
// nothing to follow: the system is the session.
void follow_desktop_session();

}  // namespace win
