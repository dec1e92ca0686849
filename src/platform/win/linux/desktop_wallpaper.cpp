/*
 * Reads the wallpaper out of the settings the current desktop keeps and restates it as a picture
 * path, style and tile texts and an "R G B" colour. wallpaper_place gathers the desktop's name and
 * the directories; desktop_wallpaper then picks a reader by that name, or the most recently
 * changed setter file when no name matches. A reader answers none when its source is absent, and
 * all but feh's place the picture through the names of place_by_name. Only the desktop guessed
 * from the running icon manager is kept between calls, so changed settings show at the next one.
 */
#include "desktop_wallpaper.h"

#include "icon_managers.h"
#include "x11_session.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gio.h>
#include <gio/gsettingsbackend.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace win::on_linux {

namespace {

// None means the file could not be opened; an empty file gives an empty text, which the parsers
// read as holding no entries.
std::optional<std::string> read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The file's last change in nanoseconds; none when it cannot be read.
std::optional<long long> changed_at(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a linked settings file counts with its target's time.
    // Anything but a regular file counts as absent.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

std::string trim(const std::string& s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Compares whole items of the colon-separated list, ignoring ASCII case: "ubuntu:GNOME" matches
// "gnome", while "GNOME-Classic" alone does not match "GNOME".
bool has_desktop(const std::string& list, std::initializer_list<const char*> names) {
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ':'))
        for (const char* n : names)
            if (g_ascii_strcasecmp(item.c_str(), n) == 0) return true;
    return false;
}

// "#rgb", "#rrggbb", "#rrrrggggbbbb" or "rgb(r, g, b)" as the registry's "R G B".
std::optional<std::string> rgb_text(const std::string& colour) {
    const std::string c = trim(colour);
    int r, g, b;
    // A blank in the format matches any run of blanks, even none, so "rgb(1,2,3)" and "rgb( 1 , 2
    // , 3 )" both give "1 2 3". An rgba colour's alpha is dropped.
    if (std::sscanf(c.c_str(), "rgb(%d ,%d ,%d )", &r, &g, &b) == 3 || std::sscanf(c.c_str(), "rgba(%d ,%d ,%d", &r, &g, &b) == 3)
        return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
    if (c.size() < 4 || c[0] != '#') return std::nullopt;
    const std::string hex = c.substr(1);
    for (char ch : hex)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return std::nullopt;
    // With at least three digits ensured above, the lengths left are 3, 6, 9 and 12, so each
    // channel has n = 1 to 4 digits.
    if (hex.size() % 3 != 0 || hex.size() > 12) return std::nullopt;
    const std::size_t n = hex.size() / 3;
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        const long v = std::strtol(hex.substr(i * n, n).c_str(), nullptr, 16);
        const long max = (1L << (4 * n)) - 1;
        // Scales the channel from 0..max to 0..255, with max / 2 added to round to nearest. In
        // "#f80" max is 15, so the 8 gives (2040 + 7) / 15 = 136 and the whole colour is "255 136
        // 0".
        parts[i] = static_cast<int>((v * 255 + max / 2) / max);
    }
    return std::to_string(parts[0]) + " " + std::to_string(parts[1]) + " " + std::to_string(parts[2]);
}

// A picture named by a file address (escapes decoded) or by its path.
std::string picture_path(const std::string& value) {
    if (value.rfind("file:", 0) != 0) return value;
    // The returned string is ours to free, hence the copy before g_free. An address GLib cannot
    // convert gives an empty path, which means no picture.
    gchar* path = g_filename_from_uri(value.c_str(), nullptr, nullptr);
    if (!path) return {};
    std::string out = path;
    g_free(path);
    return out;
}

// The placement names of GNOME's picture-options (Cinnamon's and MATE's too)
// and of pcmanfm's wallpaper_mode, as Windows styles.
void place_by_name(DesktopWallpaper& w, const std::string& name) {
    static const std::map<std::string, std::pair<const char*, const char*>> STYLES = {
        {"wallpaper", {"0", "1"}}, {"tile", {"0", "1"}},     {"centered", {"0", "0"}}, {"center", {"0", "0"}},
        {"scaled", {"6", "0"}},    {"fit", {"6", "0"}},      {"stretched", {"2", "0"}}, {"stretch", {"2", "0"}},
        {"zoom", {"10", "0"}},     {"crop", {"10", "0"}},    {"spanned", {"22", "0"}}, {"screen", {"22", "0"}},
    };
    // A name outside the table, such as "none" or an empty text, leaves style and tile as the
    // caller had them.
    if (auto it = STYLES.find(name); it != STYLES.end()) {
        w.style = it->second.first;
        w.tile = it->second.second;
    }
}

