// UTF-8 and UTF-16 text helpers shared by the platform layer and the commands.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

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

// The simple lower-case mapping of Unicode (one code point to one: "É" to "é",
// "Σ" to "σ", "Ж" to "ж", "İ" to "i"), the same on every platform, so that a
// name and a query lower-cased on either side compare alike.
char32_t lower_case(char32_t cp);
// Every code point of the UTF-8 text lower-cased; ill-formed input is
// replaced by U+FFFD.
std::string lower_case(std::string_view text);
// The full lower-case mapping of Unicode, with no regard to locale: the
// simple one, except that "İ" becomes "i" and a combining dot above (two code
// points) and that "Σ" becomes "ς" where it ends a word (the Final_Sigma
// condition), "σ" elsewhere. Ill-formed input is replaced by U+FFFD.
std::string full_lower_case(std::string_view text);

// Unicode white space (the White_Space property).
bool is_white_space(char32_t cp);
// The length in bytes of the white-space character at text[i], 0 when there is none.
std::size_t white_space_length(std::string_view text, std::size_t i);
// The words of text between runs of Unicode white space; none for a blank text.
std::vector<std::string> split_white_space(std::string_view text);

}  // namespace win
