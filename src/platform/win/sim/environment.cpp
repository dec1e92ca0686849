// The environment of the simulated session is the Linux process's own: a
// value is valid Unicode when its bytes are UTF-8.
#include "../environment.h"

#include "../text.h"

#include <cstdlib>

namespace win {

std::optional<EnvironmentValue> environment_variable(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    EnvironmentValue out;
    out.valid = is_valid_utf8(v);
    out.text = out.valid ? std::string(v) : utf8_lossy(v);
    return out;
}

}  // namespace win