// ---------------------------------------------------------------- GSettings

class SettingsReader {
public:
    // Holds the settings backend for its lifetime. With an empty keyfile backend_ stays null,
    // which makes GSettings use its default backend; otherwise the values come from that file,
    // rooted at "/".
    explicit SettingsReader(const std::string& keyfile) {
        if (!keyfile.empty()) backend_ = g_keyfile_settings_backend_new(keyfile.c_str(), "/", nullptr);
    }
    ~SettingsReader() {
        if (backend_) g_object_unref(backend_);
    }
    // A copy would release the same backend reference twice.
    SettingsReader(const SettingsReader&) = delete;
    SettingsReader& operator=(const SettingsReader&) = delete;

    // The keys' values of one schema, as texts; none when the schema is not installed.
    std::optional<std::map<std::string, std::string>> read(const char* schema_id, std::initializer_list<const char*> keys) {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        // The schema is looked up first because GLib aborts the process when settings are created
        // for a schema that is not installed. The default source belongs to GLib and is not
        // released here.
        GSettingsSchema* schema = source ? g_settings_schema_source_lookup(source, schema_id, TRUE) : nullptr;
        if (!schema) return std::nullopt;
        GSettings* settings = g_settings_new_full(schema, backend_, nullptr);
        std::map<std::string, std::string> out;
        for (const char* key : keys) {
            // Reading a key the schema lacks would also abort the process, so such a key is left
            // out of the result, as when an older schema has no dark picture.
            if (!g_settings_schema_has_key(schema, key)) continue;
            GVariant* v = g_settings_get_value(settings, key);
            // GSettings hands over an enumerated key's value as a string, so keys such as
            // picture-options pass this test too.
            if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING)) out[key] = g_variant_get_string(v, nullptr);
            g_variant_unref(v);
        }
        g_object_unref(settings);
        g_settings_schema_unref(schema);
        return out;
    }

private:
    GSettingsBackend* backend_ = nullptr;
};

// uri_keys selects the schema's vocabulary: picture addresses under picture-uri, or a plain path
// under picture-filename. None is answered only when the schema is not installed; an installed one
// always gives a result, if perhaps with an empty path.
std::optional<DesktopWallpaper> from_gsettings(const WallpaperPlace& place, const char* schema, bool uri_keys) {
    SettingsReader reader(place.gsettings_keyfile);
    const auto keys = uri_keys ? reader.read(schema, {"picture-uri", "picture-uri-dark", "picture-options", "primary-color"})
                               : reader.read(schema, {"picture-filename", "picture-options", "primary-color"});
    if (!keys) return std::nullopt;
    // A missing key reads as an empty text, so the steps below need not tell the two apart.
    auto value = [&](const char* k) {
        auto it = keys->find(k);
        return it == keys->end() ? std::string() : it->second;
    };
    std::string picture = uri_keys ? value("picture-uri") : value("picture-filename");
    // The dark picture replaces the usual one only under GNOME's own schema, when it is set and
    // the colour scheme is "prefer-dark". Where the interface schema or its key is missing, the
    // usual picture stays.
    if (uri_keys && std::string(schema) == "org.gnome.desktop.background" && !value("picture-uri-dark").empty()) {
        const auto ui = reader.read("org.gnome.desktop.interface", {"color-scheme"});
        if (ui && ui->count("color-scheme") && ui->at("color-scheme") == "prefer-dark") picture = value("picture-uri-dark");
    }
    DesktopWallpaper w;
    const std::string options = value("picture-options");
    // With "none" the address may still be set although nothing is drawn, so the path is emptied
    // while the background colour is kept.
    w.path = options == "none" ? std::string() : picture_path(picture);
    place_by_name(w, options);
    w.background = rgb_text(value("primary-color"));
    return w;
}

// ---------------------------------------------------------------- xfconf

