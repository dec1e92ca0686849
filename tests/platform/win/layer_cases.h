// One table of cases for both implementations of the Windows platform layer:
// the simulated session on Linux (layer_cases_test.cpp, under CTest) and the
// real Win32 calls under Wine (tests/win/, cross-compiled). A case says what
// Windows does; where the two disagree the model is what gets mended.
//
// A case reaches the layer through its own headers and the rest of the
// session (registry seeds, environment, helper programs, files) through the
// Session each side implements. It needs nothing else, so the same text
// compiles with GCC for Linux and with mingw-w64 for Windows.
#pragma once

#include "platform/win/known_folders.h"
#include "platform/win/programs.h"
#include "platform/win/system_parameters.h"
#include "platform/win/text.h"

#include <chrono>
#include <cstdint>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace layer_cases {

// ---------------------------------------------------------------- checks

// A value as a short readable text: strings quoted with their bytes escaped
// (long ones cut, with their size), containers and optionals spelled out.
template <class T>
std::string show(const T& v);

inline std::string show_bytes(const std::string& s) {
    std::string out = "\"";
    const std::size_t shown = s.size() > 160 ? 160 : s.size();
    for (std::size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);   // UTF-8 passes as it is
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '"';
    if (shown < s.size()) out += "... (" + std::to_string(s.size()) + " bytes)";
    return out;
}

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_pair : std::false_type {};
template <class A, class B>
struct is_pair<std::pair<A, B>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <class T>
std::string show(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return show_bytes(v);
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return "u" + show_bytes(win::utf16_to_utf8(v));
    } else if constexpr (std::is_same_v<T, bool>) {
        return v ? "true" : "false";
    } else if constexpr (std::is_same_v<T, win::ProgramOutput::Status>) {
        switch (v) {
            case win::ProgramOutput::Status::Finished: return "Finished";
            case win::ProgramOutput::Status::NotStarted: return "NotStarted";
            case win::ProgramOutput::Status::TimedOut: return "TimedOut";
        }
        return "?";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return std::to_string(v);
    } else if constexpr (is_optional<T>::value) {
        return v ? show(*v) : std::string("none");
    } else if constexpr (is_pair<T>::value) {
        return "(" + show(v.first) + ", " + show(v.second) + ")";
    } else if constexpr (requires { v.x; v.y; }) {
        return "(" + show(v.x) + ", " + show(v.y) + ")";
    } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        std::ostringstream os;
        os << static_cast<const void*>(v);
        return os.str();
    } else if constexpr (is_vector<T>::value) {
        std::string out = "[";
        for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + show(v[i]);
        return out + "]";
    } else {
        return "(value)";
    }
}

// The expectations of one run of a case; the runner reports what failed.
class Check {
public:
    void that(bool ok, const std::string& what, int line) {
        if (!ok) failures_.push_back("line " + std::to_string(line) + ": " + what);
    }
    template <class A, class B>
    void eq(const A& got, const B& want, const char* what, int line) {
        if (!(got == want))
            failures_.push_back("line " + std::to_string(line) + ": " + what + "\n      got:  " + show(got) +
                                "\n      want: " + show(static_cast<A>(want)));
    }
    // Context added to every later failure message of the case (a table row).
    void row(std::string label) { row_ = std::move(label); }
    void fail(const std::string& what, int line) { that(false, what, line); }
    void note_row() {
        if (!row_.empty() && !failures_.empty() && failures_.back().find(" [row ") == std::string::npos)
            failures_.back() += " [row " + row_ + "]";
    }
    // A row left out on this implementation, with the reason.
    void skip(const std::string& why) { skipped_.push_back(row_ + ": " + why); }
    const std::vector<std::string>& failures() const { return failures_; }
    const std::vector<std::string>& skipped() const { return skipped_; }

private:
    std::vector<std::string> failures_;
    std::vector<std::string> skipped_;
    std::string row_;
};

