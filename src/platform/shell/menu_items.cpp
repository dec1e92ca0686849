// The pop-up menus' item lists: decoded and checked from the page's
// notation, and written back in it.
#include "menu_items.h"
#include "accelerators.h"

#include "../../base/base64.h"

#include <cmath>
#include <set>

namespace shell {

namespace {

// The largest whole number a page's number holds exactly (2^53 - 1).
constexpr double MAX_SAFE_ID = 9007199254740991.0;

// Decodes one menu by mutual recursion: list numbers the elements and hands each to one, and one
// calls list again for a submenu. An empty optional means success; the first error text stops the
// walk and is passed up unchanged through every level. The set of ids is shared by all depths, so
// each menu needs a fresh decoder, or ids from an earlier menu would count as duplicates.
struct MenuDecoder {
    std::set<std::int64_t> ids;

    static std::string where(const std::string& path) { return "(élément " + path + ")"; }
    static std::string bad(const std::string& what, const std::string& path) {
        return "menu invalide : " + what + " " + where(path);
    }

    // Fills `out`; answers the error text, if any.
    std::optional<std::string> list(const json& items, int depth, const std::string& prefix,
                                    std::vector<MenuItem>& out) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Positions count from 1 and grow with depth: the first element inside the second
            // item's submenu is "2.1", which is what the error text shows.
            const std::string path = prefix.empty() ? std::to_string(i + 1) : prefix + "." + std::to_string(i + 1);
            MenuItem item;
            if (auto err = one(items[i], depth, path, item)) return err;
            out.push_back(std::move(item));
        }
        return std::nullopt;
    }

    // A missing or null key leaves `value` as it was, so the item's own default stands. Other
    // non-boolean values, such as 0 or "true", are refused.
    static std::optional<std::string> flag(const json& j, const char* key, bool& value, const std::string& path) {
        auto it = j.find(key);
        if (it == j.end() || it->is_null()) return std::nullopt;
        if (!it->is_boolean()) return bad(std::string("`") + key + "` doit être un booléen", path);
        value = it->get<bool>();
        return std::nullopt;
    }

    // The JSON library stores a number as floating, unsigned or signed, and each form needs its
    // own range check before it becomes a signed 64-bit id.
    std::optional<std::string> id(const json& j, const std::string& path, std::int64_t& value) {
        auto it = j.find("id");
        if (it == j.end() || !it->is_number()) return bad("l'identifiant doit être un nombre entier", path);
        if (it->is_number_float()) {
            const double d = it->get<double>();
            // A whole float such as 3.0 is accepted as 3, while 2.5 is refused. The range must be
            // checked before the cast, since converting a double that does not fit the integer
            // type is undefined.
            if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > MAX_SAFE_ID)
                return bad("l'identifiant doit être un nombre entier", path);
            value = static_cast<std::int64_t>(d);
        } else if (it->is_number_unsigned()) {
            const auto u = it->get<std::uint64_t>();
            // Compared while still unsigned: a value above the signed maximum would turn negative
            // in the cast.
            if (u > static_cast<std::uint64_t>(MAX_SAFE_ID)) return bad("l'identifiant est trop grand", path);
            value = static_cast<std::int64_t>(u);
        } else {
            value = it->get<std::int64_t>();
            // The absolute value is taken as a double because the smallest 64-bit integer has no
            // positive counterpart in its own type.
            if (std::fabs(static_cast<double>(value)) > MAX_SAFE_ID) return bad("l'identifiant est trop grand", path);
        }
        // The answer names the item by its id: two items with one id could not be told apart.
        if (!ids.insert(value).second) return bad("identifiant " + std::to_string(value) + " en double", path);
        return std::nullopt;
    }

    static std::optional<std::string> image(const json& j, const std::string& path, MenuImage& img) {
        auto it = j.find("image");
        if (it == j.end() || !it->is_object()) return bad("l'image manque", path);
        const json& im = *it;
        // Requires a number stored as an integer, so 16.0 is refused here although an id may be
        // written that way. The range is tested before narrowing to int.
        auto side = [&](const char* key, int& v) -> bool {
            auto s = im.find(key);
            if (s == im.end() || !s->is_number_integer()) return false;
            const auto n = s->get<std::int64_t>();
            if (n < 1 || n > MAX_MENU_IMAGE_SIDE) return false;
            v = static_cast<int>(n);
            return true;
        };
        if (!side("width", img.width) || !side("height", img.height))
            return bad("taille d'image invalide (largeur et hauteur de 1 à " + std::to_string(MAX_MENU_IMAGE_SIDE) +
                           " pixels)",
                       path);
        auto px = im.find("rgba");
        if (px == im.end() || !px->is_string()) return bad("les pixels de l'image manquent (texte base64 attendu)", path);
        const auto bytes = base64::decode(px->get_ref<const std::string&>());
        if (!bytes) return bad("les pixels de l'image ne sont pas du base64", path);
        const std::size_t len = bytes->size();
        // Four bytes per pixel, multiplied as size_t: a 16 × 16 image needs exactly 1024 bytes.
        // Shorter and longer data are both refused, so a reader may rely on rgba matching width
        // and height.
        const std::size_t expected = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height) * 4;
        if (len != expected)
            return bad("taille d'image invalide : " + std::to_string(len) + " octets pour " +
                           std::to_string(img.width) + " × " + std::to_string(img.height) + " pixels (" +
                           std::to_string(expected) + " attendus)",
                       path);
        img.rgba.assign(bytes->begin(), bytes->end());
        return std::nullopt;
    }

    // The order of the checks decides which fields count for each type: an early return leaves the
    // remaining fields of the object unread, and unread fields cause no error.
    std::optional<std::string> one(const json& j, int depth, const std::string& path, MenuItem& item) {
        if (!j.is_object()) return bad("un élément doit être un objet", path);
        auto t = j.find("type");
        if (t == j.end() || !t->is_string()) return bad("le type manque", path);
        const std::string type = t->get<std::string>();
        // A separator needs nothing but its type; a text or id given with it is ignored.
        if (type == "separator") {
            item.kind = MenuItemKind::Separator;
            return std::nullopt;
        }
        if (type == "text") item.kind = MenuItemKind::Text;
        else if (type == "check") item.kind = MenuItemKind::Check;
        else if (type == "icon") item.kind = MenuItemKind::Icon;
        else if (type == "submenu") item.kind = MenuItemKind::Submenu;
        else return bad("type inconnu « " + type + " »", path);

        auto text = j.find("text");
        if (text == j.end() || !text->is_string()) return bad("le texte manque", path);
        item.text = text->get<std::string>();

        if (item.kind == MenuItemKind::Submenu) {
            // The top list has depth 0, so a submenu in it holds a list of depth 1. Testing before
            // the descent also bounds the recursion, however deeply the input is nested.
            if (depth + 1 > MAX_MENU_DEPTH)
                return bad("sous-menus imbriqués sur plus de " + std::to_string(MAX_MENU_DEPTH) + " niveaux", path);
            auto sub = j.find("items");
            if (sub == j.end() || !sub->is_array()) return bad("un sous-menu doit avoir une liste `items`", path);
            // A submenu ends here without an id or an enabled flag. Its list may be empty, unlike
            // the top one.
            return list(*sub, depth + 1, path, item.items);
        }

        if (auto err = id(j, path, item.id)) return err;
        if (auto err = flag(j, "enabled", item.enabled, path)) return err;
        // Icon items return here, so an accelerator given with one is neither checked nor kept.
        if (item.kind == MenuItemKind::Icon) return image(j, path, item.image);

        if (item.kind == MenuItemKind::Check)
            if (auto err = flag(j, "checked", item.checked, path)) return err;
        auto acc = j.find("accelerator");
        if (acc != j.end() && !acc->is_null()) {
            if (!acc->is_string()) return bad("le raccourci doit être un texte", path);
            const std::string a = acc->get<std::string>();
            // An empty text counts as no accelerator, the same as null or a missing key.
            if (!a.empty()) {
                auto parsed = parse_accelerator(a);
                if (parsed.index() == 1) return bad("raccourci invalide : " + std::get<1>(parsed), path);
                // Parsing serves only to check the text. The spelling is stored as given, so
                // "ctrl+a" is written back as "ctrl+a", not "Control+A".
                item.accelerator = a;
            }
        }
        return std::nullopt;
    }
};

}  // namespace

