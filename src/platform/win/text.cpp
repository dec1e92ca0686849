// UTF-8 checks and the conversions between UTF-8 and UTF-16.
#include "text.h"

#include "../../base/utf8.h"

namespace win {

using utf8::REPLACEMENT;

bool is_valid_utf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Fast path over ASCII runs.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        // A positive n is the length of a well-formed sequence, a negative one the length of an
        // ill-formed stretch, negated; the converters below step over it with -n.
        const int n = utf8::decode(bytes, i, cp);
        if (n < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string utf8_lossy(std::string_view bytes) {
    if (is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    // U+FFFD takes three bytes in UTF-8, so one bad byte makes the text longer; the extra 8 leave
    // room for a few.
    out.reserve(bytes.size() + 8);
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        const int n = utf8::decode(bytes, i, cp);
        if (n > 0) {
            out.append(bytes.substr(i, static_cast<std::size_t>(n)));
            i += static_cast<std::size_t>(n);
        } else {
            utf8::append(out, REPLACEMENT);
            i += static_cast<std::size_t>(-n);
        }
    }
    return out;
}

std::u16string utf8_to_utf16(std::string_view bytes) {
    std::u16string out;
    // Enough for any input: no sequence yields more units than it has bytes.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        const int n = utf8::decode(bytes, i, cp);
        if (n < 0) {
            cp = REPLACEMENT;
            i += static_cast<std::size_t>(-n);
        } else {
            i += static_cast<std::size_t>(n);
        }
        if (cp >= 0x10000) {
            // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give 0xD83D
            // and whose lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string utf16_to_utf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        // A high surrogate pairs only with a low one right after it; one that ends the text fails
        // the bounds test and becomes U+FFFD in the next branch.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = REPLACEMENT;
        }
        utf8::append(out, u);
    }
    return out;
}

}  // namespace win
