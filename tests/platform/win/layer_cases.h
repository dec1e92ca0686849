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

#include "platform/win/environment.h"
#include "platform/win/foreground.h"
#include "platform/win/fs.h"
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
#include <variant>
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

    // Files of the case, written and read by the session's own means.
    virtual void write_file(const std::string& path, const std::string& bytes) = 0;
    virtual std::optional<std::string> read_file(const std::string& path) = 0;
    // A file of `size` bytes, not written one by one (sparse where the disk allows).
    virtual void make_sized_file(const std::string& path, std::uint64_t size) = 0;
    // The last-write time, in milliseconds since 1970 (negative before).
    virtual void set_last_write_ms(const std::string& path, std::int64_t ms) = 0;
    // A link at `link` to the folder `target` (a symbolic link or a
    // junction); false when this session cannot make one.
    virtual bool make_folder_link(const std::string& link, const std::string& target) = 0;
    // Gives the Hidden and System attributes; false when the session's file
    // system keeps neither.
    virtual bool set_hidden_system(const std::string& path, bool hidden, bool system) = 0;
    // A path that names a device, not a file.
    virtual std::string device_path() = 0;
    // The image of this process, as the system names it.
    virtual std::string own_image() = 0;

    // A top-level window of another process, which lasts until the case ends.
    struct OtherWindow {
        win::HWND window = nullptr;
        win::DWORD pid = 0;
        std::string image;
    };
    virtual std::optional<OtherWindow> other_process_window() = 0;
    // Makes the window the foreground one as the user would (a click on it).
    virtual void bring_to_front(win::HWND window) = 0;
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

// ---------------------------------------------------------------- files and folders

inline std::string error_of(const std::variant<win::fs::FileInfo, std::string>& v) {
    const auto* e = std::get_if<std::string>(&v);
    return e ? *e : std::string();
}

