// Shared layer cases: known folders, the wallpaper setting and the registry
// as the reg tool prints it.
#pragma once

#include "session.h"

namespace layer_cases::detail {

// A folder of the case's own, made, and set as where the known folder `id` is.
inline std::string redirected_folder(Session& s, win::KnownFolder id, const std::string& name) {
    const std::string path = s.scratch_path(name);
    s.make_directory(path);
    s.redirect_known_folder(id, path);
    return path;
}

inline std::u16string wallpaper_answer(std::size_t units, bool* ok) {
    std::vector<win::WCHAR> buf(units + 1, u'#');   // one guard unit past the end
    *ok = win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, static_cast<win::UINT>(units), buf.data(), 0) != 0;
    // What was written up to the first zero unit, within the size given.
    std::size_t n = 0;
    while (n < units && buf[n] != 0) ++n;
    std::u16string got(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    if (n == units) got += u"<no terminator>";
    if (buf[units] != u'#') got += u"<written past the end>";
    return got;
}

inline void roaming_folder_is_the_sessions_appdata(Session& s, Check& c) {
    const auto appdata = s.environment("APPDATA");
    LC_TRUE(c, appdata.has_value());
    const auto roaming = win::known_folder_path(win::FOLDERID_RoamingAppData);
    LC_EQ(c, roaming, appdata);
    if (roaming) LC_TRUE(c, s.is_directory(*roaming));
}

inline void desktop_is_a_folder_of_its_own(Session& s, Check& c) {
    const auto desktop = win::known_folder_path(win::FOLDERID_Desktop);
    LC_TRUE(c, desktop.has_value());
    if (!desktop) return;
    LC_TRUE(c, s.is_directory(*desktop));
    LC_TRUE(c, desktop != win::known_folder_path(win::FOLDERID_RoamingAppData));
}

inline void redirected_folders_come_back_as_utf8(Session& s, Check& c) {
    const std::string desk = redirected_folder(s, win::FOLDERID_Desktop, "Bureau " + AWKWARD_NAME);
    const std::string roam = redirected_folder(s, win::FOLDERID_RoamingAppData, "Itin\xC3\xA9rant " + AWKWARD_NAME);
    LC_EQ(c, win::known_folder_path(win::FOLDERID_Desktop), desk);
    LC_EQ(c, win::known_folder_path(win::FOLDERID_RoamingAppData), roam);
}

inline void wallpaper_path_is_the_sessions(Session& s, Check& c) {
    const std::string path = s.scratch_path("Fond " + AWKWARD_NAME + ".jpg");
    s.set_registry_text(DESKTOP_KEY, "WallPaper", path);
    bool ok = false;
    LC_EQ(c, wallpaper_answer(520, &ok), win::utf8_to_utf16(path));
    LC_TRUE(c, ok);
}

inline void wallpaper_path_empty(Session& s, Check& c) {
    s.set_registry_text(DESKTOP_KEY, "WallPaper", "");
    bool ok = false;
    LC_EQ(c, wallpaper_answer(520, &ok), std::u16string());
    LC_TRUE(c, ok);
}

inline void wallpaper_path_in_a_short_buffer(Session& s, Check& c) {
    // A buffer shorter than the path gets the path's beginning and nothing
    // past its end. Whether its last unit is then the terminator differs:
    // Wine terminates it (one unit less of the path), the model fills it.
    const std::string path = "C:\\Fonds\\" + AWKWARD_NAME + ".jpg";
    s.set_registry_text(DESKTOP_KEY, "WallPaper", path);
    const std::u16string full = win::utf8_to_utf16(path);
    for (const std::size_t units : {std::size_t(1), std::size_t(8), full.size()}) {
        c.row(std::to_string(units) + " units");
        bool ok = false;
        std::u16string got = wallpaper_answer(units, &ok);
        LC_TRUE(c, got.find(u"<written past the end>") == std::u16string::npos);
        const auto mark = got.find(u"<no terminator>");
        if (mark != std::u16string::npos) got.resize(mark);
        LC_TRUE(c, got.size() == units || got.size() == units - 1);
        LC_EQ(c, got, full.substr(0, got.size()));
    }
    c.row("room for the terminator");
    bool ok = false;
    LC_EQ(c, wallpaper_answer(full.size() + 1, &ok), full);
    LC_TRUE(c, ok);
}

inline void wallpaper_query_without_a_buffer(Session& s, Check& c) {
    s.set_registry_text(DESKTOP_KEY, "WallPaper", "C:\\x.jpg");
    LC_EQ(c, win::SystemParametersInfoW(win::SPI_GETDESKWALLPAPER, 520, nullptr, 0), 0);
}

inline void reg_query_prints_the_value(Session& s, Check& c) {
    const std::string key = std::string(TEST_KEY) + "\\Fond d'ecran";
    s.set_registry_text(key, "Chemin", "C:\\Mes images\\fond (1).jpg");
    const auto l = win::program_launch("reg", {"query", key, "/v", "Chemin"});
    LC_EQ(c, l.command_line, "reg query \"" + key + "\" /v Chemin");
    const auto r = win::run_program(l, std::chrono::seconds(30));
    LC_EQ(c, r.status, win::ProgramOutput::Status::Finished);
    LC_EQ(c, r.exit_code, 0);
    LC_EQ(c, r.output, "\r\nHKEY_CURRENT_USER\\Software\\Ombrelune Layer Cases\\Fond d'ecran\r\n"
                       "    Chemin    REG_SZ    C:\\Mes images\\fond (1).jpg\r\n\r\n");
}

inline void reg_query_output_is_in_the_oem_code_page(Session& s, Check& c) {
    // The tool writes to a pipe in the console's OEM code page, not UTF-8:
    // "É" is 0x90, "é" 0x82, "è" 0x8A, "à" 0x85, "ç" 0x87 in the code pages of
    // both French (850) and US (437) systems.
    s.set_registry_text(TEST_KEY, "Fond", "C:\\Users\\\xC3\x89lodie\\\xC3\xA9t\xC3\xA8 \xC3\xA0 \xC3\xA7" "a.jpg");
    const auto r = win::run_program(win::program_launch("reg", {"query", TEST_KEY, "/v", "Fond"}), std::chrono::seconds(30));
    LC_EQ(c, r.exit_code, 0);
    LC_EQ(c, r.output, "\r\nHKEY_CURRENT_USER\\Software\\Ombrelune Layer Cases\r\n"
                       "    Fond    REG_SZ    C:\\Users\\\x90lodie\\\x82t\x8A \x85 \x87" "a.jpg\r\n\r\n");
}

inline void reg_query_of_a_missing_value(Session& s, Check& c) {
    s.set_registry_text(TEST_KEY, "Present", "1");
    struct Row {
        std::vector<std::string> args;
    };
    const Row rows[] = {
        {{"query", TEST_KEY, "/v", "Absent"}},
        {{"query", std::string(TEST_KEY) + "\\No Such Key", "/v", "Present"}},
    };
    for (const auto& row : rows) {
        c.row(row.args[1] + " /v " + row.args[3]);
        const auto r = win::run_program(win::program_launch("reg", row.args), std::chrono::seconds(30));
        LC_EQ(c, r.status, win::ProgramOutput::Status::Finished);
        LC_EQ(c, r.exit_code, 1);
        // No value line. (The tool writes its error on standard error; Wine's
        // writes it on standard output, so its text is not compared.)
        LC_TRUE(c, r.output.find("REG_SZ") == std::string::npos);
    }
}

}  // namespace layer_cases::detail