#define LC_EQ(check, got, want)                                  \
    do {                                                         \
        (check).eq((got), (want), #got " == " #want, __LINE__);  \
        (check).note_row();                                      \
    } while (0)
#define LC_TRUE(check, cond)                      \
    do {                                          \
        (check).that(static_cast<bool>(cond), #cond, __LINE__); \
        (check).note_row();                       \
    } while (0)

// ---------------------------------------------------------------- the session

// What a case needs besides the layer. Each side seeds its own session: the
// simulated one through its fixture, the real one through the registry, the
// environment and files of the Wine prefix.
class Session {
public:
    virtual ~Session() = default;

    // "sim" or "wine": which stand-in for Windows the case meets.
    virtual std::string name() const = 0;

    // A path in a folder of this case's own, in the platform's spelling
    // ("/tmp/x/name" or "C:\\...\\name"); nothing is created.
    virtual std::string scratch_path(const std::string& name) = 0;
    virtual void make_directory(const std::string& path) = 0;
    virtual bool is_directory(const std::string& path) = 0;

    virtual std::optional<std::string> environment(const std::string& name) = 0;
    // For this process and the programs it starts from now on.
    virtual void set_environment(const std::string& name, const std::string& value) = 0;

    // A REG_SZ value of the user's registry, as the session holds it from its start.
    virtual void set_registry_text(const std::string& key, const std::string& name, const std::string& value) = 0;

    // The user's setting that moves a known folder elsewhere (on Windows the
    // shell-folder value in the registry).
    virtual void redirect_known_folder(win::KnownFolder id, const std::string& path) = 0;

    // Places an executable at `path` that, when run, records the arguments it
    // receives (its command line split by the C runtime's rules, the program
    // name left out).
    virtual void place_argument_probe(const std::string& path) = 0;
    // The arguments the probe at `path` received in its run, waiting for that
    // run to record them (none when it did not run).
    virtual std::optional<std::vector<std::string>> probe_arguments(const std::string& path) = 0;

    // A program that writes exactly `output` to its standard output and ends
    // with the exit code.
    virtual win::ProgramLaunch printing_program(const std::string& output, int exit_code) = 0;
    // A program that does not end by itself.
    virtual win::ProgramLaunch endless_program() = 0;
};

// ---------------------------------------------------------------- the cases

struct Case {
    const char* id;   // also a test name: letters, digits and underscores
    void (*run)(Session&, Check&);
    // Set while the simulated session is known to differ from Windows here:
    // what the model must be mended to do. The Linux run reports the case as
    // skipped while it fails, and as failed once it passes (drop the mark).
    const char* sim_differs = nullptr;
};

namespace detail {

// A path full of what goes wrong at the UTF-8 <-> UTF-16 edge: accents, a
// character outside the basic plane (a surrogate pair), blanks.
inline const std::string AWKWARD_NAME = "\xC3\xA9t\xC3\xA9 \xE2\x98\x82 \xF0\x9F\x8C\x99";   // "été ☂ 🌙"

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

const char* const DESKTOP_KEY = "HKCU\\Control Panel\\Desktop";
const char* const TEST_KEY = "HKCU\\Software\\Ombrelune Layer Cases";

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
    const std::string desk = s.scratch_path("Bureau " + AWKWARD_NAME);
    const std::string roam = s.scratch_path("Itin\xC3\xA9rant " + AWKWARD_NAME);
    s.make_directory(desk);
    s.make_directory(roam);
    s.redirect_known_folder(win::FOLDERID_Desktop, desk);
    s.redirect_known_folder(win::FOLDERID_RoamingAppData, roam);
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

inline void a_missing_program_is_not_started(Session&, Check& c) {
    const auto l = win::program_launch("ombrelune-no-such-program", {"x"});
    const auto started = win::start_program(l);
    LC_TRUE(c, started.has_value());
    if (started) LC_TRUE(c, started->ends_with(" (os error 2)"));
    const auto r = win::run_program(l, std::chrono::seconds(10));
    LC_EQ(c, r.status, win::ProgramOutput::Status::NotStarted);
    LC_TRUE(c, r.error.ends_with(" (os error 2)"));
    LC_EQ(c, r.output, "");
}

inline void a_command_line_with_a_nul_is_not_started(Session&, Check& c) {
    // The process would receive the line cut at the NUL: not the line composed.
    const auto l = win::program_launch("reg", {"query", std::string("HKCU\\Software") + std::string(1, '\0') + "\\Other"});
    const auto r = win::run_program(l, std::chrono::seconds(30));
    LC_EQ(c, r.status, win::ProgramOutput::Status::NotStarted);
    LC_TRUE(c, !r.error.empty());
    LC_TRUE(c, win::start_program(l).has_value());
}

inline void captured_output_is_kept_byte_for_byte(Session& s, Check& c) {
    struct Row {
        const char* label;
        std::string output;
        int exit_code;
    };
    std::string big;
    for (int i = 0; big.size() < 3u * 1024 * 1024; ++i) big += "ligne " + std::to_string(i) + " \xC3\xA9t\xC3\xA9\r\n";
    const Row rows[] = {
        {"nothing", "", 0},
        {"bytes that are not UTF-8 pass as they are", std::string("a\xFF\xFE\x80z\r\n\0end", 11), 3},
        {"more than any pipe holds", big, 7},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        const auto r = win::run_program(s.printing_program(row.output, row.exit_code), std::chrono::seconds(60));
        LC_EQ(c, r.status, win::ProgramOutput::Status::Finished);
        LC_EQ(c, r.exit_code, row.exit_code);
        LC_EQ(c, r.output.size(), row.output.size());
        LC_TRUE(c, r.output == row.output);
    }
}

inline void a_program_past_its_limit_is_no_answer(Session& s, Check& c) {
    const auto r = win::run_program(s.endless_program(), std::chrono::milliseconds(400));
    LC_EQ(c, r.status, win::ProgramOutput::Status::TimedOut);
    LC_EQ(c, r.output, "");
}

inline void cmd_start_hands_target_and_arguments_over_literally(Session& s, Check& c) {
    s.set_environment("OMBRELUNE_PROBE_VAR", "injected");
    // Wine's cmd removes the escapes before it expands variables; Windows'
    // cmd expands first, so an escaped "%" never names a variable there.
    const char* const WINE_EXPANDS = "Wine's cmd expands variables inside escapes, Windows' cmd does not";
    struct Row {
        std::string file;                  // the started program's file name
        std::optional<std::string> args;   // the tile's arguments
        std::vector<std::string> received;
        const char* wine_differs = nullptr;
    };
    const Row rows[] = {
        {"sonde.exe", std::nullopt, {}},
        {"sonde.exe", std::string("un"), {"un"}},
        {"sonde.exe", std::string("deux mots"), {"deux mots"}},
        {"sonde.exe", std::string("a \"cit\xC3\xA9\" b"), {"a \"cit\xC3\xA9\" b"}},
        {"sonde.exe", std::string("C:\\dossier avec blancs\\"), {"C:\\dossier avec blancs\\"}},
        {"sonde.exe", std::string("\\\\serveur\\part\\\"x"), {"\\\\serveur\\part\\\"x"}},
        {"sonde.exe", std::string("& calc | x < y > z ^ (a) !b!"), {"& calc | x < y > z ^ (a) !b!"}},
        {"sonde.exe", std::string("%OMBRELUNE_PROBE_VAR% %OMBRELUNE_PROBE_VAR:~0,3% %%"),
         {"%OMBRELUNE_PROBE_VAR% %OMBRELUNE_PROBE_VAR:~0,3% %%"}, WINE_EXPANDS},
        {"sonde.exe", std::string(AWKWARD_NAME), {AWKWARD_NAME}},
        {"sonde.exe", std::string(""), {""}},
        {"sonde & co (1) ^ 100%.exe", std::string("x"), {"x"}},
        {"sonde %OMBRELUNE_PROBE_VAR%.exe", std::nullopt, {}, WINE_EXPANDS},
        {"sonde " + AWKWARD_NAME + ".exe", std::string("y"), {"y"}},
    };
    // Every row is started first and read back afterwards, so that the
    // programs of a slow session run side by side.
    std::vector<std::string> probes;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        c.row(row.file + " " + show(row.args));
        probes.emplace_back();
        if (row.wine_differs && s.name() == "wine") {
            c.skip(row.wine_differs);
            continue;
        }
        // A folder per row, so every run has a fresh probe of its own.
        const std::string dir = s.scratch_path("run" + std::to_string(n));
        s.make_directory(dir);
        const std::string probe = dir + (dir.find('\\') != std::string::npos ? "\\" : "/") + row.file;
        s.place_argument_probe(probe);
        const auto launch = win::cmd_start_launch(probe, row.args);
        LC_TRUE(c, std::holds_alternative<win::ProgramLaunch>(launch));
        if (!std::holds_alternative<win::ProgramLaunch>(launch)) continue;
        LC_EQ(c, win::start_program(std::get<win::ProgramLaunch>(launch)), std::optional<std::string>());
        probes.back() = probe;
    }
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        if (probes[n].empty()) continue;
        c.row(rows[n].file + " " + show(rows[n].args));
        LC_EQ(c, s.probe_arguments(probes[n]), std::optional<std::vector<std::string>>(rows[n].received));
    }
}

}  // namespace detail