inline void file_info_follows_the_path(Session& s, Check& c) {
    const std::string dir = s.scratch_path("infos " + AWKWARD_NAME);
    s.make_directory(dir);
    const std::string file = win::fs::join(dir, "donn\xC3\xA9" "es.txt");
    const std::string old = win::fs::join(dir, "ancien");
    s.write_file(file, "12345");
    s.set_last_write_ms(file, 1700000000123);
    s.write_file(old, "");
    s.set_last_write_ms(old, -5000);
    struct Row {
        const char* label;
        std::string path;
        bool folder;
        std::uint64_t size;
        std::optional<std::int64_t> ms;
    };
    const Row rows[] = {
        {"a file", file, false, 5, 1700000000123},
        {"a file dated before 1970", old, false, 0, -5000},
        {"a folder", dir, true, 0, std::nullopt},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        const auto got = win::fs::file_info(row.path);
        LC_EQ(c, error_of(got), std::string());
        const auto* i = std::get_if<win::fs::FileInfo>(&got);
        if (!i) continue;
        LC_EQ(c, (i->attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0, row.folder);
        LC_EQ(c, (i->attributes & win::FILE_ATTRIBUTE_REPARSE_POINT) != 0, false);
        LC_EQ(c, i->size, row.size);
        if (row.ms) LC_EQ(c, i->last_write_ms, *row.ms);
    }
    c.row("missing");
    const std::string missing = error_of(win::fs::file_info(win::fs::join(dir, "absent")));
    LC_TRUE(c, missing.ends_with(" (os error 2)"));
    c.row("in a missing folder");
    LC_TRUE(c, !error_of(win::fs::file_info(win::fs::join(win::fs::join(dir, "absent"), "x"))).empty());
}

inline std::vector<win::fs::FolderEntry> list_all(const std::string& path, std::optional<std::string>* error = nullptr) {
    win::fs::FolderListing listing(path);
    if (error) *error = listing.error();
    std::vector<win::fs::FolderEntry> out;
    win::fs::FolderEntry e;
    while (listing.next(e)) out.push_back(e);
    return out;
}

inline const win::fs::FolderEntry* entry_named(const std::vector<win::fs::FolderEntry>& all, const std::string& name) {
    for (const auto& e : all)
        if (e.name == name) return &e;
    return nullptr;
}

inline void a_folder_listing_gives_each_entry_with_its_data(Session& s, Check& c) {
    const std::string dir = s.scratch_path("liste");
    s.make_directory(win::fs::join(dir, "sous-dossier"));
    s.write_file(win::fs::join(dir, "a.txt"), "abc");
    s.set_last_write_ms(win::fs::join(dir, "a.txt"), 1600000000999);
    s.write_file(win::fs::join(dir, AWKWARD_NAME + ".txt"), "");
    s.write_file(win::fs::join(dir, ".cache"), "1234567");
    std::optional<std::string> error;
    const auto all = list_all(dir, &error);
    LC_EQ(c, error, std::optional<std::string>());
    LC_EQ(c, all.size(), std::size_t(4));
    struct Row {
        std::string name;
        bool folder;
        std::uint64_t size;
    };
    const Row rows[] = {{"sous-dossier", true, 0}, {"a.txt", false, 3}, {AWKWARD_NAME + ".txt", false, 0}, {".cache", false, 7}};
    for (const auto& row : rows) {
        c.row(row.name);
        const auto* e = entry_named(all, row.name);
        LC_TRUE(c, e != nullptr);
        if (!e) continue;
        LC_EQ(c, (e->info.attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0, row.folder);
        LC_EQ(c, win::fs::is_real_folder(e->info), row.folder);
        if (!row.folder) LC_EQ(c, e->info.size, row.size);
        // (Wine also calls a dot-named file hidden; Windows does not. The
        // commands skip dot names by their own rule either way.)
        if (row.name[0] != '.')
            LC_EQ(c, e->info.attributes & (win::FILE_ATTRIBUTE_HIDDEN | win::FILE_ATTRIBUTE_SYSTEM), win::DWORD(0));
    }
    c.row("times come with the listing");
    if (const auto* e = entry_named(all, "a.txt")) LC_EQ(c, e->info.last_write_ms, std::int64_t(1600000000999));
    c.row("an empty folder");
    LC_TRUE(c, list_all(win::fs::join(dir, "sous-dossier"), &error).empty());
    LC_EQ(c, error, std::optional<std::string>());
    for (const auto& [label, path] : {std::pair<const char*, std::string>{"a missing folder", win::fs::join(dir, "absent")},
                                      {"a file", win::fs::join(dir, "a.txt")}}) {
        c.row(label);
        LC_TRUE(c, list_all(path, &error).empty());
        LC_TRUE(c, error.has_value() && error->find(" (os error ") != std::string::npos);
    }
}

inline void hidden_and_system_come_with_the_listing(Session& s, Check& c) {
    const std::string dir = s.scratch_path("cach\xC3\xA9s");
    s.make_directory(dir);
    struct Row {
        const char* name;
        bool hidden, system;
    };
    const Row rows[] = {
        {"cache.txt", true, false}, {"systeme.sys", false, true}, {"les-deux", true, true}, {"visible", false, false}};
    for (const auto& row : rows) {
        c.row(row.name);
        const std::string path = win::fs::join(dir, row.name);
        s.write_file(path, "x");
        if (!s.set_hidden_system(path, row.hidden, row.system)) {
            c.skip("this file system keeps no Hidden or System attribute (a leading \".\" is its hidden file)");
            return;
        }
    }
    const auto all = list_all(dir);
    for (const auto& row : rows) {
        c.row(row.name);
        const auto* e = entry_named(all, row.name);
        LC_TRUE(c, e != nullptr);
        if (!e) continue;
        LC_EQ(c, (e->info.attributes & win::FILE_ATTRIBUTE_HIDDEN) != 0, row.hidden);
        LC_EQ(c, (e->info.attributes & win::FILE_ATTRIBUTE_SYSTEM) != 0, row.system);
    }
}

inline void a_folder_link_is_a_name_surrogate(Session& s, Check& c) {
    const std::string dir = s.scratch_path("liens");
    const std::string target = win::fs::join(dir, "cible");
    s.make_directory(target);
    s.write_file(win::fs::join(target, "dedans.txt"), "x");
    const std::string link = win::fs::join(dir, "lien");
    c.row("a link to a folder");
    if (!s.make_folder_link(link, target)) {
        c.skip("this session cannot make a link to a folder");
        return;
    }
    c.row("in the listing: the link itself");
    const auto all = list_all(dir);
    const auto* e = entry_named(all, "lien");
    LC_TRUE(c, e != nullptr);
    if (e) {
        LC_TRUE(c, (e->info.attributes & win::FILE_ATTRIBUTE_REPARSE_POINT) != 0);
        LC_TRUE(c, win::fs::is_name_surrogate(e->info));
        LC_TRUE(c, !win::fs::is_real_folder(e->info));
    }
    c.row("its metadata: what it leads to");
    const auto info = win::fs::file_info(link);
    const auto* i = std::get_if<win::fs::FileInfo>(&info);
    LC_TRUE(c, i != nullptr);
    if (i) {
        LC_TRUE(c, (i->attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0);
        LC_TRUE(c, (i->attributes & win::FILE_ATTRIBUTE_REPARSE_POINT) == 0);
    }
    c.row("listed through the link: the target's entries");
    const auto inside = list_all(link);
    LC_EQ(c, inside.size(), std::size_t(1));
    LC_TRUE(c, entry_named(inside, "dedans.txt") != nullptr);
}

inline std::optional<std::string> read_through_layer(const std::string& path) {
    auto opened = win::fs::open_regular_file(path);
    if (!opened.file.is_open()) return std::nullopt;
    std::string data;
    char buf[7];   // small reads: the loop must gather every piece
    for (;;) {
        const auto got = opened.file.read(buf, sizeof buf);
        if (!std::holds_alternative<std::size_t>(got)) return std::nullopt;
        const std::size_t n = std::get<std::size_t>(got);
        if (n == 0) break;
        data.append(buf, n);
    }
    return data;
}

inline void created_files_are_written_whole(Session& s, Check& c) {
    const std::string dir = s.scratch_path("ecrits");
    s.make_directory(dir);
    const std::string file = win::fs::join(dir, AWKWARD_NAME + ".json");
    struct Row {
        const char* label;
        std::string content;
    };
    const Row rows[] = {
        {"a new file", "premi\xC3\xA8re version, plus longue"},
        {"an existing file is emptied first", "courte"},
        {"bytes of any value", std::string("a\0b\xFF\r\n", 6)},
        {"nothing", ""},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        auto created = win::fs::create_file(file);
        LC_TRUE(c, std::holds_alternative<win::fs::File>(created));
        if (!std::holds_alternative<win::fs::File>(created)) continue;
        auto& f = std::get<win::fs::File>(created);
        LC_EQ(c, f.write_all(row.content), std::optional<std::string>());
        LC_EQ(c, f.flush(), std::optional<std::string>());
        LC_EQ(c, f.close(), std::optional<std::string>());
        LC_EQ(c, s.read_file(file), std::optional<std::string>(row.content));
        LC_EQ(c, read_through_layer(file), std::optional<std::string>(row.content));
    }
    c.row("the size of an open file");
    s.write_file(file, std::string(100000, 'z'));
    auto opened = win::fs::open_regular_file(file);
    LC_TRUE(c, opened.file.is_open());
    if (opened.file.is_open()) LC_EQ(c, std::get<std::uint64_t>(opened.file.size()), std::uint64_t(100000));
    c.row("in a missing folder");
    auto missing = win::fs::create_file(win::fs::join(win::fs::join(dir, "absent"), "x.json"));
    LC_TRUE(c, std::holds_alternative<std::string>(missing));
    LC_TRUE(c, !s.is_directory(win::fs::join(dir, "absent")));
}

inline void only_regular_files_are_opened_for_reading(Session& s, Check& c) {
    const std::string dir = s.scratch_path("lectures");
    s.make_directory(dir);
    c.row("a folder fails as the system fails to read one");
    auto r = win::fs::open_regular_file(dir);
    LC_TRUE(c, !r.file.is_open());
    LC_TRUE(c, !r.not_regular);
    LC_TRUE(c, r.error.find(" (os error ") != std::string::npos);
    c.row("a device is never read");
    r = win::fs::open_regular_file(s.device_path());
    LC_TRUE(c, !r.file.is_open());
    LC_TRUE(c, r.not_regular || !r.error.empty());
    c.row("a missing file");
    r = win::fs::open_regular_file(win::fs::join(dir, "absent"));
    LC_TRUE(c, !r.file.is_open());
    LC_TRUE(c, r.error.ends_with(" (os error 2)"));
}

inline void renames_copies_and_links(Session& s, Check& c) {
    const std::string dir = s.scratch_path("renommages " + AWKWARD_NAME);
    s.make_directory(dir);
    const auto at = [&](const char* name) { return win::fs::join(dir, name); };
    const auto none = std::optional<std::string>();

    c.row("replace_file over an existing file");
    s.write_file(at("nouveau"), "nouveau");
    s.write_file(at("cible"), "ancien contenu");
    LC_EQ(c, win::fs::replace_file(at("nouveau"), at("cible")), none);
    LC_EQ(c, s.read_file(at("cible")), std::optional<std::string>("nouveau"));
    LC_EQ(c, s.read_file(at("nouveau")), none);

    c.row("move_no_replace onto an existing file");
    s.write_file(at("autre"), "autre");
    LC_TRUE(c, win::fs::move_no_replace(at("autre"), at("cible")).has_value());
    LC_EQ(c, s.read_file(at("cible")), std::optional<std::string>("nouveau"));
    LC_EQ(c, s.read_file(at("autre")), std::optional<std::string>("autre"));
    c.row("move_no_replace to a free name");
    LC_EQ(c, win::fs::move_no_replace(at("autre"), at("libre")), none);
    LC_EQ(c, s.read_file(at("libre")), std::optional<std::string>("autre"));
    LC_EQ(c, s.read_file(at("autre")), none);

    c.row("copy_file to a free name");
    LC_EQ(c, win::fs::copy_file(at("cible"), at("copie"), false, true), none);
    LC_EQ(c, s.read_file(at("copie")), std::optional<std::string>("nouveau"));
    c.row("copy_file without replacing");
    s.write_file(at("cible"), "version 2");
    LC_TRUE(c, win::fs::copy_file(at("cible"), at("copie"), false, false).has_value());
    LC_EQ(c, s.read_file(at("copie")), std::optional<std::string>("nouveau"));
    c.row("copy_file replacing");
    LC_EQ(c, win::fs::copy_file(at("cible"), at("copie"), true, false), none);
    LC_EQ(c, s.read_file(at("copie")), std::optional<std::string>("version 2"));
    c.row("copy_file of a folder");
    s.make_directory(at("dossier"));
    LC_TRUE(c, win::fs::copy_file(at("dossier"), at("copie-dossier"), true, false).has_value());
    LC_TRUE(c, !s.is_directory(at("copie-dossier")));

    c.row("hard_link");
    LC_EQ(c, win::fs::hard_link(at("cible"), at("second-nom")), none);
    LC_EQ(c, s.read_file(at("second-nom")), std::optional<std::string>("version 2"));
    c.row("hard_link onto an existing name");
    LC_TRUE(c, win::fs::hard_link(at("cible"), at("copie")).has_value());
    LC_EQ(c, s.read_file(at("copie")), std::optional<std::string>("version 2"));

    c.row("remove_file");
    LC_EQ(c, win::fs::remove_file(at("second-nom")), none);
    LC_EQ(c, s.read_file(at("second-nom")), none);
    LC_EQ(c, s.read_file(at("cible")), std::optional<std::string>("version 2"));
    c.row("remove_file of a folder");
    LC_TRUE(c, win::fs::remove_file(at("dossier")).has_value());
    LC_TRUE(c, s.is_directory(at("dossier")));
    c.row("remove_file of a missing file");
    const auto gone = win::fs::remove_file(at("absent"));
    LC_TRUE(c, gone.has_value() && gone->ends_with(" (os error 2)"));
}

inline void folders_are_created_with_their_parents(Session& s, Check& c) {
    const std::string dir = s.scratch_path("arbre");
    const std::string deep = win::fs::join(win::fs::join(win::fs::join(dir, "un"), "deux " + AWKWARD_NAME), "trois");
    const auto none = std::optional<std::string>();
    c.row("three levels at once");
    LC_EQ(c, win::fs::create_folders(deep), none);
    LC_TRUE(c, s.is_directory(deep));
    c.row("an existing folder");
    LC_EQ(c, win::fs::create_folders(deep), none);
    c.row("below a file");
    const std::string file = win::fs::join(dir, "fichier");
    s.write_file(file, "x");
    LC_TRUE(c, win::fs::create_folders(win::fs::join(file, "dessous")).has_value());
    LC_EQ(c, s.read_file(file), std::optional<std::string>("x"));
    c.row("a file's own name");
    LC_TRUE(c, win::fs::create_folders(file).has_value());
}

inline void paths_are_joined_and_cut_at_separators(Session& s, Check& c) {
    const std::string dir = s.scratch_path("chemins");
    const std::string sep(1, win::fs::PATH_SEPARATOR);
    c.row("join");
    LC_EQ(c, win::fs::join(dir, "x"), dir + sep + "x");
    LC_EQ(c, win::fs::join(dir + sep, "x"), dir + sep + "x");
    c.row("parent_path");
    LC_EQ(c, win::fs::parent_path(dir + sep + "x"), dir);
    LC_EQ(c, win::fs::parent_path(dir + sep + "x" + sep), dir);
    LC_EQ(c, win::fs::parent_path(win::fs::parent_path(dir + sep + "x")), win::fs::parent_path(dir));
    c.row("resolved_path of what does not exist yet");
    s.make_directory(dir);
    const auto base = win::fs::resolved_path(dir);
    LC_TRUE(c, base.has_value());
    if (base)
        LC_EQ(c, win::fs::resolved_path(dir + sep + "pas-encore" + sep + "x"),
              std::optional<std::string>(*base + sep + "pas-encore" + sep + "x"));
    c.row("resolved_path through a link");
    const std::string target = win::fs::join(dir, "cible");
    s.make_directory(target);
    if (!s.make_folder_link(win::fs::join(dir, "lien"), target)) {
        c.skip("this session cannot make a link to a folder");
        return;
    }
    LC_EQ(c, win::fs::resolved_path(win::fs::join(win::fs::join(dir, "lien"), "x")),
          std::optional<std::string>(win::fs::join(win::fs::join(*base, "cible"), "x")));
}

inline void environment_values_come_as_utf8(Session& s, Check& c) {
    struct Row {
        const char* label;
        std::optional<std::string> value;
    };
    const Row rows[] = {{"text of every plane", AWKWARD_NAME}, {"empty", std::string()}};
    for (const auto& row : rows) {
        c.row(row.label);
        s.set_environment("OMBRELUNE_CASE_VAR", *row.value);
        const auto got = win::environment_variable("OMBRELUNE_CASE_VAR");
        LC_TRUE(c, got.has_value());
        if (!got) continue;
        LC_TRUE(c, got->valid);
        LC_EQ(c, got->text, *row.value);
    }
    c.row("not set");
    LC_TRUE(c, !win::environment_variable("OMBRELUNE_CASE_NEVER_SET").has_value());
}

inline void environment_values_are_set_for_the_process(Session& s, Check& c) {
    // Set once by the session first, so that it puts them back afterwards.
    for (const char* name : {"OMBRELUNE_CASE_SET", "OMBRELUNE", "OMBRELUNE_CASE", "OMBRELUNE_CASE_NUL"})
        s.set_environment(name, "avant");
    const std::optional<std::string> none;
    struct Row {
        const char* label;
        std::string name, value;
        std::optional<std::string> refusal;
        std::string unchanged;   // for a refusal: the variable that must keep its value
    };
    const Row rows[] = {
        {"text of every plane", "OMBRELUNE_CASE_SET", AWKWARD_NAME, none, ""},
        {"replaced", "OMBRELUNE_CASE_SET", "deux", none, ""},
        {"empty", "OMBRELUNE_CASE_SET", "", none, ""},
        {"a name holding =", "OMBRELUNE=CASE", "x", win::INVALID_ENVIRONMENT_NAME, "OMBRELUNE"},
        {"an empty name", "", "x", win::INVALID_ENVIRONMENT_NAME, "OMBRELUNE_CASE_SET"},
        {"a name holding a NUL", std::string("OMBRELUNE_CASE\0X", 16), "x", win::INVALID_ENVIRONMENT_NAME,
         "OMBRELUNE_CASE"},
        {"a value holding a NUL", "OMBRELUNE_CASE_NUL", std::string("a\0b", 3), win::INVALID_ENVIRONMENT_VALUE,
         "OMBRELUNE_CASE_NUL"},
    };
    std::string last = "avant";
    for (const auto& row : rows) {
        c.row(row.label);
        LC_EQ(c, win::set_environment_variable(row.name, row.value), row.refusal);
        if (row.refusal) {
            const std::string kept = row.unchanged == "OMBRELUNE_CASE_SET" ? last : "avant";
            LC_EQ(c, s.environment(row.unchanged), std::optional<std::string>(kept));
            continue;
        }
        last = row.value;
        LC_EQ(c, s.environment(row.name), std::optional<std::string>(row.value));
        const auto read = win::environment_variable(row.name);
        LC_TRUE(c, read.has_value() && read->valid);
        if (read) LC_EQ(c, read->text, row.value);
    }
}

inline void console_output_decodes_the_reg_tools_code_page(Session& s, Check& c) {
    const std::string path = "C:\\Users\\\xC3\x89lodie\\\xC3\xA9t\xC3\xA8 \xC3\xA0 \xC3\xA7" "a.jpg";
    s.set_registry_text(TEST_KEY, "Fond", path);
    const auto r = win::run_program(win::program_launch("reg", {"query", TEST_KEY, "/v", "Fond"}), std::chrono::seconds(30));
    LC_EQ(c, r.status, win::ProgramOutput::Status::Finished);
    const std::string text = win::console_output_text(r.output);
    LC_TRUE(c, text.find("REG_SZ    " + path + "\r\n") != std::string::npos);
    LC_EQ(c, win::console_output_text("plain ASCII\r\n"), std::string("plain ASCII\r\n"));
}

// ---------------------------------------------------------------- processes and the foreground

inline std::optional<std::string> image_of(win::DWORD pid, win::DWORD units, win::DWORD* error) {
    const win::HANDLE h = win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, pid);
    if (!h) {
        *error = win::GetLastError();
        return std::nullopt;
    }
    std::vector<win::WCHAR> buf(units + 1, u'#');
    win::DWORD size = units;
    const bool ok = win::QueryFullProcessImageNameW(h, win::PROCESS_NAME_WIN32, buf.data(), &size) != 0;
    *error = ok ? 0 : win::GetLastError();
    win::CloseHandle(h);
    if (!ok) return std::nullopt;
    return win::utf16_to_utf8(std::u16string_view(buf.data(), size));
}

inline void own_process_and_its_image(Session& s, Check& c) {
    const win::DWORD me = win::GetCurrentProcessId();
    LC_TRUE(c, me != 0);
    const std::string image = s.own_image();
    const win::DWORD units = static_cast<win::DWORD>(win::utf8_to_utf16(image).size());
    struct Row {
        const char* label;
        win::DWORD units;
        std::optional<std::string> image;
        win::DWORD error;
    };
    const Row rows[] = {
        {"room for the terminator", units + 1, image, 0},
        {"a large buffer", 1024, image, 0},
        {"no room for the terminator", units, std::nullopt, win::ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        win::DWORD error = 0;
        LC_EQ(c, image_of(me, row.units, &error), row.image);
        LC_EQ(c, error, row.error);
    }
    c.row("no process 0");
    LC_TRUE(c, win::OpenProcess(win::PROCESS_QUERY_LIMITED_INFORMATION, 0, 0) == nullptr);
    LC_EQ(c, win::GetLastError(), win::ERROR_INVALID_PARAMETER);
}

inline void another_process_window_and_the_foreground(Session& s, Check& c) {
    const auto other = s.other_process_window();
    LC_TRUE(c, other.has_value());
    if (!other) return;
    c.row("its process");
    win::DWORD pid = 0;
    LC_TRUE(c, win::GetWindowThreadProcessId(other->window, &pid) != 0);
    LC_EQ(c, pid, other->pid);
    win::DWORD error = 0;
    LC_EQ(c, image_of(pid, 1024, &error), std::optional<std::string>(other->image));
    c.row("the foreground");
    s.bring_to_front(other->window);
    LC_TRUE(c, win::GetForegroundWindow() == other->window);
    c.row("a handle that names no window");
    pid = 7;
    LC_EQ(c, win::GetWindowThreadProcessId(reinterpret_cast<win::HWND>(std::uintptr_t(0x7FFFFFF0)), &pid), win::DWORD(0));
    LC_EQ(c, pid, win::DWORD(7));
    LC_EQ(c, win::GetLastError(), win::ERROR_INVALID_WINDOW_HANDLE);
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
        {"reg_query_output_is_in_the_oem_code_page", reg_query_output_is_in_the_oem_code_page},
        {"reg_query_of_a_missing_value", reg_query_of_a_missing_value},
        {"a_missing_program_is_not_started", a_missing_program_is_not_started},
        {"a_command_line_with_a_nul_is_not_started", a_command_line_with_a_nul_is_not_started},
        {"captured_output_is_kept_byte_for_byte", captured_output_is_kept_byte_for_byte},
        {"a_program_past_its_limit_is_no_answer", a_program_past_its_limit_is_no_answer},
        {"cmd_start_hands_target_and_arguments_over_literally", cmd_start_hands_target_and_arguments_over_literally},
        {"console_output_decodes_the_reg_tools_code_page", console_output_decodes_the_reg_tools_code_page},
        {"file_info_follows_the_path", file_info_follows_the_path},
        {"a_folder_listing_gives_each_entry_with_its_data", a_folder_listing_gives_each_entry_with_its_data},
        {"hidden_and_system_come_with_the_listing", hidden_and_system_come_with_the_listing},
        {"a_folder_link_is_a_name_surrogate", a_folder_link_is_a_name_surrogate},
        {"created_files_are_written_whole", created_files_are_written_whole},
        {"only_regular_files_are_opened_for_reading", only_regular_files_are_opened_for_reading},
        {"renames_copies_and_links", renames_copies_and_links},
        {"folders_are_created_with_their_parents", folders_are_created_with_their_parents},
        {"paths_are_joined_and_cut_at_separators", paths_are_joined_and_cut_at_separators},
        {"environment_values_come_as_utf8", environment_values_come_as_utf8},
        {"environment_values_are_set_for_the_process", environment_values_are_set_for_the_process},
        {"own_process_and_its_image", own_process_and_its_image},
        {"another_process_window_and_the_foreground", another_process_window_and_the_foreground},
    };
    return all;
}

}  // namespace layer_cases
