// The records' decoders: the values that come out of well-formed input (the
// bridge table covers the rejection texts), and the JSON reader's naming of
// found values.
#include "records.h"

#include <gtest/gtest.h>

using namespace records;

TEST(Records, WellFormedInputDecodesToItsFields) {
    EXPECT_EQ(decode_tray_layout_item(json::parse(R"(["l1","Travail"])")), (TrayLayoutItem{"l1", "Travail"}));

    const WinGeo geo{-1920, -8, 960, 640, true};
    EXPECT_EQ(decode_win_geo(json::parse(R"({"x":-1920,"y":-8,"w":960,"h":640,"max":true})")), geo);
    EXPECT_EQ(decode_win_geo(json::parse(R"({"max":true,"h":640,"w":960,"y":-8,"x":-1920,"z":0})")), geo);
    EXPECT_EQ(decode_win_geo(json::parse(R"([-1920,-8,960,640,true])")), geo);
    EXPECT_EQ(decode_win_geo(json::parse(R"({"x":-2147483648,"y":2147483647,"w":4294967295,"h":0,"max":false})")),
              (WinGeo{INT32_MIN, INT32_MAX, UINT32_MAX, 0, false}));
    EXPECT_EQ(json(geo).dump(), R"({"x":-1920,"y":-8,"w":960,"h":640,"max":true})");

    auto r = decode_region_rect(json::parse("[-5,10,200,40,8]"));
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h, r.r}), (std::vector<int>{-5, 10, 200, 40, 8}));

    EXPECT_EQ(decode_icon_move(json::parse(R"(["Corbeille",-10,300])")), (IconMove{"Corbeille", -10, 300}));

    const ZoneTintSpec tint{"z1", -100, 20, 300, 200, "#336699", 0.18f, 12};
    EXPECT_EQ(decode_zone_tint_spec(json::parse(
                  R"({"id":"z1","x":-100,"y":20,"w":300,"h":200,"color":"#336699","alpha":0.18,"radius":12,"k":1})")),
              tint);
    EXPECT_EQ(decode_zone_tint_spec(json::parse(R"(["z1",-100,20,300,200,"#336699",0.18,12])")), tint);
    EXPECT_EQ(decode_zone_tint_spec(json::parse(R"(["z1",0,0,1,1,"#000",1,0])")).alpha, 1.0f);   // an integer alpha
}

TEST(Records, TheFirstBadFieldInTheObjectIsReportedBeforeMissingOnes) {
    // Values are read in the order the object gives them; absent fields are named after.
    try {
        decode_win_geo(json::parse(R"({"max":1,"x":"a"})"));
        FAIL() << "accepted";
    } catch (const decode::Error& e) {
        EXPECT_STREQ(e.what(), "invalid type: integer `1`, expected a boolean");
    }
    try {
        decode_win_geo(json::parse(R"({"y":0,"x":0})"));
        FAIL() << "accepted";
    } catch (const decode::Error& e) {
        EXPECT_STREQ(e.what(), "missing field `w`");
    }
}

TEST(Records, FoundValuesAreNamedAsTheReaderNamesThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"null", "null"},
        {"false", "boolean `false`"},
        {"-7", "integer `-7`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"2.5", "floating point `2.5`"},
        {"3.0", "floating point `3.0`"},
        {"1e300", "floating point `1e+300`"},
        {R"("a\"b")", R"(string "a\"b")"},
        {R"("é")", "string \"é\""},
        {"[1]", "sequence"},
        {"{}", "map"},
    };
    for (const auto& [text, named] : cases) EXPECT_EQ(decode::unexpected(json::parse(text)), named) << text;
}
