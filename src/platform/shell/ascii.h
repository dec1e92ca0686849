// Letter case of ASCII text, for names compared whatever their case.
#pragma once

#include <cctype>
#include <string>

namespace shell {

inline std::string ascii_lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace shell
