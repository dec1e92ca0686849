// Shared layer cases: programs started, their command lines and their
// captured output in the console's code page.
#pragma once

#include "session.h"

namespace layer_cases::detail {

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

// Wine answers a start with ERROR_INTERNAL_ERROR when the new process ends
// before its loader reports in, which a busy wineserver does now and then
// with many processes starting at once; the program was never reached, so
// under Wine such a start is made once more. Any other answer stands.
inline std::optional<std::string> start_program_retried_under_wine(Session& s, const win::ProgramLaunch& l) {
    auto error = win::start_program(l);
    if (error && s.name() == "wine" && error->ends_with(" (os error 1359)")) error = win::start_program(l);
    return error;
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
        LC_EQ(c, start_program_retried_under_wine(s, std::get<win::ProgramLaunch>(launch)), std::optional<std::string>());
        probes.back() = probe;
    }
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        if (probes[n].empty()) continue;
        c.row(rows[n].file + " " + show(rows[n].args));
        LC_EQ(c, s.probe_arguments(probes[n]), std::optional<std::vector<std::string>>(rows[n].received));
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

}  // namespace layer_cases::detail