std::string xml_unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        const auto semi = s.find(';', i);
        // An ampersand with no semicolon after it starts no entity; the rest of the text is kept
        // as it stands.
        if (semi == std::string::npos) {
            out += s.substr(i);
            break;
        }
        const std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "amp") out += '&';
        else if (ent == "lt") out += '<';
        else if (ent == "gt") out += '>';
        else if (ent == "quot") out += '"';
        else if (ent == "apos") out += '\'';
        else if (!ent.empty() && ent[0] == '#') {
            // Both number forms are read: "&#233;" in decimal and "&#xE9;" in hexadecimal give the
            // same character.
            const unsigned long code = ent.size() > 1 && (ent[1] == 'x' || ent[1] == 'X') ? std::strtoul(ent.c_str() + 2, nullptr, 16)
                                                                                         : std::strtoul(ent.c_str() + 1, nullptr, 10);
            // g_unichar_to_utf8 writes at most six bytes and no terminator; the zero-filled buffer
            // supplies it for the append below.
            gchar buf[8] = {};
            g_unichar_to_utf8(static_cast<gunichar>(code), buf);
            out += buf;
        } else {
            // An unknown entity is copied whole, with its ampersand and semicolon.
            out += s.substr(i, semi - i + 1);
        }
        // Stands on the semicolon, which the loop's own step then passes.
        i = semi;
    }
    return out;
}

// Finds each "=", walks back from it for the name and forward for the quoted value. A tag cut off
// before its closing quote keeps the attributes read so far.
std::map<std::string, std::string> attributes(const std::string& tag) {
    std::map<std::string, std::string> out;
    std::size_t i = 0;
    while (i < tag.size()) {
        const auto eq = tag.find('=', i);
        if (eq == std::string::npos) break;
        // Blanks before the "=" are passed over first, so k ends up just after the name and b at
        // its first character.
        std::size_t k = eq;
        while (k > i && std::isspace(static_cast<unsigned char>(tag[k - 1]))) --k;
        std::size_t b = k;
        while (b > i && !std::isspace(static_cast<unsigned char>(tag[b - 1]))) --b;
        std::size_t q = tag.find_first_of("\"'", eq);
        if (q == std::string::npos) break;
        // The value ends at the same kind of quote that opened it, so it may contain the other
        // kind.
        const auto end = tag.find(tag[q], q + 1);
        if (end == std::string::npos) break;
        out[tag.substr(b, k - b)] = xml_unescape(tag.substr(q + 1, end - q - 1));
        // Resuming after the closing quote keeps an "=" inside a value from being taken for
        // another attribute.
        i = end + 1;
    }
    return out;
}

// xfconf's channel as flat properties in file order: "/backdrop/screen0/.../last-image" ->
// its value; an array's values joined by ",".
using FlatProperties = std::vector<std::pair<std::string, std::string>>;
// Walks the tags with a stack of the open properties' names; a key is that stack joined by "/".
// Text between tags is ignored, since the values stand in attributes.
FlatProperties xfconf_properties(const std::string& xml) {
    FlatProperties out;
    std::vector<std::string> path;
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        const auto end = xml.find('>', i);
        if (end == std::string::npos) break;
        std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.rfind("/property", 0) == 0) {
            if (!path.empty()) path.pop_back();
            continue;
        }
        // A self-closing property has no end tag to pop its name, so it is popped as soon as its
        // value is stored.
        const bool closed = !tag.empty() && tag.back() == '/';
        if (closed) tag.pop_back();
        if (tag.rfind("property", 0) == 0) {
            const auto a = attributes(tag.substr(8));
            // A property without a name is pushed as an empty text all the same, so that its end
            // tag pops its own entry and not its parent's.
            path.push_back(a.count("name") ? a.at("name") : std::string());
            std::string key;
            for (const auto& p : path) key += "/" + p;
            if (a.count("value")) out.emplace_back(key, a.at("value"));
            if (closed) path.pop_back();
        } else if (tag.rfind("value", 0) == 0 && !path.empty()) {
            const auto a = attributes(tag.substr(5));
            std::string key;
            for (const auto& p : path) key += "/" + p;
            if (!a.count("value")) continue;
            // Values of one array follow each other under the same key: 0.2, 0.4, 1 and 1 under
            // rgba1 become "0.2,0.4,1,1". The first one creates the entry.
            if (!out.empty() && out.back().first == key) out.back().second += "," + a.at("value");
            else out.emplace_back(key, a.at("value"));
        }
    }
    return out;
}

