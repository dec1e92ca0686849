// Registry values through the system's calls.
#include "runner.h"

#include "platform/win/real/registry.h"
#include "platform/win/real/win32.h"

namespace {

using namespace win::real;

// The last segment holds two- and three-byte UTF-8 characters, so using KEY also tests the
// conversion of key paths. It lies below the key that the tests delete, which lets one delete
// clear it too.
const std::string KEY = "HKCU\\Software\\Ombrelune Tests\\Cl\xC3\xA9 \xE2\x98\x82";

}  // namespace

WT_TEST(registry_text_round_trip) {
    // A run that was cut short may have left values behind. The answer is ignored because the key
    // is usually absent.
    registry_delete_key("HKCU\\Software\\Ombrelune Tests");
    struct Row {
        const char* label;
        std::string name, value;
        bool expandable;
    };
    std::string big(5000, 'v');
    const Row rows[] = {
        {"plain", "Fond", "C:\\Images\\fond.jpg", false},
        {"non-ASCII name and value", "\xC3\x89t\xC3\xA9", "\xE2\x98\x82 \xF0\x9F\x8C\x99", false},
        {"empty", "Vide", "", false},
        {"longer than a first guess", "Grand", big, false},
        {"expandable, kept as stored", "Dossier", "%USERPROFILE%\\Bureau", true},
        {"the unnamed default value", "", "d\xC3\xA9" "faut", false},
    };
    for (const auto& r : rows) {
        check.row(r.label);
        // The setter answers an error text, so an empty optional means success.
        LC_EQ(check, registry_set_text(KEY, r.name, r.value, r.expandable), std::optional<std::string>());
        LC_EQ(check, registry_get_text(KEY, r.name), std::optional<std::string>(r.value));
        // A text value must not be readable as a number.
        LC_EQ(check, registry_get_dword(KEY, r.name), std::optional<std::uint32_t>());
    }
    check.row("long root name, other case");
    // Reads the value the first row wrote; key and value names are matched without regard to case.
    LC_EQ(check, registry_get_text("hkey_current_user\\SOFTWARE\\Ombrelune Tests\\Cl\xC3\xA9 \xE2\x98\x82", "fond"),
          std::optional<std::string>("C:\\Images\\fond.jpg"));
    check.row("missing and refused");
    LC_EQ(check, registry_get_text(KEY, "Absente"), std::optional<std::string>());
    LC_EQ(check, registry_get_text(KEY + "\\Absente", "Fond"), std::optional<std::string>());
    LC_EQ(check, registry_get_text("HKXX\\Software", "Fond"), std::optional<std::string>());
    // The explicit length 3 keeps the NUL inside the string; a plain literal would stop at "a". An
    // answer with a value is the refusal, and the next check shows that no shortened "a" was
    // stored.
    LC_TRUE(check, registry_set_text(KEY, "Nul", std::string("a\0b", 3)).has_value());
    LC_EQ(check, registry_get_text(KEY, "Nul"), std::optional<std::string>());
    check.row("delete");
    LC_TRUE(check, registry_delete_value(KEY, "Fond"));
    LC_TRUE(check, !registry_delete_value(KEY, "Fond"));
    LC_EQ(check, registry_get_text(KEY, "Fond"), std::optional<std::string>());
    LC_TRUE(check, registry_delete_key("HKCU\\Software\\Ombrelune Tests"));
    // "Vide" was not deleted by itself, so its absence shows that deleting the parent key took the
    // subkeys along.
    LC_EQ(check, registry_get_text(KEY, "Vide"), std::optional<std::string>());
    LC_TRUE(check, !registry_delete_key("HKCU\\Software\\Ombrelune Tests"));
}

WT_TEST(registry_dword_values) {
    const DWORD value = 0xC0FFEE;
    // Written through the system's call, since registry_set_text stores text.
    LC_EQ(check, RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Ombrelune Tests", L"Nombre", REG_DWORD, &value,
                                 sizeof value),
          static_cast<LSTATUS>(ERROR_SUCCESS));
    LC_EQ(check, registry_get_dword("HKCU\\Software\\Ombrelune Tests", "Nombre"), std::optional<std::uint32_t>(0xC0FFEE));
    // A DWORD is not text.
    LC_EQ(check, registry_get_text("HKCU\\Software\\Ombrelune Tests", "Nombre"), std::optional<std::string>());
    LC_TRUE(check, registry_delete_key("HKCU\\Software\\Ombrelune Tests"));
}
