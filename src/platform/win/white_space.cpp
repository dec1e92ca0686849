// Unicode white space and the words between it.

#include "text.h"

#include "../../base/utf8.h"

namespace win {

bool is_white_space(char32_t cp) {
    return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
           (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
           cp == 0x3000;
}

// Ill-formed bytes count as no white space, and so does a position at or past the end.
std::size_t white_space_length(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    char32_t cp;
    const int n = utf8::decode(text, i, cp);
    return n > 0 && is_white_space(cp) ? static_cast<std::size_t>(n) : 0;
}

// For " ab c" the blank at 0 is skipped, start becomes 1, the blank at 3 closes "ab", and "c" is
// added after the loop.
std::vector<std::string> split_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::size_t i = 0, start = 0;
    bool in_word = false;
    while (i < text.size()) {
        const std::size_t blank = white_space_length(text, i);
        if (blank) {
            if (in_word) words.emplace_back(text.substr(start, i - start));
            in_word = false;
            i += blank;
            continue;
        }
        if (!in_word) {
            start = i;
            in_word = true;
        }
        // One byte is enough even inside a multi-byte character: a continuation byte does not
        // decode by itself, so it is not taken for white space.
        ++i;
    }
    if (in_word) words.emplace_back(text.substr(start));
    return words;
}

}  // namespace win