std::optional<DesktopWallpaper> from_xfconf(const WallpaperPlace& place) {
    const auto xml = read_text(place.config_home + "/xfce4/xfconf/xfce-perchannel-xml/xfce4-desktop.xml");
    if (!xml) return std::nullopt;
    const auto flat = xfconf_properties(*xml);
    // The map serves lookups by key, while flat is still needed for the file order on which the
    // choice of monitor rests.
    const std::map<std::string, std::string> props(flat.begin(), flat.end());
    // The monitors' workspace 0: the primary output's, else the first in the file.
    const std::string prefix = "/backdrop/screen0/monitor", suffix = "/workspace0/last-image";
    // none, centred, tiled, stretched, scaled (fit), zoomed (fill), spanning
    static const char* const NAMES[] = {"none", "centered", "wallpaper", "stretched", "scaled", "zoom", "spanned"};
    // Takes a workspace's key, not a picture's. A missing style or a number outside 0 to 6 counts
    // as "zoom"; text that is no number reads as 0, "none".
    auto style_of = [&](const std::string& at) {
        const std::string style = props.count(at + "/image-style") ? props.at(at + "/image-style") : "5";
        const int n = std::atoi(style.c_str());
        return std::string(n >= 0 && n <= 6 ? NAMES[n] : "zoom");
    };
    // The workspace key whose picture becomes the main one. The first match fills it, and the
    // primary output's replaces that wherever it stands in the file.
    std::optional<std::string> base;
    std::map<std::string, std::string> monitors;
    for (const auto& [key, value] : flat) {
        // The length test makes sure that prefix and suffix do not overlap, so the length of the
        // monitor's name taken below cannot go negative.
        if (key.rfind(prefix, 0) != 0 || key.size() < prefix.size() + suffix.size() ||
            key.compare(key.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        // From "/backdrop/screen0/monitorHDMI-1/workspace0/last-image" this takes "HDMI-1", and
        // the next line keeps everything up to "/workspace0", where the style and colour keys also
        // hang.
        const std::string monitor = key.substr(prefix.size(), key.size() - prefix.size() - suffix.size());
        const std::string here = key.substr(0, key.size() - std::string("/last-image").size());
        // Each monitor keeps its own picture: the one drawn on it.
        monitors.emplace(monitor, style_of(here) == "none" ? std::string() : value);
        // WallPaper: the primary output's, else the first in the file.
        if ((place.primary_output && monitor == *place.primary_output) || !base) base = here;
    }
    if (!base) return std::nullopt;
    DesktopWallpaper w;
    const std::string name = style_of(*base);
    // The lookup cannot fail: base was cut from a last-image key of flat, and props holds all of
    // those.
    w.path = name == "none" ? std::string() : props.at(*base + "/last-image");
    w.monitors = std::move(monitors);
    place_by_name(w, name);
    if (props.count(*base + "/rgba1")) {
        double r, g, b;
        if (std::sscanf(props.at(*base + "/rgba1").c_str(), "%lf,%lf,%lf", &r, &g, &b) == 3) {
            // Channels run from 0 to 1 and are rounded to nearest: "0.2,0.4,1,1" gives "51 102
            // 255". The fourth number, the alpha, is not read.
            auto c = [](double v) { return std::to_string(static_cast<int>(v * 255 + 0.5)); };
            w.background = c(r) + " " + c(g) + " " + c(b);
        }
    }
    return w;
}

// ---------------------------------------------------------------- feh, nitrogen, pcmanfm

// The words of a shell command line: blanks separate, quotes and backslashes as sh reads them.
std::vector<std::string> shell_words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    // Tells an empty quoted word from no word at all: '' gives an empty word, while a run of
    // blanks gives none.
    bool in_word = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\'') {
            const auto end = line.find('\'', i + 1);
            // Nothing is escaped inside single quotes. A missing closing quote takes the rest of
            // the line as part of the word.
            word += line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            in_word = true;
            if (end == std::string::npos) break;
            i = end;
        } else if (c == '"') {
            in_word = true;
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // Inside double quotes a backslash is dropped only before a quote, a backslash, a
                // dollar or a backtick; before other characters it stays in the word.
                if (line[i] == '\\' && i + 1 < line.size() && std::string("\"\\$`").find(line[i + 1]) != std::string::npos) ++i;
                word += line[i];
            }
        } else if (c == '\\' && i + 1 < line.size()) {
            word += line[++i];
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word) out.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    // The last word usually has no blank after it to push it.
    if (in_word) out.push_back(word);
    return out;
}

