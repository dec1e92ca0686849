// The built-in configuration: identity, the main window, the permission set
// and the update feed.
#include "app_config.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

namespace {
const shell::AppConfig& config() {
    // Built on the first call and then shared by the tests, which is sound because they get it as
    // const and cannot affect one another.
    static const shell::AppConfig C = build_app_context();
    return C;
}
}  // namespace

TEST(AppConfig, IdentityAndTheMainWindow) {
    const auto& c = config();
    EXPECT_EQ(c.identity.product_name, "Ombrelune");
    EXPECT_EQ(c.identity.version, "0.5.9");
    EXPECT_EQ(c.identity.identifier, "fr.ostrel-qen.ombrelune");
    EXPECT_EQ(c.identity.package_name, "ombrelune");
    EXPECT_EQ(c.identity.company, "ostrel-qen");
    EXPECT_EQ(c.identity.description,
              "Un deuxième bureau pour Windows : compartiments, zones qui rangent les icônes du bureau, widgets.");
    // Fatal on purpose: windows[0] below would be out of bounds with an empty list.
    ASSERT_EQ(c.windows.size(), 1u);
    const auto& w = c.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "Ombrelune");
    EXPECT_EQ(w.url, "index.html");
    EXPECT_EQ(w.width, 960);
    EXPECT_EQ(w.height, 640);
    EXPECT_EQ(w.min_width, 560);
    EXPECT_EQ(w.min_height, 400);
    // The position must be absent, not zero, since 0 would be a real coordinate.
    EXPECT_FALSE(w.x.has_value());
    EXPECT_FALSE(w.y.has_value());
    // Joined with && here and || below, so each flag in the first group must be true and each one
    // in the second false.
    EXPECT_TRUE(w.transparent && w.visible && w.focused && w.decorations && w.resizable && w.shadow && w.file_drops);
    EXPECT_FALSE(w.skip_taskbar || w.always_on_top || w.always_on_bottom);
    // Compared as a whole vector: an added scheme, a missing one or a changed order fails.
    EXPECT_EQ(c.open_url_schemes, (std::vector<std::string>{"mailto:", "tel:", "http://", "https://"}));
    EXPECT_EQ(c.icon_resource, "/app/icon.png");
    EXPECT_EQ(c.resource_prefix, "/app");
}

