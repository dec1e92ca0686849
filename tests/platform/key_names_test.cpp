// The host's named keys come from the page's key-name table: every name and
// every other spelling in it parses to that name, so every combination the
// settings page records is one the host can register.
#include "platform/shell/accelerators.h"

#include "base/json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

json page_table() {
    const auto path = std::filesystem::path(__FILE__).parent_path() / "../../ui/core/keyNames.json";
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return json::parse(ss.str());
}

TEST(KeyNames, EverySpellingOfThePageTableParsesToItsName) {
    const json table = page_table();
    ASSERT_FALSE(table["keys"].empty());
    for (const auto& key : table["keys"]) {
        const std::string name = key["name"];
        std::vector<std::string> spellings{name};
        // " " names the space bar in the table but cannot stand alone between "+" signs.
        for (const auto& also : key["also"])
            if (also != " ") spellings.push_back(also);
        for (const auto& spelling : spellings) {
            SCOPED_TRACE(spelling);
            auto parsed = shell::parse_accelerator("Ctrl+Alt+" + spelling);
            ASSERT_TRUE(std::holds_alternative<shell::Accelerator>(parsed)) << std::get<std::string>(parsed);
            EXPECT_EQ(std::get<shell::Accelerator>(parsed).key, name);
            EXPECT_EQ(std::get<shell::Accelerator>(parsed).keysym, key["keysym"].get<std::string>());
        }
    }
}

}  // namespace