std::variant<std::vector<MenuItem>, std::string> decode_menu_items(const json& items) {
    using Result = std::variant<std::vector<MenuItem>, std::string>;
    if (!items.is_array()) return Result(std::in_place_index<1>, "menu invalide : `items` doit être une liste");
    if (items.empty()) return Result(std::in_place_index<1>, "menu invalide : aucun élément");
    MenuDecoder d;
    std::vector<MenuItem> out;
    // On an error the items decoded so far are dropped with `out`; the caller gets a whole menu or
    // only the text.
    if (auto err = d.list(items, 0, "", out)) return Result(std::in_place_index<1>, *err);
    return Result(std::in_place_index<0>, std::move(out));
}

// Writes the same notation decode_menu_items reads, recursing into submenus. Flags are written
// even where the input left them out, so the result can hold more keys than the original.
json menu_items_json(const std::vector<MenuItem>& items) {
    json list = json::array();
    for (const auto& i : items) {
        json j = json::object();
        switch (i.kind) {
            case MenuItemKind::Separator:
                j["type"] = "separator";
                break;
            case MenuItemKind::Submenu:
                j["type"] = "submenu";
                j["text"] = i.text;
                j["items"] = menu_items_json(i.items);
                break;
            case MenuItemKind::Icon:
                j["type"] = "icon";
                j["id"] = i.id;
                j["text"] = i.text;
                j["enabled"] = i.enabled;
                j["image"] = json{{"width", i.image.width},
                                  {"height", i.image.height},
                                  {"rgba", base64::encode(std::string_view(
                                               reinterpret_cast<const char*>(i.image.rgba.data()), i.image.rgba.size()))}};
                break;
            case MenuItemKind::Text:
            case MenuItemKind::Check:
                j["type"] = i.kind == MenuItemKind::Check ? "check" : "text";
                j["id"] = i.id;
                j["text"] = i.text;
                j["enabled"] = i.enabled;
                if (i.kind == MenuItemKind::Check) j["checked"] = i.checked;
                // Left out when empty, which decoding treats the same way.
                if (!i.accelerator.empty()) j["accelerator"] = i.accelerator;
                break;
        }
        list.push_back(std::move(j));
    }
    return list;
}

// Searches depth first and returns a pointer into the given list, valid only while that list lives
// and is not changed. Null means no item has the id.
const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t id) {
    for (const auto& i : items) {
        // Submenus and separators are never matched themselves, because decoding gives them no id
        // and their field holds only its default.
        if (i.kind == MenuItemKind::Submenu) {
            if (const MenuItem* found = find_menu_item(i.items, id)) return found;
        } else if (i.kind != MenuItemKind::Separator && i.id == id) {
            return &i;
        }
    }
    return nullptr;
}

}  // namespace shell
