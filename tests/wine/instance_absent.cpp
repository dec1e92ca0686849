// The single-instance guard locks a file and listens on a Unix socket; the
// Windows build of the portable core has neither and runs unguarded (start-up
// asks for the guard only when the executable's entry says so).
#include "instance.h"

namespace instance {

Claim claim(const std::string&, const std::string&, std::chrono::milliseconds) {
    return {Claim::Kind::Unguarded, "pas de garde d'instance dans la version Windows"};
}

void serve(std::function<void()>) {}

}  // namespace instance
