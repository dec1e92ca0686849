// Pop-up menus asked by pages: the item list is checked and decoded before
// any shell sees it, the operation answers once the menu has closed (the id
// chosen, or null when dismissed), and the permission set is asked for every
// right the menu needs. The fake shell's menu follows the real one's rules.
#include "app_config.h"
#include "platform/fake/fake_shell.h"
#include "platform/shell/shell_ops.h"
#include "platform/shell/menu_items.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <functional>
#include <mutex>

using namespace shell;

namespace {

// sodium_base64_ENCODED_LEN counts the terminating null, so the buffer is one character longer
// than the text and is cut back to strlen afterwards. For 1024 bytes it is 1369 long and the
// result 1368. Without the cut the extra null would travel inside the JSON string as part of the
// picture.
std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A w x h picture whose every pixel is (r, g, b, 255).
std::vector<std::uint8_t> pixels(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> out;
    // Four bytes go in per pixel, so 16 x 16 gives 256 x 4 = 1024 bytes, the figure the size
    // messages below quote. A width or height of 0 gives an empty vector.
    for (int i = 0; i < w * h; ++i) out.insert(out.end(), {r, g, b, 255});
    return out;
}

// The pixels come in as finished base64 text, and nothing here compares them with the width and
// height. That lets a case pair a size with text that is not base64 or holds the wrong number of
// bytes.
json icon(int id, const std::string& text, int w, int h, const std::string& rgba) {
    return json{{"type", "icon"}, {"id", id}, {"text", text}, {"image", {{"width", w}, {"height", h}, {"rgba", rgba}}}};
}

// The id is a json value rather than an int so that a case can pass "3", 1.5 or a 64-bit integer
// and reach the decoder's own check of the id.
json text_item(json id, const std::string& text = "Ouvrir") { return json{{"type", "text"}, {"id", id}, {"text", text}}; }

// A submenu chain `depth` levels deep ending in one text item.
json nested(int depth) {
    // The chain is built from the inside out: depth 0 is just the list with the text item, and
    // each pass wraps the list so far in one more submenu. nested(8) is the deepest tree accepted
    // below; in nested(9) the ninth submenu is the one refused, hence the nine 1s in its position.
    json inner = json::array({text_item(1)});
    for (int i = 0; i < depth; ++i) inner = json::array({json{{"type", "submenu"}, {"text", "S"}, {"items", inner}}});
    return inner;
}

// Index 1 of the decoder's result holds the error text. A list that decodes gives the marker
// "<accepted>", so a case that should have failed shows up as a plain difference of texts instead
// of an exception from std::get.
std::string decode_error(const json& items) {
    auto r = decode_menu_items(items);
    return r.index() == 1 ? std::get<1>(r) : std::string("<accepted>");
}

using shell_tests::Recorder;

}  // namespace

// ---------------------------------------------------------------- decoding

