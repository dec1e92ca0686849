// Base64 of the host: the standard alphabet, padded, and a strict decoder.
#include "base/base64.h"

#include <gtest/gtest.h>

namespace {

// Each pair is checked both ways. The bytes FB FF BF split into the 6-bit values 62, 63, 62, 63,
// which give "+/+/".
TEST(Base64, StandardAlphabetPadded) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"abcd", "YWJjZA=="},
        {std::string("\xFB\xFF\xBF", 3), "+/+/"}, {std::string("\0\0\0", 3), "AAAA"},
        {"Ombrelune", "T21icmVsdW5l"},
    };
    for (const auto& c : cases) EXPECT_EQ(base64::encode(c.bytes), c.text);
    for (const auto& c : cases) EXPECT_EQ(base64::decode(c.text), c.bytes) << c.text;
}

TEST(Base64, DecodeRefusesWhatIsNotStrictlyFormed) {
    // Refused texts lack padding, hold blanks, line ends or foreign characters, or carry data
    // after padding; nullopt keeps them apart from a valid empty text.
    for (const char* text : {"YQ", "YQ=", "Y Q==", "YQ==\n", "YQ==YQ==", "=YQ=", "YW*j", "YWJj\r\n", "YWI=YWJj"})
        EXPECT_EQ(base64::decode(text), std::nullopt) << text;
}

}  // namespace