inline const std::vector<Case>& cases() {
    using namespace detail;
    static const std::vector<Case> all = {
        {"roaming_folder_is_the_sessions_appdata", roaming_folder_is_the_sessions_appdata},
        {"desktop_is_a_folder_of_its_own", desktop_is_a_folder_of_its_own},
        {"redirected_folders_come_back_as_utf8", redirected_folders_come_back_as_utf8},
        {"wallpaper_path_is_the_sessions", wallpaper_path_is_the_sessions},
        {"wallpaper_path_empty", wallpaper_path_empty},
        {"wallpaper_path_in_a_short_buffer", wallpaper_path_in_a_short_buffer},
        {"wallpaper_query_without_a_buffer", wallpaper_query_without_a_buffer},
        {"reg_query_prints_the_value", reg_query_prints_the_value},
        {"reg_query_output_is_in_the_oem_code_page", reg_query_output_is_in_the_oem_code_page,
         "the simulated reg tool writes UTF-8; Windows' writes the OEM code page"},
        {"reg_query_of_a_missing_value", reg_query_of_a_missing_value},
        {"a_missing_program_is_not_started", a_missing_program_is_not_started},
        {"a_command_line_with_a_nul_is_not_started", a_command_line_with_a_nul_is_not_started,
         "the simulated programs run a command line cut at a NUL"},
        {"captured_output_is_kept_byte_for_byte", captured_output_is_kept_byte_for_byte},
        {"a_program_past_its_limit_is_no_answer", a_program_past_its_limit_is_no_answer},
        {"cmd_start_hands_target_and_arguments_over_literally", cmd_start_hands_target_and_arguments_over_literally},
    };
    return all;
}

}  // namespace layer_cases