TEST(MenuItems, MalformedListsAreRefusedNamingTheItem) {
    // A correct 1024-byte picture, so cases that use it with another size fail for the size alone.
    // With 16 x 257 the range of 1 to 256 is reported, not the byte count; with 16 x 8 the range
    // holds and the count is wrong, 1024 against 512.
    const std::string red16 = base64(pixels(16, 16, 255, 0, 0));
    // The expected text is compared whole, position included. Positions count from 1 and go down
    // through submenus, so "2.1" is the first item inside the second one. An id must be unique
    // over the whole tree, not just within its own list, which is why the second 4 is refused
    // there.
    struct Case {
        const char* what;
        json items;
        std::string error;
    } cases[] = {
        {"not a list", json{{"type", "text"}}, "menu invalide : `items` doit être une liste"},
        {"empty", json::array(), "menu invalide : aucun élément"},
        {"not an object", json::array({text_item(1), "Ouvrir"}), "menu invalide : un élément doit être un objet (élément 2)"},
        {"no type", json::array({json{{"id", 1}, {"text", "a"}}}), "menu invalide : le type manque (élément 1)"},
        {"unknown type", json::array({text_item(1), json{{"type", "radio"}, {"id", 2}, {"text", "b"}}}),
         "menu invalide : type inconnu « radio » (élément 2)"},
        {"text missing", json::array({json{{"type", "text"}, {"id", 1}}}), "menu invalide : le texte manque (élément 1)"},
        {"text not a text", json::array({json{{"type", "check"}, {"id", 1}, {"text", 5}}}),
         "menu invalide : le texte manque (élément 1)"},
        {"submenu text missing", json::array({json{{"type", "submenu"}, {"items", json::array()}}}),
         "menu invalide : le texte manque (élément 1)"},
        {"submenu without items", json::array({json{{"type", "submenu"}, {"text", "S"}}}),
         "menu invalide : un sous-menu doit avoir une liste `items` (élément 1)"},
        {"id missing", json::array({json{{"type", "text"}, {"text", "a"}}}),
         "menu invalide : l'identifiant doit être un nombre entier (élément 1)"},
        {"id a text", json::array({text_item("3")}), "menu invalide : l'identifiant doit être un nombre entier (élément 1)"},
        {"id fractional", json::array({text_item(1.5)}),
         "menu invalide : l'identifiant doit être un nombre entier (élément 1)"},
        {"id beyond exact page numbers", json::array({text_item(json(std::int64_t{9007199254740992}))}),
         "menu invalide : l'identifiant est trop grand (élément 1)"},
        {"id twice across submenus",
         json::array({text_item(4), json{{"type", "submenu"}, {"text", "S"}, {"items", json::array({text_item(4)})}}}),
         "menu invalide : identifiant 4 en double (élément 2.1)"},
        {"enabled not a flag", json::array({json{{"type", "text"}, {"id", 1}, {"text", "a"}, {"enabled", "oui"}}}),
         "menu invalide : `enabled` doit être un booléen (élément 1)"},
        {"checked not a flag", json::array({json{{"type", "check"}, {"id", 1}, {"text", "a"}, {"checked", 1}}}),
         "menu invalide : `checked` doit être un booléen (élément 1)"},
        {"accelerator not a text", json::array({json{{"type", "text"}, {"id", 1}, {"text", "a"}, {"accelerator", 3}}}),
         "menu invalide : le raccourci doit être un texte (élément 1)"},
        {"accelerator unknown key",
         json::array({json{{"type", "text"}, {"id", 1}, {"text", "a"}, {"accelerator", "CmdOrCtrl+Nope"}}}),
         "menu invalide : raccourci invalide : touche inconnue « Nope » (élément 1)"},
        {"image missing", json::array({json{{"type", "icon"}, {"id", 1}, {"text", "Rouge"}}}),
         "menu invalide : l'image manque (élément 1)"},
        {"image zero wide", json::array({icon(1, "Rouge", 0, 16, "")}),
         "menu invalide : taille d'image invalide (largeur et hauteur de 1 à 256 pixels) (élément 1)"},
        {"image too high", json::array({icon(1, "Rouge", 16, 257, red16)}),
         "menu invalide : taille d'image invalide (largeur et hauteur de 1 à 256 pixels) (élément 1)"},
        {"image size a text", json::array({json{{"type", "icon"}, {"id", 1}, {"text", "R"},
                                                {"image", {{"width", "16"}, {"height", 16}, {"rgba", red16}}}}}),
         "menu invalide : taille d'image invalide (largeur et hauteur de 1 à 256 pixels) (élément 1)"},
        {"pixels missing", json::array({json{{"type", "icon"}, {"id", 1}, {"text", "R"},
                                             {"image", {{"width", 16}, {"height", 16}}}}}),
         "menu invalide : les pixels de l'image manquent (texte base64 attendu) (élément 1)"},
        {"pixels not base64", json::array({icon(1, "Rouge", 1, 1, "@@@@")}),
         "menu invalide : les pixels de l'image ne sont pas du base64 (élément 1)"},
        {"base64 with trailing garbage", json::array({icon(1, "Rouge", 1, 1, base64({1, 2, 3, 4}) + "!")}),
         "menu invalide : les pixels de l'image ne sont pas du base64 (élément 1)"},
        {"pixels one byte short", json::array({icon(1, "Rouge", 16, 16, base64(std::vector<std::uint8_t>(1023, 7)))}),
         "menu invalide : taille d'image invalide : 1023 octets pour 16 × 16 pixels (1024 attendus) (élément 1)"},
        {"pixels for another size", json::array({icon(1, "Rouge", 16, 8, red16)}),
         "menu invalide : taille d'image invalide : 1024 octets pour 16 × 8 pixels (512 attendus) (élément 1)"},
        {"nine levels of submenus", nested(9),
         "menu invalide : sous-menus imbriqués sur plus de 8 niveaux (élément 1.1.1.1.1.1.1.1.1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_error(c.items), c.error);
    }
}

// These are the near side of the limits refused above: eight levels against nine, 9007199254740991
// against the next integer, 7.0 against 1.5. A null optional field passes here although `checked`
// set to 1 or an accelerator set to 3 is refused, so null has to be told apart from a wrong type.
TEST(MenuItems, WellFormedTreesAreAccepted) {
    struct Case {
        const char* what;
        json items;
    } cases[] = {
        {"eight levels of submenus", nested(8)},
        {"empty submenu", json::array({json{{"type", "submenu"}, {"text", "Vide"}, {"items", json::array()}}})},
        {"negative and whole-valued ids", json::array({text_item(-3), text_item(7.0), text_item(0)})},
        {"largest exact id", json::array({text_item(json(std::int64_t{9007199254740991}))})},
        {"null optional fields",
         json::array({json{{"type", "check"}, {"id", 1}, {"text", "a"}, {"checked", nullptr}, {"accelerator", nullptr}}})},
        {"unknown keys are ignored", json::array({json{{"type", "separator"}, {"label", "x"}}, text_item(1)})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode_error(c.items), "<accepted>");
    }
}

TEST(MenuItems, DecodingKeepsEveryFieldAndTheNotationRoundTrips) {
    // The raw bytes are kept in a variable because the list carries them as base64 and the decoded
    // item must hold them as bytes again; the comparison further down is between byte vectors.
    const auto disc = pixels(16, 16, 0x19, 0x71, 0xc2);
    const json items = json::array({
        json{{"type", "text"}, {"id", 1}, {"text", "Annuler"}, {"enabled", false}, {"accelerator", "CmdOrCtrl+Z"}},
        json{{"type", "separator"}},
        json{{"type", "submenu"},
             {"text", "Affichage"},
             {"items", json::array({
                           json{{"type", "check"}, {"id", 2}, {"text", "Barre latérale"}, {"checked", true}},
                           json{{"type", "submenu"}, {"text", "Couleur"}, {"items", json::array({icon(3, "Bleu", 16, 16, base64(disc))})}},
                       })}},
        text_item(4, "Personnaliser…"),
    });
    auto r = decode_menu_items(items);
    // An assertion that stops the test, since std::get<0> on the next line would throw if the list
    // had been refused. The streamed std::get<1> is evaluated only when the assertion fails, so it
    // does not throw on success.
    ASSERT_EQ(r.index(), 0u) << std::get<1>(r);
    const auto& list = std::get<0>(r);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, MenuItemKind::Text);
    EXPECT_FALSE(list[0].enabled);
    EXPECT_EQ(list[0].accelerator, "CmdOrCtrl+Z");
    EXPECT_EQ(list[1].kind, MenuItemKind::Separator);
    ASSERT_EQ(list[2].kind, MenuItemKind::Submenu);
    ASSERT_EQ(list[2].items.size(), 2u);
    EXPECT_EQ(list[2].items[0].kind, MenuItemKind::Check);
    EXPECT_TRUE(list[2].items[0].checked);
    EXPECT_TRUE(list[2].items[0].enabled);   // absent means enabled
    // A reference into the decoded list, not a copy: the search by id further down is checked by
    // comparing addresses with it. at() throws if the inner submenu came back empty, where []
    // would read past the end.
    const MenuItem& blue = list[2].items[1].items.at(0);
    EXPECT_EQ(blue.kind, MenuItemKind::Icon);
    EXPECT_EQ(blue.image.width, 16);
    EXPECT_EQ(blue.image.rgba, disc);
    EXPECT_EQ(list[3].text, "Personnaliser…");

    // Back in the page's notation, with the defaults written out.
    json expected = items;
    // The input leaves `enabled` out of three items, and the encoder writes it for them: the check
    // item, the icon inside the inner submenu and the last text item. The first item already
    // carries false, while the separator and both submenus are expected to come back without the
    // field.
    expected[2]["items"][0]["enabled"] = true;
    expected[2]["items"][1]["items"][0]["enabled"] = true;
    expected[3]["enabled"] = true;
    json again = menu_items_json(list);
    // Key order is the encoder's own; compare as plain objects.
    EXPECT_EQ(nlohmann::json::parse(again.dump()), nlohmann::json::parse(expected.dump()));

    // The search goes down through submenus (id 3 lies two levels deep) and returns a pointer to
    // the item inside the list it was given, so the pointer is good only as long as that list is.
    // An id that is absent gives null.
    EXPECT_EQ(find_menu_item(list, 3), &blue);
    EXPECT_EQ(find_menu_item(list, 2), &list[2].items[0]);
    EXPECT_EQ(find_menu_item(list, 99), nullptr);
}

