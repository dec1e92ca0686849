// Standard Base64 (RFC 4648: "+" and "/", padded with "="), no line breaks.
// The Linux build encodes with libsodium, the Windows build with the system's
// CryptBinaryToStringA / CryptStringToBinaryA.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace base64 {

std::string encode(std::string_view bytes);

// The bytes of a strictly formed text (padded, nothing but the alphabet, no
// blanks); none for anything else.
std::optional<std::string> decode(std::string_view text);

}  // namespace base64
