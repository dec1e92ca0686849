/*
 * Converts between bytes and Base64 text with one of two implementations picked at compile time,
 * both behind the same two functions. On Windows the system calls run twice, once for the size and
 * once for the data, after a check of the text's form; elsewhere libsodium fills a buffer sized
 * beforehand.
 */
#include "base64.h"

#ifdef _WIN32
#include <windows.h>
#include <wincrypt.h>
#else
#include <sodium.h>
#endif

namespace base64 {

#ifdef _WIN32

std::string encode(std::string_view bytes) {
    if (bytes.empty()) return {};
    const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
    const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
    DWORD size = 0;
    // With no buffer, the call only reports the size needed, terminating NUL included: 3 bytes
    // give 5, and the second call then sets size to 4.
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, nullptr, &size)) return {};
    std::string out(size, '\0');
    if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), flags, out.data(), &size)) return {};
    out.resize(size);   // the count written leaves out the terminating NUL
    while (!out.empty() && out.back() == '\0') out.pop_back();
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    if (text.empty()) return std::string();
    // The system's decoder takes blanks and a missing padding; this one does not.
    if (text.size() % 4) return std::nullopt;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                           c == '/';
        // Padding counts only in the last two places, and a "=" before the last must be followed
        // by another. "QQ==" passes; "QQ=A" fails at index 2 and "Q===" at index 1.
        const bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alpha && !pad) return std::nullopt;
    }
    DWORD size = 0;
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                              nullptr, nullptr))
        return std::nullopt;
    std::string out(size, '\0');
    if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                              reinterpret_cast<BYTE*>(out.data()), &size, nullptr, nullptr))
        return std::nullopt;
    out.resize(size);
    return out;
}

#else

std::string encode(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);   // the terminating NUL
    return out;
}

std::optional<std::string> decode(std::string_view text) {
    // Room for three bytes per full group of four and three spare: "QQ==" gets 6 bytes and uses 1,
    // and len then gives the real size.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t len = 0;
    const char* end = nullptr;
    // Given an end pointer, libsodium stops at a foreign character without reporting an error, so
    // only the comparison of end with the text's end refuses trailing characters.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                          &len, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    out.resize(len);
    return out;
}

#endif

}  // namespace base64