// Answers from the first feh line that has both a placement option and a picture. For example, feh
// --bg-fill '/pics/a b.jpg' gives style "10" and the path /pics/a b.jpg.
std::optional<DesktopWallpaper> from_fehbg(const std::string& file) {
    const auto text = read_text(file);
    if (!text) return std::nullopt;
    std::stringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const auto words = shell_words(line);
        // The command may carry a directory, as in /usr/bin/feh, hence the search within the first
        // word. Comments are passed over, the "#!" line among them.
        if (words.empty() || words[0].find("feh") == std::string::npos || words[0][0] == '#') continue;
        DesktopWallpaper w;
        // A bare word counts as the picture only after a placement option, so the value of an
        // unknown option before it is not mistaken for one. Of several pictures the first is kept.
        bool placed = false;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::string& a = words[i];
            if (a == "--bg-center") w.style = "0", placed = true;
            else if (a == "--bg-fill") w.style = "10", placed = true;
            else if (a == "--bg-max") w.style = "6", placed = true;
            else if (a == "--bg-scale") w.style = "2", placed = true;
            else if (a == "--bg-tile") w.style = "0", w.tile = "1", placed = true;
            else if (a == "--image-bg" && i + 1 < words.size()) w.background = rgb_text(words[++i]);
            else if (a.rfind("--image-bg=", 0) == 0) w.background = rgb_text(a.substr(11));
            else if (a.rfind("-", 0) == 0) continue;
            else if (placed && w.path.empty()) w.path = a;
        }
        if (placed && !w.path.empty()) return w;
    }
    return std::nullopt;
}

// An ini file's sections, in file order, each with its keys.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> ini_sections(const std::string& text) {
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> out;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // A repeated section name starts a new entry rather than joining the earlier one.
            out.emplace_back(line.substr(1, line.size() - 2), std::map<std::string, std::string>{});
        } else if (auto eq = line.find('='); eq != std::string::npos && !out.empty()) {
            // The split is at the first "=", so a value may contain more of them. A key repeated
            // in its section keeps the last value, and lines before the first section are dropped.
            out.back().second[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
        }
    }
    return out;
}

std::optional<DesktopWallpaper> from_nitrogen(const std::string& file) {
    const auto text = read_text(file);
    if (!text) return std::nullopt;
    const auto sections = ini_sections(*text);
    // The whole screen's section first, else the first one that names a picture.
    const std::map<std::string, std::string>* keys = nullptr;
    // keys points into sections, which must outlive it. The "xin_-1" section replaces an earlier
    // pick, while other sections count only as long as nothing is picked.
    for (const auto& [name, k] : sections)
        if (k.count("file") && (name == "xin_-1" || !keys)) keys = &k;
    if (!keys) return std::nullopt;
    DesktopWallpaper w;
    w.path = keys->at("file");
    // scale, tile, centre, zoom (fit), auto (fit), zoom fill
    static const char* const NAMES[] = {"stretched", "wallpaper", "centered", "scaled", "scaled", "zoom"};
    // Without a mode the picture is placed as in mode 4, "scaled", which also stands in for
    // numbers outside the table.
    const int mode = keys->count("mode") ? std::atoi(keys->at("mode").c_str()) : 4;
    place_by_name(w, mode >= 0 && mode <= 5 ? NAMES[mode] : "scaled");
    if (keys->count("bgcolor")) w.background = rgb_text(keys->at("bgcolor"));
    return w;
}

std::optional<DesktopWallpaper> from_pcmanfm(const std::string& file) {
    const auto text = read_text(file);
    if (!text) return std::nullopt;
    for (const auto& [name, keys] : ini_sections(*text)) {
        // Only the "*" section is read. Without one the answer is none, which lets the caller try
        // another profile or setter.
        if (name != "*") continue;
        DesktopWallpaper w;
        const std::string mode = keys.count("wallpaper_mode") ? keys.at("wallpaper_mode") : "stretch";
        // In "color" mode a picture may still be named but is not shown, so the path stays empty.
        // That mode is not in the style table either, so style and tile keep their defaults.
        w.path = mode == "color" || !keys.count("wallpaper") ? std::string() : keys.at("wallpaper");
        place_by_name(w, mode);
        if (keys.count("desktop_bg")) w.background = rgb_text(keys.at("desktop_bg"));
        return w;
    }
    return std::nullopt;
}

