// The environment of the Linux backend is the Linux process's own: a
// value is valid Unicode when its bytes are UTF-8.
#include "../environment.h"

#include "../text.h"
#include "../../../base/os_error.h"

#include <cerrno>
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

std::optional<std::string> set_environment_variable(const std::string& name, const std::string& value) {
    if (const char* refused = environment_refusal(name, value)) return std::string(refused);
    if (::setenv(name.c_str(), value.c_str(), 1) != 0) return os::error_text(errno);
    return std::nullopt;
}

}  // namespace win
