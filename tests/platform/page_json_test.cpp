#include "platform/shell/page_json.h"

#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using shell::parse_page_json;

// Equal values of the same kinds all the way down: nlohmann's == takes 1 and
// 1u (and 1.0) as equal, and the commands' decoders do not.
void expect_same(const json& got, const json& want, const std::string& where) {
    ASSERT_EQ(got.type(), want.type()) << where;
    if (want.is_object()) {
        ASSERT_EQ(got.size(), want.size()) << where;
        auto g = got.begin();
        for (auto w = want.begin(); w != want.end(); ++w, ++g) {
            ASSERT_EQ(g.key(), w.key()) << where;   // in the same order
            expect_same(*g, *w, where + "." + w.key());
        }
    } else if (want.is_array()) {
        ASSERT_EQ(got.size(), want.size()) << where;
        for (std::size_t i = 0; i < want.size(); ++i) expect_same(got[i], want[i], where + "[" + std::to_string(i) + "]");
    } else {
        EXPECT_EQ(got.dump(), want.dump()) << where;
    }
}

std::string nested(std::size_t depth, const std::string& open, const std::string& close) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += open;
    s += "0";
    for (std::size_t i = 0; i < depth; ++i) s += close;
    return s;
}

// The page parser against the reference parser of outside text: the same
// objects (keys in order, numbers of the same kind) and the same refusals.
TEST(PageJson, ReadsEveryObjectAsTheReferenceParserDoes) {
    const std::size_t bound = json_text::MAX_DEPTH;
    const std::string cases[] = {
        // accepted
        R"({})",
        R"({"kind":"invoke","name":"echo","args":{"b":1,"a":[true,false,null,{}],"c":[]}})",
        R"({"b":1,"a":2,"b":3})",   // a repeated key keeps its first place, the last value
        R"({"u":0,"s":-0,"f":1.0,"e":1E2,"m":-1.5e-3,"big":18446744073709551615,"over":18446744073709551616,)"
        R"("min":-9223372036854775808,"under":-9223372036854775809,"tiny":4.9e-324,"zero":1e-400,"nz":-0.0})",
        R"({"esc":"\"\\\/\b\f\n\r\t","u":"\u00e9\u0000","pair":"\ud83d\ude00","raw":"é😀"})",
        R"({"\u00e9":1,"":2})",
        " \t\r\n{\"a\":1} \n",
        "\xEF\xBB\xBF{\"a\":1}",   // a leading byte order mark
        std::string("{\"a\":1}\0\xff{", 10),   // a null byte ends the text
        std::string("{\"a\":1} \0", 9),
        "{\"a\":" + nested(bound - 1, "[", "]") + "}",
        "{\"a\":" + nested((bound - 1) / 2, "{\"b\":[", "]}") + "}",
        // refused
        "", "   ", "[1]", "\"text\"", "42", "null",
        R"({"a":1} x)", R"({"a":1}{)", R"({"a":1,})", R"({"a":[1,]})", R"({"a" 1})", R"({"a":1 2})", R"({"a":[]]})",
        R"({"a":01})", R"({"a":1.})", R"({"a":-})", R"({"a":1e})", R"({"a":1e400})", R"({"a":NaN})", R"({"a":Infinity})",
        R"({"a":tru})", R"({"a":truex})", R"({"a":nul})",
        R"({"a":"\x"})", R"({"a":"\u12"})", R"({"a":"\ud800"})", R"({"a":"\udc00"})", R"({"\ud800":1})",
        "{\"a\":\"\x01\"}", "{\"a\":\"\xff\"}", "{\"a\":\"\xed\xa0\x80\"}", "{\"a\":\"\xf4\x90\x80\x80\"}", "{\"a\":\"\xc0\xaf\"}",
        std::string("{\"a\":0\0}", 8), std::string("{\"a\":[1,2\0]}", 12), std::string("{\"a\":tr\0ue}", 11),
        std::string("{\"a\":\"x\0\"}", 10), std::string("\0{}", 3), std::string("\xEF\xBB\0{}", 5),
        "{\"a\":" + nested(bound, "[", "]") + "}",
        "{\"a\":" + nested(bound, "{\"b\":", "}") + "}",
        "{\"a\":" + nested(100000, "[", "]") + "}",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        auto want = json_text::parse_bounded(text);
        if (want && !want->is_object()) want.reset();   // only objects are messages
        std::string copy = text;
        auto got = parse_page_json(copy);
        ASSERT_EQ(got.has_value(), want.has_value());
        if (want) expect_same(*got, *want, "$");
        EXPECT_EQ(copy, text);   // the text itself is left alone
    }
}

// A document passed as one large string argument arrives whole, escapes
// undone, whether the text comes with room after it or not.
TEST(PageJson, LargeStringArgumentsArriveWhole) {
    std::string document = "{\"note\":\"" + std::string(3 << 20, 'x') + "\\u00e9\\\"\"}";
    json message = {{"kind", "invoke"}, {"name", "save_data"}, {"args", {{"json", document}}}};
    const std::string text = message.dump();
    for (bool roomy : {false, true}) {
        SCOPED_TRACE(roomy);
        std::string copy = text;
        copy.shrink_to_fit();
        if (roomy) copy.reserve(text.size() + shell::PAGE_MESSAGE_PADDING);
        auto got = parse_page_json(copy);
        ASSERT_TRUE(got.has_value());
        ASSERT_TRUE((*got)["args"]["json"].is_string());
        EXPECT_EQ((*got)["args"]["json"].get_ref<const std::string&>(), document);
        EXPECT_EQ(got->dump(), text);
    }
}

}  // namespace
