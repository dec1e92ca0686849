// The program's environment variables (GetEnvironmentVariableW in the
// system's terms), as UTF-8 text.
#pragma once

#include <optional>
#include <string>

namespace win {

struct EnvironmentValue {
    bool valid = true;   // false when the value is not valid Unicode
    std::string text;    // the value; when not valid, with U+FFFD in place of what is not
};

// The variable's value, or none when it is not set.
std::optional<EnvironmentValue> environment_variable(const std::string& name);

}  // namespace win
