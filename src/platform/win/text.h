// UTF-8 and UTF-16 text helpers shared by the platform layer and the commands.
#pragma once

#include <string>
#include <string_view>

namespace win {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, every ill-formed sequence replaced by U+FFFD (one
// replacement per maximal ill-formed subpart, as the Unicode standard advises).
std::string utf8_lossy(std::string_view bytes);

// UTF-8 to UTF-16; ill-formed input is replaced by U+FFFD.
std::u16string utf8_to_utf16(std::string_view bytes);

// UTF-16 to UTF-8; unpaired surrogates are replaced by U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

}  // namespace win
