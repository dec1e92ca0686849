// The real layer shows no state of its own on the control channel: what it
// would show is the system's.
#include "../platform.h"

namespace win {

void seed_test_fixture() {}

void register_control_handlers() {}

void follow_desktop_session() {}

}  // namespace win
