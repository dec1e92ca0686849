// The control channel of tests and demonstrations serves a Unix socket and the
// Linux backend's state; the Windows build has neither. Start-up asks for
// it all the same: asking through OMBRELUNE_CONTROL says it is not there,
// otherwise nothing is started.
#include "control.h"

#include "platform/win/environment.h"

namespace control {

std::optional<std::string> start_if_requested() {
    const auto path = win::environment_variable("OMBRELUNE_CONTROL");
    if (!path || path->text.empty()) return std::nullopt;
    return std::string("le canal de contrôle n'existe pas dans la version Windows");
}

}  // namespace control
