// Registry values through the system's calls (RegGetValueW, RegSetKeyValueW),
// by key text as the reg tool writes it ("HKCU\\..." or "HKEY_CURRENT_USER\\...").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win::real {

// A REG_SZ or REG_EXPAND_SZ value as stored (variables not expanded), up to its
// first NUL; none when the key or value is missing or of another type.
std::optional<std::string> registry_get_text(const std::string& key, const std::string& name);

// A REG_DWORD value; none when missing or of another type.
std::optional<std::uint32_t> registry_get_dword(const std::string& key, const std::string& name);

// Writes a REG_SZ (or, with expandable, REG_EXPAND_SZ) value, creating the key.
// Answers the system's text on failure; a NUL in the text is refused.
std::optional<std::string> registry_set_text(const std::string& key, const std::string& name,
                                             const std::string& value, bool expandable = false);

// Removes one value; true when it existed.
bool registry_delete_value(const std::string& key, const std::string& name);

// Removes a key with everything under it; true when it existed.
bool registry_delete_key(const std::string& key);

}  // namespace win::real