// ---------------------------------------------------------------- the operation

class MenuPopup : public ::testing::Test {
protected:
    // Three windows are enough for the cases: "main" and "nusk-0" may open menus, "ztint-0" may
    // not. create_window returns something that tests false on success, hence ASSERT_FALSE. The
    // pump finishes the work queued by the creations before a test starts.
    void SetUp() override {
        cfg = build_app_context();
        for (const char* label : {"main", "nusk-0", "ztint-0"}) {
            WindowConfig w;
            w.label = label;
            ASSERT_FALSE(sh.create_window(w));
        }
        sh.pump();
    }

    // Sends the request and pumps once, after which an accepted menu is open and its answer still
    // pending. The recorder is shared between the request and the caller, so the test can go on
    // watching it while the menu stays open.
    std::shared_ptr<Recorder> popup(const std::string& window, json items) {
        auto rec = std::make_shared<Recorder>();
        dispatch_op(sh, cfg, OpRequest{window, "menu", "popup", json{{"items", std::move(items)}}, rec});
        sh.pump();
        return rec;
    }

    // The ids cover what the tests need: 10 can be chosen at the top level, 11 is an icon inside a
    // submenu, 12 is disabled. Because of the icon, opening this list needs image.new as well as
    // menu.popup and menu.new.
    json sample() {
        return json::array({text_item(10, "Ouvrir"), json{{"type", "separator"}},
                            json{{"type", "submenu"}, {"text", "Couleur"},
                                 {"items", json::array({icon(11, "Rouge", 16, 16, base64(pixels(16, 16, 255, 0, 0))),
                                                        json{{"type", "text"}, {"id", 12}, {"text", "Grisé"}, {"enabled", false}}})}}});
    }

