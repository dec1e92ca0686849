// The pop-up menus' item lists in the page's notation (menu_items.cpp).
#pragma once

#include "../shell.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace shell {

// Submenus may nest this deep below the menu itself.
constexpr int MAX_MENU_DEPTH = 8;
// Icon pictures are 1 to this many pixels wide and high.
constexpr int MAX_MENU_IMAGE_SIDE = 256;

// Checks and decodes the page's item list (the `items` of menu.popup): an
// unknown or missing type, a missing text, an id that is not a whole number
// (or not unique in the menu), a flag or accelerator of the wrong form, a
// picture whose size and bytes disagree or whose bytes are not base64, and
// submenus nested deeper than MAX_MENU_DEPTH are refused with a French
// sentence naming the item ("élément 2.3": the third entry of the second
// one's submenu).
std::variant<std::vector<MenuItem>, std::string> decode_menu_items(const json& items);

// The items in the page's notation again (pictures as base64).
json menu_items_json(const std::vector<MenuItem>& items);

// The item with that id anywhere in the tree, or null.
const MenuItem* find_menu_item(const std::vector<MenuItem>& items, std::int64_t id);

}  // namespace shell
