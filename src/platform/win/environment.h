// The program's environment variables (GetEnvironmentVariableW and
// SetEnvironmentVariableW in the system's terms), as UTF-8 text.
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

inline constexpr const char* INVALID_ENVIRONMENT_NAME = "nom de variable d'environnement invalide";
inline constexpr const char* INVALID_ENVIRONMENT_VALUE = "valeur de variable d'environnement invalide";

// Why the pair cannot be carried by an environment block: a name that is
// empty or holds "=" or a NUL, or a value holding a NUL. None when it can.
inline const char* environment_refusal(const std::string& name, const std::string& value) {
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
        return INVALID_ENVIRONMENT_NAME;
    if (value.find('\0') != std::string::npos) return INVALID_ENVIRONMENT_VALUE;
    return nullptr;
}

// Sets the variable for this process and the programs it starts from now on.
// A pair that cannot be carried is refused with environment_refusal's text,
// the environment unchanged; a failure of the system answers its text. None
// on success.
std::optional<std::string> set_environment_variable(const std::string& name, const std::string& value);

}  // namespace win
