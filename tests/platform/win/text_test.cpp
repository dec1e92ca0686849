// The text helpers both implementations of the layer share: lower case,
// Unicode white space and the Linux backend's console's code page.
#include "platform/win/linux/model/oem_code_page.h"
#include "platform/win/text.h"

#include <gtest/gtest.h>

namespace {

// Feeds tables of inputs to the text functions, which need no set-up and share no state, so the
// cases can stand in any order. Lower case comes in two strengths: lower_case maps one code point
// to one, for a text or for a single char32_t, while full_lower_case may lengthen the text and
// looks at what surrounds a sigma. The code page functions are checked in both directions.
// Literals are split where the next letter would be read as a further hex digit, as before the "A"
// in "\xC3\x87" "A".
TEST(LowerCase, EveryScriptOfTheNames) {
    struct Case {
        const char* upper;
        const char* lower;
    };
    // One code point for one does not mean as many bytes: İ goes from two bytes to one and ẞ from
    // three to two. A byte that is not UTF-8 grows from one to the three of U+FFFD, and the
    // letters around it are still mapped.
    const Case cases[] = {
        {"ABCXYZ 0123 _-.", "abcxyz 0123 _-."},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                          // ÉTÉ → été
        {"\xC3\x80 \xC3\x87" "A \xC3\x8A\xC3\x8B\xC3\x8E\xC3\x8F\xC3\x94\xC3\x9B",   // À ÇA ÊËÎÏÔÛ
         "\xC3\xA0 \xC3\xA7" "a \xC3\xAA\xC3\xAB\xC3\xAE\xC3\xAF\xC3\xB4\xC3\xBB"},
        {"\xC5\x92UVRE \xC5\xB8", "\xC5\x93uvre \xC3\xBF"},                   // Œ Ÿ (Latin Extended-A)
        {"\xC4\xB0", "i"},                                                    // İ: one code point to one
        {"\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x99\xCE\x91 \xCE\x86\xCE\x8F",   // ΣΟΦΙΑ ΆΏ
         "\xCF\x83\xCE\xBF\xCF\x86\xCE\xB9\xCE\xB1 \xCE\xAC\xCF\x8E"},
        {"\xD0\x96\xD0\x81\xD0\x9B\xD0\xA3\xD0\x94\xD0\xAC \xD1\xA2",   // ЖЁЛУДЬ Ѣ
         "\xD0\xB6\xD1\x91\xD0\xBB\xD1\x83\xD0\xB4\xD1\x8C \xD1\xA3"},
        {"\xD4\xB1\xD5\x96", "\xD5\xA1\xD6\x86"},                             // Armenian
        {"\xE1\xBA\x9E \xE1\xBA\xA0", "\xC3\x9F \xE1\xBA\xA1"},               // ẞ → ß, Ạ → ạ
        {"\xE2\x85\xAB \xEF\xBC\xA1", "\xE2\x85\xBB \xEF\xBD\x81"},           // Ⅻ, fullwidth Ａ
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                             // Deseret, outside the BMP
        // Nothing to change: "déjà ß ς 日本 🌙".
        {"d\xC3\xA9j\xC3\xA0 \xC3\x9F \xCF\x82 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\x99",
         "d\xC3\xA9j\xC3\xA0 \xC3\x9F \xCF\x82 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8C\x99"},
        {"A\xFF" "B", "a\xEF\xBF\xBD" "b"},                                   // ill-formed: U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(win::lower_case(std::string_view(c.upper)), c.lower) << c.upper;
}

// In the alternating runs a capital may sit on an even number, as 0x0100 does, or on an odd one,
// as 0x0139 does. Which numbers change depends on the run, and the small letters in between have
// to stay as they are.
TEST(LowerCase, RunsMapEverySecondCodePointWherePairsAlternate) {
    struct Case {
        char32_t in, out;
    };
    // The distances differ by block: 0x0391 and 0x042F move up by 0x20, 0x0400 by 0x50, 0x04C0 by
    // 0x0F, while 0x0178 and 0x1F59 move down. Gaps such as 0x03A2 lie inside a run of capitals
    // and must not be moved along with it.
    const Case cases[] = {
        {0x0100, 0x0101}, {0x0101, 0x0101}, {0x012E, 0x012F}, {0x0139, 0x013A}, {0x013A, 0x013A},
        {0x0178, 0x00FF}, {0x00D7, 0x00D7},   // × is no letter
        {0x0391, 0x03B1}, {0x03A2, 0x03A2},   // no capital final sigma
        {0x0400, 0x0450}, {0x042F, 0x044F}, {0x0460, 0x0461}, {0x04C0, 0x04CF},
        {0x1F59, 0x1F51}, {0x1F5A, 0x1F5A},   // Greek Extended, every second one
        {0xFF3B, 0xFF3B},
    };
    // The cast prints the code point as a hexadecimal number when a case fails.
    for (const auto& c : cases) EXPECT_EQ(win::lower_case(c.in), c.out) << std::hex << static_cast<unsigned>(c.in);
}

// A capital sigma becomes ς when a letter stands before it and none after it, and σ otherwise.
// Full stops, apostrophes and combining marks are passed over in that search; blanks and digits
// are not.
TEST(FullLowerCase, DottedCapitalIAndFinalSigma) {
    struct Case {
        const char* label;
        const char* upper;
        const char* lower;
    };
    // In ΑΣΣ the first sigma has another letter after it and gives σ, the second has none and
    // gives ς. ΟΔΟΣ.EXE gives σ, because the search passes the full stop and meets the E; with a
    // blank in that place it gives ς. İ becomes an i followed by U+0307, where lower_case gives
    // the i alone.
    const Case cases[] = {
        {"the simple mapping elsewhere", "\xC3\x89" "DITEUR.EXE", "\xC3\xA9" "diteur.exe"},
        {"dotted capital I: two code points", "\xC4\xB0STANBUL.EXE", "i\xCC\x87stanbul.exe"},
        {"sigma ending the text", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
        {"sigma before a blank", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCE\x91.EXE",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82 \xCE\xB1.exe"},
        {"the full stop is skipped: a letter follows", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3.EXE",
         "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83.exe"},
        {"sigma alone", "\xCE\xA3", "\xCF\x83"},
        {"sigma starting a word", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},
        {"after a digit", "1\xCE\xA3", "1\xCF\x83"},
        {"an apostrophe after it is skipped", "\xCE\x91\xCE\xA3'", "\xCE\xB1\xCF\x82'"},
        {"an apostrophe before it is skipped", "\xCE\x91'\xCE\xA3", "\xCE\xB1'\xCF\x82"},
        {"a combining mark after it is skipped", "\xCE\x91\xCE\xA3\xCC\x81", "\xCE\xB1\xCF\x82\xCC\x81"},
        {"two sigmas", "\xCE\x91\xCE\xA3\xCE\xA3", "\xCE\xB1\xCF\x83\xCF\x82"},
        {"ill-formed input before it", "\xFF\xCE\xA3", "\xEF\xBF\xBD\xCF\x83"},
    };
    for (const auto& c : cases) EXPECT_EQ(win::full_lower_case(c.upper), c.lower) << c.label;
}

// A run of blanks parts two words just once, and blanks at either end add no empty word; a text of
// nothing but blanks has no words.
TEST(WhiteSpace, WordsBetweenUnicodeBlanks) {
    struct Case {
        std::string text;
        std::vector<std::string> words;
    };
    // The long case goes through U+00A0, U+3000, U+202F, U+0085, U+1680 and U+2028. The second to
    // last case shows why whole code points have to be compared: U+200B starts with the same two
    // bytes, E2 80, as U+202F and U+2028.
    const Case cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {"rapport 2024", {"rapport", "2024"}},
        {"  rapport\t\t2024\n", {"rapport", "2024"}},
        {"a\xC2\xA0" "b\xE3\x80\x80" "c\xE2\x80\xAF" "d\xC2\x85" "e\xE1\x9A\x80" "f\xE2\x80\xA8" "g",
         {"a", "b", "c", "d", "e", "f", "g"}},
        {"\xC3\xA9t\xC3\xA9\xE2\x80\x8B" "x", {"\xC3\xA9t\xC3\xA9\xE2\x80\x8B" "x"}},   // U+200B is not white space
        {"\xC2\xA0\xC2\xA0", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(win::split_white_space(c.text), c.words) << c.text;
}

// Letters that take two bytes in UTF-8 take one here, É becoming 0x90, while the ASCII text of the
// path, backslashes included, is the same in both.
TEST(ConsoleCodePage, AccentedLettersWhereFrenchAndUsSystemsPutThem) {
    struct Case {
        const char* utf8;
        std::string oem;
    };
    const Case cases[] = {
        {"\xC3\x89lodie", "\x90lodie"},
        {"\xC3\xA9t\xC3\xA8 \xC3\xA0 \xC3\xA7" "a", "\x82t\x8A \x85 \x87" "a"},
        {"C:\\Users\\x", "C:\\Users\\x"},
        {"\xC2\xA0", "\xFF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(win::on_linux::utf8_to_oem(c.utf8), c.oem) << c.utf8;
        EXPECT_EQ(win::on_linux::oem_to_utf8(c.oem), c.utf8) << c.utf8;
    }
    // What the code page cannot hold: one "?" per character.
    EXPECT_EQ(win::on_linux::utf8_to_oem("\xE2\x98\x82 \xF0\x9F\x8C\x99 \xE6\x97\xA5"), "? ? ?");
    // Every byte decodes to one character and back.
    std::string all;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // not end.
    for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
    // The 128 bytes come back unchanged only if no two of them decode to the same character and
    // none decodes to one that the way back would turn into "?".
    EXPECT_EQ(win::on_linux::utf8_to_oem(win::on_linux::oem_to_utf8(all)), all);
}

}  // namespace