    FakeShell sh;
    AppConfig cfg;
};

TEST_F(MenuPopup, AnswersTheChosenIdOnlyAfterTheMenuCloses) {
    auto rec = popup("nusk-0", sample());
    EXPECT_EQ(rec->count(), 0u);   // the menu is open: no answer yet
    auto shown = sh.shown_menu();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->window, "nusk-0");
    // Both sides pass through the same decoder and encoder, so defaults such as `enabled` are
    // filled in alike and the texts can be compared directly.
    EXPECT_EQ(menu_items_json(shown->items).dump(), menu_items_json(std::get<0>(decode_menu_items(sample()))).dump());

    ASSERT_TRUE(sh.choose_menu_item(11));   // inside the submenu
    EXPECT_EQ(rec->count(), 0u);            // delivered from the loop, as a real menu does
    sh.pump();
    ASSERT_EQ(rec->count(), 1u);
    ASSERT_TRUE(rec->first().ok) << rec->first().error;
    EXPECT_EQ(rec->first().value, json(11));
    EXPECT_FALSE(sh.shown_menu());
}

// Closing a menu without a choice is a successful answer whose value is null, not an error. Three
// ways of closing must give that same answer, exactly once.
TEST_F(MenuPopup, DismissedMenusAnswerNull) {
    struct Case {
        const char* what;
        std::function<void(FakeShell&)> close;
    } cases[] = {
        {"dismissed", [](FakeShell& s) { EXPECT_TRUE(s.dismiss_menu()); }},
        {"its window destroyed", [](FakeShell& s) { s.destroy_window("main"); }},
        {"replaced by another menu", [this](FakeShell&) { popup("nusk-0", json::array({text_item(1)})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case that destroys "main" leaves the next one without the window it opens its menu
        // from, so the window is created again when absent.
        if (!sh.has_window("main")) {
            WindowConfig w;
            w.label = "main";
            ASSERT_FALSE(sh.create_window(w));
        }
        // The replacing case leaves its own menu open, so a pass begins by closing whatever is up.
        // The result is ignored because there may be nothing to close.
        sh.dismiss_menu();
        sh.pump();
        auto rec = popup("main", sample());
        ASSERT_EQ(rec->count(), 0u);
        c.close(sh);
        sh.pump();
        ASSERT_EQ(rec->count(), 1u);
        EXPECT_TRUE(rec->first().ok) << rec->first().error;
        EXPECT_TRUE(rec->first().value.is_null()) << rec->first().value.dump();
    }
}

TEST_F(MenuPopup, OnlyEnabledItemsOfTheShownMenuCanBeChosen) {
    EXPECT_FALSE(sh.choose_menu_item(10));   // no menu yet
    EXPECT_FALSE(sh.dismiss_menu());
    auto rec = popup("main", sample());
    EXPECT_FALSE(sh.choose_menu_item(12));   // disabled
    EXPECT_FALSE(sh.choose_menu_item(99));   // absent
    // Answers come out of the loop, so the pump is needed before counting: without it, an answer
    // wrongly queued by one of the two refused choices would go unnoticed. The menu must also
    // still be open, ready for the valid choice of 10.
    sh.pump();
    EXPECT_EQ(rec->count(), 0u);
    EXPECT_TRUE(sh.shown_menu());
    EXPECT_TRUE(sh.choose_menu_item(10));
    sh.pump();
    EXPECT_EQ(rec->first().value, json(10));
    EXPECT_FALSE(sh.choose_menu_item(10));   // answered once, then gone
    sh.pump();
    EXPECT_EQ(rec->count(), 1u);
}

TEST_F(MenuPopup, RefusalsAreAnsweredAtOnceAndShowNothing) {
    // Copies of the configuration, each with one right taken out, so the fixture's own keeps the
    // full set. With menu.popup still granted, what is left to refuse is the further right:
    // menu.new for a menu at all, image.new once the list holds an icon.
    AppConfig no_new = cfg;
    AppConfig no_image = cfg;
    for (auto& [area, ops] : no_new.permissions.areas)
        if (area == "menu") std::erase(ops, "new");
    for (auto& [area, ops] : no_image.permissions.areas)
        if (area == "image") std::erase(ops, "new");
    const json with_icon = sample();
    const json plain = json::array({text_item(1), text_item(2)});
    // The configuration is held by pointer, so cases can share one and `no_new` and `no_image`
    // must outlive the table. "nusk-7" passes the permission set but is not open, and the answer
    // names the unknown window instead of a missing right.
    struct Case {
        const char* what;
        const AppConfig* config;
        std::string window;
        json args;
        std::string error;   // empty: accepted
    } cases[] = {
        {"window without the set", &cfg, "ztint-0", json{{"items", plain}}, "opération non autorisée : menu.popup"},
        {"set without menu.new", &no_new, "main", json{{"items", plain}}, "opération non autorisée : menu.new"},
        {"icon without image.new", &no_image, "main", json{{"items", with_icon}}, "opération non autorisée : image.new"},
        {"plain items without image.new", &no_image, "main", json{{"items", plain}}, ""},
        {"window that is not open", &cfg, "nusk-7", json{{"items", plain}}, "fenêtre inconnue : nusk-7"},
        {"no items", &cfg, "main", json::object(), "menu invalide : `items` manque"},
        {"malformed item", &cfg, "main", json{{"items", json::array({json{{"type", "bouton"}}})}},
         "menu invalide : type inconnu « bouton » (élément 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The number of menus shown is compared with the count just before the request, since the
        // accepted case adds one and would upset an absolute figure.
        const auto before = sh.menus_shown().size();
        auto rec = std::make_shared<Recorder>();
        dispatch_op(sh, *c.config, OpRequest{c.window, "menu", "popup", c.args, rec});
        sh.pump();
        if (c.error.empty()) {
            EXPECT_EQ(rec->count(), 0u);
            EXPECT_EQ(sh.menus_shown().size(), before + 1);
            // The accepted menu has to be closed here: its answer arrives only then, and the next
            // case should start with no menu open.
            sh.dismiss_menu();
            sh.pump();
            EXPECT_TRUE(rec->first().ok);
        } else {
            ASSERT_EQ(rec->count(), 1u);
            EXPECT_EQ(rec->first().error, c.error);
            EXPECT_EQ(sh.menus_shown().size(), before);
        }
    }
}

TEST_F(MenuPopup, AMenuThatCannotBeShownRejectsWithTheShellsText) {
    sh.fail_menus("menu impossible : aucun pointeur");
    auto rec = popup("main", sample());
    ASSERT_EQ(rec->count(), 1u);
    EXPECT_EQ(rec->first().error, "menu impossible : aucun pointeur");
    EXPECT_FALSE(sh.shown_menu());
    // The scripted failure stays in force until it is cleared with nullopt. The second opening
    // then succeeds, which shows that the failed one left nothing behind to block it.
    sh.fail_menus(std::nullopt);   // the next opening tries again
    auto again = popup("main", sample());
    EXPECT_EQ(again->count(), 0u);
    EXPECT_TRUE(sh.shown_menu());
}