TEST(AppConfig, PermissionSetHoldsTheGrantedOperationsOnly) {
    const auto& p = config().permissions;
    EXPECT_EQ(p.operation_count(), 126u);
    std::vector<std::pair<std::string, std::size_t>> sizes;
    std::set<std::pair<std::string, std::string>> unique;
    for (const auto& [area, ops] : p.areas) {
        sizes.push_back({area, ops.size()});
        for (const auto& op : ops) unique.insert({area, op});
    }
    EXPECT_EQ(unique.size(), 126u);   // no operation listed twice
    // The sizes add up to the total above: 8+3+3+4+5+22+17+2+8+1+1+12+4+4+32 = 126. Granting or
    // removing an operation therefore means changing both totals and its area's entry here. The
    // order of the areas counts too.
    EXPECT_EQ(sizes, (std::vector<std::pair<std::string, std::size_t>>{
                         {"app", 8}, {"autostart", 3}, {"dialog", 3}, {"event", 4}, {"image", 5}, {"menu", 22},
                         {"notification", 17}, {"opener", 2}, {"path", 8}, {"process", 1}, {"resources", 1},
                         {"tray", 12}, {"updater", 4}, {"webview", 4}, {"window", 32}}));

    struct Case {
        const char* label;
        const char* area;
        const char* op;
        bool allowed;
    };
    // The refusals come in two kinds. First the label is wrong: "ztint-0" is denied
    // window.is_visible, which "nusk-" gets. A label must match in case and in full ("Main",
    // "mainx" and "settings-2" fail), while "nusk-" passes with nothing after the dash and "nusk"
    // without it does not. Then the label is right but the operation is not granted: "main" may
    // hide its window but not show it, and an unknown area is refused like the rest.
    const Case cases[] = {
        {"main", "window", "hide", true},       {"nusk-3", "window", "close", true},
        {"settings", "window", "destroy", true}, {"alert-0", "event", "listen", true},
        {"nusk-", "window", "is_visible", true}, {"main", "process", "restart", true},
        {"main", "opener", "open_url", true},    {"main", "dialog", "message", true},
        {"ztint-0", "window", "is_visible", false}, {"identify-1", "event", "emit", false},
        {"mainx", "window", "hide", false},     {"Main", "window", "hide", false},
        {"settings-2", "window", "hide", false}, {"nusk", "window", "hide", false},
        {"main", "window", "show", false},      {"main", "window", "set_focus", false},
        {"main", "window", "set_size", false},  {"main", "window", "set_always_on_top", false},
        {"main", "process", "exit", false},     {"main", "global_shortcut", "register", false},
        {"main", "nowhere", "hide", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.allows(c.label, c.area, c.op), c.allowed) << c.label << " " << c.area << "." << c.op;
}

TEST(AppConfig, UpdateFeedIsHttpsAndTheKeyIsASignatureToolPublicKeyFile) {
    const auto& u = config().updater;
    ASSERT_EQ(u.endpoints.size(), 1u);
    const std::string& e = u.endpoints[0];
    EXPECT_EQ(e.rfind("https://", 0), 0u) << e;
    const std::string path = "/nusk/latest.json";
    ASSERT_GT(e.size(), path.size() + 8);
    EXPECT_EQ(e.substr(e.size() - path.size()), path);
    // The search starts after the scheme's two slashes, so the first slash found must be the one
    // that opens the path.
    EXPECT_EQ(e.find('/', 8), e.size() - path.size()) << "the path is exactly " << path;
    EXPECT_EQ(u.windows_install_mode, "passive");

    ASSERT_EQ(u.public_key.size(), 152u);
    // sodium_init gives 0 the first time, 1 when the library is already initialised and -1 on
    // failure, hence the test for at least 0.
    ASSERT_GE(sodium_init(), 0);
    std::string file(u.public_key.size(), '\0');
    std::size_t n = 0;
    // The key is encoded twice: this outer base64 gives a text of a comment line and a key line,
    // and the key line is base64 again. 152 characters decode to at most 114 bytes, so a buffer as
    // long as the input is enough. With no ignored characters and no end pointer, a stray
    // character makes the call fail.
    ASSERT_EQ(sodium_base642bin(reinterpret_cast<unsigned char*>(file.data()), file.size(), u.public_key.data(),
                                u.public_key.size(), nullptr, &n, nullptr, sodium_base64_VARIANT_ORIGINAL),
              0);
    // Cuts the unused zero bytes, without which the last character would not be the newline
    // expected below.
    file.resize(n);
    auto nl = file.find('\n');
    ASSERT_NE(nl, std::string::npos);
    EXPECT_EQ(file.rfind("untrusted comment: ", 0), 0u);
    std::string key_line = file.substr(nl + 1);
    ASSERT_FALSE(key_line.empty());
    ASSERT_EQ(key_line.back(), '\n');
    // The newline has to go before decoding, which accepts no character outside the base64
    // alphabet.
    key_line.pop_back();
    unsigned char blob[64];
    std::size_t len = 0;
    ASSERT_EQ(sodium_base642bin(blob, sizeof blob, key_line.data(), key_line.size(), nullptr, &len, nullptr,
                                sodium_base64_VARIANT_ORIGINAL),
              0);
    ASSERT_EQ(len, 42u);   // "Ed", the 8-byte key id, the 32-byte Ed25519 key
    EXPECT_EQ(blob[0], 'E');
    EXPECT_EQ(blob[1], 'd');
    // The comment names the key id as the signature tool prints it.
    char id[17];
    // The id sits in bytes 2 to 9, least significant first, so it is printed from blob[9] down to
    // blob[2]: 16 hexadecimal digits and the ending zero fill the 17 characters.
    std::snprintf(id, sizeof id, "%02X%02X%02X%02X%02X%02X%02X%02X", blob[9], blob[8], blob[7], blob[6], blob[5],
                  blob[4], blob[3], blob[2]);
    EXPECT_NE(file.substr(0, nl).find(id), std::string::npos) << file;
}