std::string pcmanfm_file(const WallpaperPlace& place, const char* profile) {
    return place.config_home + "/pcmanfm/" + profile + "/desktop-items-0.conf";
}

// Without XDG_CURRENT_DESKTOP, the desktop whose settings the running
// desktop-icon manager draws (it paints the wallpaper): found from its
// desktop window, once one runs; empty while none does.
std::string desktop_from_manager() {
    static std::mutex lock;
    static std::string found;
    // Held during the probe too, so callers on several threads wait for one answer instead of
    // probing side by side.
    std::lock_guard g(lock);
    // Only a recognised manager is remembered, for the life of the process. An empty answer is
    // not, so a manager that starts later is still found.
    if (!found.empty()) return found;
    const auto probe = icon_managers::probe_display();
    if (!probe) return {};
    switch (icon_managers::identify(*probe).kind) {
    case icon_managers::Kind::Xfdesktop: found = "XFCE"; break;
    case icon_managers::Kind::Caja: found = "MATE"; break;
    case icon_managers::Kind::Nemo: found = "X-Cinnamon"; break;
    case icon_managers::Kind::Pcmanfm: found = "LXDE"; break;
    default: break;   // pcmanfm-qt's own settings are not read: the window manager's setters are
    }
    return found;
}

}  // namespace

WallpaperPlace wallpaper_place() {
    WallpaperPlace p;
    auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    p.desktop = env("XDG_CURRENT_DESKTOP");
    if (p.desktop.empty()) p.desktop = desktop_from_manager();
    p.home = env("HOME");
    p.config_home = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over like an empty one, as the base directory rules
    // demand, and .config under the home directory is used.
    if (p.config_home.empty() || p.config_home[0] != '/') p.config_home = p.home + "/.config";
    // Asked for only under XFCE, since from_xfconf is the one reader that uses it.
    if (has_desktop(p.desktop, {"XFCE"})) p.primary_output = primary_output_name();
    return p;
}

// A known desktop's reader has the last word: its none is returned as it is, without trying the
// setters' files.
std::optional<DesktopWallpaper> desktop_wallpaper(const WallpaperPlace& place) {
    const std::string& d = place.desktop;
    if (has_desktop(d, {"GNOME", "Unity", "Budgie", "Pantheon", "ubuntu"}))
        return from_gsettings(place, "org.gnome.desktop.background", true);
    if (has_desktop(d, {"X-Cinnamon", "Cinnamon"})) return from_gsettings(place, "org.cinnamon.desktop.background", true);
    if (has_desktop(d, {"MATE"})) return from_gsettings(place, "org.mate.background", false);
    if (has_desktop(d, {"XFCE"})) return from_xfconf(place);
    if (has_desktop(d, {"LXDE"})) {
        // The LXDE session's profile goes before the default one, which is read only when the
        // first gives nothing.
        if (auto w = from_pcmanfm(pcmanfm_file(place, "LXDE"))) return w;
        return from_pcmanfm(pcmanfm_file(place, "default"));
    }
    // A plain window manager: the setter that wrote its setting last.
    struct Setter {
        std::string file;
        std::optional<DesktopWallpaper> (*read)(const std::string&);
    };
    const Setter setters[] = {
        {place.home + "/.fehbg", from_fehbg},
        {place.config_home + "/nitrogen/bg-saved.cfg", from_nitrogen},
        {pcmanfm_file(place, "default"), from_pcmanfm},
    };
    std::optional<DesktopWallpaper> best;
    long long best_at = 0;
    for (const auto& s : setters) {
        const auto at = changed_at(s.file);
        // An absent file is skipped, and so is one no newer than the best so far; on equal times
        // the earlier entry in the list stays.
        if (!at || (best && *at <= best_at)) continue;
        // The time moves only with a successful read. If feh's file dates from 100, nitrogen's
        // from 200 names no picture and pcmanfm's dates from 150, best_at stays 100 after nitrogen
        // and pcmanfm's setting wins.
        if (auto w = s.read(s.file)) {
            best = std::move(w);
            best_at = *at;
        }
    }
    return best;
}

}  // namespace win::on_linux
