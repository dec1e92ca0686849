/*
 * Turns the feed's body into a Manifest or a single failure text. The field helpers throw on the
 * first problem, and parse_manifest catches that and wraps the reason in the common sentence. Only
 * the entry for this build's platform is read, so faults in other platforms' entries go unnoticed.
 */
#include "manifest.h"

#include "version.h"

#include "../../base/json.h"
#include "../../base/json_text.h"

#include <cctype>

namespace updater {

std::string invalid_manifest_text(const std::string& why) {
    return "the update server did not answer a valid release JSON: " + why;
}

namespace {

// Carries the bare reason from the helpers up to the catch in parse_manifest.
struct Bad {
    std::string why;
};

// A null value counts as missing. `where` only serves the message: with "platforms.linux-x86_64."
// and key "url" it reads "missing field `platforms.linux-x86_64.url`".
std::string text_field(const json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) throw Bad{"missing field `" + where + key + "`"};
    if (!it->is_string()) throw Bad{"field `" + where + key + "` is not a text"};
    return it->get<std::string>();
}

// Absent and null both give none, but a value of another type still refuses the whole manifest.
std::optional<std::string> optional_text(const json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw Bad{std::string("field `") + key + "` is not a text"};
    return it->get<std::string>();
}

bool https_address(const std::string& url) {
    if (url.size() <= 8) return false;
    std::string scheme = url.substr(0, 8);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "https://";
}

}  // namespace

std::variant<Manifest, std::string> parse_manifest(const std::string& body) {
    // Tested before parsing, so an oversized body never reaches the JSON parser, whatever limit
    // the transfer had.
    if (body.size() > MAX_MANIFEST_BYTES) return invalid_manifest_text("body over 64 KiB");
    auto parsed = json_text::parse_bounded(body);
    if (!parsed) return invalid_manifest_text("not JSON");
    const json& doc = *parsed;
    try {
        if (!doc.is_object()) throw Bad{"not an object"};
        Manifest m;
        m.version = text_field(doc, "version", "");
        // Only validity matters here; the version is kept as the text the feed wrote.
        if (!parse_version(m.version)) throw Bad{"`version` is not a semantic version"};
        m.notes = optional_text(doc, "notes");
        m.pub_date = optional_text(doc, "pub_date");
        auto platforms = doc.find("platforms");
        if (platforms == doc.end() || !platforms->is_object()) throw Bad{"missing field `platforms`"};
        auto entry = platforms->find(PLATFORM_KEY);
        if (entry == platforms->end() || !entry->is_object())
            throw Bad{std::string("no entry `") + PLATFORM_KEY + "` in `platforms`"};
        const std::string where = std::string("platforms.") + PLATFORM_KEY + ".";
        m.url = text_field(*entry, "url", where);
        m.signature = text_field(*entry, "signature", where);
        if (!https_address(m.url)) throw Bad{"the package address is not https://"};
        return m;
    } catch (const Bad& b) {
        return invalid_manifest_text(b.why);
    }
}

}  // namespace updater
