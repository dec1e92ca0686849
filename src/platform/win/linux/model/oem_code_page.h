// The OEM code page of the Linux backend's console: 850, the one of
// French systems (its accented letters sit where code page 437 of US systems
// has them too).
#pragma once

#include <string>
#include <string_view>

namespace win::on_linux {

// UTF-8 text as the console writes it: what the code page cannot hold
// becomes "?", as the system's conversion without a best fit does.
std::string utf8_to_oem(std::string_view text);

// Code-page bytes as UTF-8 (every byte maps to one character).
std::string oem_to_utf8(std::string_view bytes);

}  // namespace win::on_linux
