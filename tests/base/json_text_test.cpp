#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(std::size_t depth, const std::string& open = "[", const std::string& close = "]") {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += open;
    for (std::size_t i = 0; i < depth; ++i) s += close;
    return s;
}

TEST(JsonText, NestingDepthCountsBracketsOutsideStrings) {
    struct Case {
        const char* text;
        std::size_t depth;
    } cases[] = {
        {"", 0},
        {"42", 0},
        {"[]", 1},
        {R"({"a":[1,{"b":[]}]})", 4},
        {R"(["[[[[", "{{{"])", 1},
        {R"(["\"[[[", "\\", [2]])", 2},   // an escaped quote does not end the string
        {"[[[", 3},                          // unclosed still counts
        {"]]][", 1},                         // stray closers never go below zero
    };
    for (const auto& c : cases) EXPECT_EQ(json_text::nesting_depth(c.text), c.depth) << c.text;
}

TEST(JsonText, ParsesUpToTheBoundAndRefusesDeeperOrInvalidText) {
    EXPECT_TRUE(json_text::parse_bounded(nested(json_text::MAX_DEPTH)).has_value());
    EXPECT_FALSE(json_text::parse_bounded(nested(json_text::MAX_DEPTH + 1)).has_value());
    EXPECT_FALSE(json_text::parse_bounded(nested(json_text::MAX_DEPTH + 1, "{\"a\":", "}")).has_value());
    // Deep enough to overflow the stack if it were parsed.
    EXPECT_FALSE(json_text::parse_bounded(nested(200000)).has_value());
    EXPECT_FALSE(json_text::parse_bounded(R"({"a":)").has_value());
    EXPECT_FALSE(json_text::parse_bounded("").has_value());
    const auto v = json_text::parse_bounded(R"({"kind":"invoke","args":{"x":"[[[["}})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ((*v)["args"]["x"], "[[[[");
    // A smaller bound of its own.
    EXPECT_FALSE(json_text::parse_bounded("[[1]]", 1).has_value());
}

}  // namespace
