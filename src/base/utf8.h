// The one UTF-8 decoder of the host, and its encoder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

// Decodes one code point at s[i] (i < s.size()). Returns the sequence length
// and sets cp on success. On an ill-formed sequence returns the negative
// length of its maximal ill-formed subpart (a lead byte and the continuation
// bytes that still fit it, at least 1), so an ASCII byte is never swallowed.
// Overlong forms, surrogates and values above U+10FFFF are ill-formed.
int decode(std::string_view s, std::size_t i, char32_t& cp);

// Appends the code point's UTF-8 sequence.
void append(std::string& out, char32_t cp);

inline constexpr char32_t REPLACEMENT = 0xFFFD;

}  // namespace utf8
