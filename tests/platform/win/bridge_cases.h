// Page calls through the command bridge and start-up, end to end down to the
// platform layer: the Linux backend on Linux (layer_cases_test.cpp) and
// the real Win32 calls under Wine (tests/wine/). A call is built as a page
// sends it (name and argument object), handed to the command handler that
// start-up installs, and answered by the command body.
#pragma once

#include "platform/win/bridge_shell.h"
#include "platform/win/layer_cases.h"

#include "bridge.h"
#include "runtime.h"
#include "startup.h"
#include "store.h"

#include <set>
#include <thread>

namespace bridge_cases {

using layer_cases::Case;
using layer_cases::Check;
using layer_cases::Session;
using layer_cases::detail::AWKWARD_NAME;

namespace detail {

namespace wfs = win::fs;

// One outcome of a call: an exact failure text or an exact value.
struct Expect {
    // Chooses which of the two fields below counts; the helpers leave the other one null or empty.
    bool ok;
    json value;          // when ok
    std::string error;   // when not
};
// A command with nothing to return is expected as value(nullptr), which is a success and not the
// same as no answer.
inline Expect value(json v) { return {true, std::move(v), {}}; }
inline Expect failure(std::string text) { return {false, nullptr, std::move(text)}; }

// The whole text is compared, so its wording is part of what pages can rely on. The key and the
// command each appear twice in it.
inline std::string missing(const std::string& key, const std::string& name) {
    return "invalid args `" + key + "` for command `" + name + "`: command " + name + " missing required key " + key;
}
// For a key that is present with the wrong type; `reason` is the tail that names the type found
// and the type expected.
inline std::string bad(const std::string& key, const std::string& name, const std::string& reason) {
    return "invalid args `" + key + "` for command `" + name + "`: " + reason;
}
inline std::string unavailable(const std::string& name) { return "Commande non disponible : " + name; }

// Outcomes are compared as text so that a mismatch prints both sides in full. The prefixes keep a
// string value apart from a failure with the same words.
inline std::string show_result(const std::optional<CommandResult>& r) {
    if (!r) return "no answer";
    return r->ok ? "value " + to_compact_json(r->value) : "failure " + r->error;
}

// The stand-in shell installed as start-up installs the real one, for the
// length of a case. The task pools are joined at its end, so that no task of
// the case outlives the folders it works in.
class Bridge {
public:
    // The shell is registered by address, so a Bridge must stay where it was built; that is why
    // copying is deleted below.
    Bridge() {
        shell::set_app_shell(&shell_);
        shell_.set_command_handler(dispatch_command);
    }
    ~Bridge() {
        // Joining comes first, while the shell is still registered, so that a task still running
        // does not find the pointer cleared or `shell_` destroyed.
        runtime::shutdown();
        shell::set_app_shell(nullptr);
    }
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    StandInShell& shell() { return shell_; }

    // One call and its answer. Checks what every call must keep: a known
    // name is handled and answered exactly once, an immediate command before
    // the handler returns, a task from a worker, never from the caller.
    std::optional<CommandResult> call(Check& c, const std::string& name, json args) {
        // Empty for a name the bridge does not know. Otherwise it decides below when and on which
        // thread the answer is due.
        const auto kind = command_kind(name);
        auto call = shell_.call(name, std::move(args));
        LC_EQ(c, call.handled, kind.has_value());
        if (!kind) {
            // An unknown name must be left wholly alone: reported as not handled and not answered
            // either, or the page would get two replies.
            LC_EQ(c, call.answers->count(), std::size_t(0));
            return std::nullopt;
        }
        if (*kind == CommandKind::Immediate) LC_TRUE(c, call.answered_before_return);
        auto answer = call.answers->first();
        LC_TRUE(c, answer.has_value());
        // Checked again because the lines below need an answer to look at; the failure itself is
        // recorded just above.
        if (!answer) return std::nullopt;
        const bool on_caller = call.answers->first_thread() == std::this_thread::get_id();
        // One comparison covers both kinds: an immediate command must answer on the calling
        // thread, a task on a different one.
        LC_EQ(c, on_caller, *kind == CommandKind::Immediate);
        LC_EQ(c, call.answers->count(), std::size_t(1));
        return answer;
    }

    void expect(Check& c, const std::string& name, json args, const Expect& want) {
        // The row label is made before `args` is moved into the call, and names the command with
        // its arguments in a failure report.
        c.row(name + " " + to_compact_json(args));
        const auto got = call(c, name, std::move(args));
        // The expectation is turned into the type of a real answer so that both sides go through
        // show_result.
        const std::optional<CommandResult> wanted =
            want.ok ? CommandResult::success(want.value) : CommandResult::failure(want.error);
        LC_EQ(c, show_result(got), show_result(wanted));
    }

private:
    StandInShell shell_;
};

// A set, because the order of a listing is not part of what is checked. An entry without a name
// shows up as an empty string instead of throwing.
inline std::set<std::string> names_of(const json& list) {
    std::set<std::string> out;
    for (const auto& e : list) out.insert(e.value("name", std::string()));
    return out;
}

inline void the_document_goes_through_the_bridge(Session& s, Check& c) {
    // The roaming folder is redirected to one with accents and awkward characters, and the paths
    // below are built from it.
    const std::string roam =
        layer_cases::detail::redirected_folder(s, win::FOLDERID_RoamingAppData, "Itin\xC3\xA9rant " + AWKWARD_NAME);
    const std::string dir = wfs::join(roam, commands::APP_IDENTIFIER);
    const std::string data = wfs::join(dir, commands::DATA_FILE);
    // Holds two-byte and four-byte UTF-8 characters; the four-byte one becomes a surrogate pair in
    // UTF-16, so a faulty conversion on the way would show.
    const std::string text = "{\"titre\":\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x99\",\"tiles\":[]}";
    Bridge b;
    // Before a first save there is no document, and that answers null, not a failure.
    b.expect(c, "load_data", json::object(), value(nullptr));
    // The extra key checks that unknown arguments are ignored.
    b.expect(c, "save_data", {{"json", text}, {"ignored", true}}, value(nullptr));
    LC_EQ(c, s.read_file(data), std::optional<std::string>(text));
    // Null in place of an argument object is accepted by a command that takes no arguments.
    b.expect(c, "load_data", nullptr, value(text));
    b.expect(c, "data_path", json::object(), value(dir));
    // Rejected before the body runs: the document stays as it was.
    b.expect(c, "save_data", json::object(), failure(missing("json", "save_data")));
    b.expect(c, "save_data", {{"json", 5}},
             failure(bad("json", "save_data", "invalid type: integer `5`, expected a string")));
    b.expect(c, "save_data", {{"json", {{"titre", "x"}}}},
             failure(bad("json", "save_data", "invalid type: map, expected a string")));
    // Read from disk and not through load_data, so that the check does not depend on the commands
    // under test.
    LC_EQ(c, s.read_file(data), std::optional<std::string>(text));
    LC_EQ(c, b.shell().unexpected_calls(), std::vector<std::string>());
}

inline void files_are_listed_read_and_written_through_the_bridge(Session& s, Check& c) {
    const std::string dir = s.scratch_path("fichiers " + AWKWARD_NAME);
    s.make_directory(wfs::join(dir, "sous-dossier"));
    const std::string file = wfs::join(dir, "mod\xC3\xA8le.json");
    // Mixes two-byte and three-byte characters, so that the byte count differs from the character
    // count when the size is compared below.
    const std::string text = "{\"\xC3\xA9t\xC3\xA9\":\"\xE2\x98\x82\"}";
    Bridge b;
    b.expect(c, "write_text_file", {{"path", file}, {"content", text}}, value(nullptr));
    LC_EQ(c, s.read_file(file), std::optional<std::string>(text));
    b.expect(c, "read_text_file", {{"path", file}}, value(text));
    // The first three bytes encode to +/+/, which tells the standard Base64 alphabet from the URL
    // one, and the last two force padding. The literal is split because a and b are hex digits and
    // would join the escape.
    s.write_file(wfs::join(dir, "img.bin"), std::string("\xFB\xFF\xBF" "ab", 5));
    b.expect(c, "read_image_b64", {{"path", wfs::join(dir, "img.bin")}}, value("+/+/YWI="));

    c.row("list_dir");
    const auto listed = b.call(c, "list_dir", {{"path", dir}});
    LC_TRUE(c, listed && listed->ok);
    if (listed && listed->ok) {
        LC_EQ(c, names_of(listed->value["entries"]), (std::set<std::string>{"sous-dossier", "mod\xC3\xA8le.json", "img.bin"}));
        for (const auto& e : listed->value["entries"]) {
            // Only the file with the accented name is compared in full; the other two entries are
            // covered by the set of names.
            if (e.value("name", std::string()) != "mod\xC3\xA8le.json") continue;
            // The modification time cannot be known beforehand, so it is copied from the entry
            // itself; the other fields are fixed. The size is in bytes: 15 for these 11
            // characters.
            LC_EQ(c, e.dump(), json({{"name", "mod\xC3\xA8le.json"},
                                     {"path", file},
                                     {"is_dir", false},
                                     {"modified", e["modified"]},
                                     {"size", text.size()}})
                                   .dump());
        }
    }

    // Each rejection names the first key of the argument list that fails.
    const std::string absent = wfs::join(dir, "absent.json");
    b.expect(c, "list_dir", {{"path", true}},
             failure(bad("path", "list_dir", "invalid type: boolean `true`, expected a string")));
    b.expect(c, "write_text_file", {{"path", absent}}, failure(missing("content", "write_text_file")));
    // Both arguments are wrong here, `path` absent and `content` a number, and the failure has to
    // be about `path`.
    b.expect(c, "write_text_file", {{"content", 3}}, failure(missing("path", "write_text_file")));
    // A null is reported as a wrong type, not as a missing key.
    b.expect(c, "write_text_file", {{"path", nullptr}, {"content", "x"}},
             failure(bad("path", "write_text_file", "invalid type: null, expected a string")));
    b.expect(c, "read_text_file", {{"path", 1.5}},
             failure(bad("path", "read_text_file", "invalid type: floating point `1.5`, expected a string")));
    b.expect(c, "read_image_b64", {{"path", json::array()}},
             failure(bad("path", "read_image_b64", "invalid type: sequence, expected a string")));
    // The rejected write that named this path must not have created the file.
    LC_EQ(c, s.read_file(absent), std::optional<std::string>());
    c.row("a missing file fails with the system's text");
    const auto r = b.call(c, "read_text_file", {{"path", absent}});
    // Only the marker before the error number is looked for, since the system's own wording can
    // vary with its language.
    LC_TRUE(c, r && !r->ok && r->error.find(" (os error ") != std::string::npos);
    LC_EQ(c, b.shell().unexpected_calls(), std::vector<std::string>());
}

inline void search_dir_runs_as_a_task(Session& s, Check& c) {
    const std::string dir = s.scratch_path("recherche");
    s.make_directory(wfs::join(dir, "Rapports"));
    s.write_file(wfs::join(dir, "rapport annuel.pdf"), "pdf");
    s.write_file(wfs::join(dir, "Rapport.txt"), "txt");
    // Lies one folder down and has a capital extension, so finding it takes a search that descends
    // and ignores case.
    s.write_file(wfs::join(wfs::join(dir, "Rapports"), "\xC3\xA9t\xC3\xA9 rapport.PDF"), "pdf");
    Bridge b;
    struct Row {
        const char* label;
        json args;
        std::set<std::string> names;
    };
    // In the first row RAP also matches Rapport.txt and the folder Rapports, but the pdf filter
    // drops both. In the last row the empty query matches everything and the filter does not apply
    // to folders, so Rapports is found despite pdf.
    const Row rows[] = {
        {"a word and an extension",
         {{"path", dir}, {"query", "RAP"}, {"exts", {"pdf"}}, {"dirsOnly", false}},
         {"rapport annuel.pdf", "\xC3\xA9t\xC3\xA9 rapport.PDF"}},
        {"accented words", {{"path", dir}, {"query", "\xC3\x89T\xC3\x89"}, {"exts", json::array()}, {"dirsOnly", false}},
         {"\xC3\xA9t\xC3\xA9 rapport.PDF"}},
        {"folders only", {{"path", dir}, {"query", ""}, {"exts", {"pdf"}}, {"dirsOnly", true}}, {"Rapports"}},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        const auto r = b.call(c, "search_dir", row.args);
        LC_TRUE(c, r && r->ok);
        // The result is itself the list here, whereas list_dir puts its list under `entries`.
        if (r && r->ok) LC_EQ(c, names_of(r->value), row.names);
    }
    // A task's rejection is answered from its task too.
    b.expect(c, "search_dir", {{"path", dir}, {"query", "rap"}, {"exts", "pdf"}, {"dirsOnly", false}},
             failure(bad("exts", "search_dir", "invalid type: string \"pdf\", expected a sequence")));
    // Argument names are matched exactly: `dirs_only` does not stand in for `dirsOnly`, which is
    // then reported missing.
    b.expect(c, "search_dir", {{"path", dir}, {"query", "rap"}, {"exts", json::array()}, {"dirs_only", false}},
             failure(missing("dirsOnly", "search_dir")));
    // Unlike read_text_file on an absent path, this failure is a fixed text without a system error
    // number.
    b.expect(c, "search_dir", {{"path", wfs::join(dir, "absent")}, {"query", ""}, {"exts", json::array()}, {"dirsOnly", false}},
             failure("Dossier introuvable"));
}

inline void unbuilt_and_unknown_commands(Session&, Check& c) {
    Bridge b;
    struct Row {
        const char* name;
        json args;
        Expect answer;
    };
    const Row rows[] = {
        {"set_tray_layouts", {{"items", json::array()}, {"active", ""}}, failure("icône de notification absente")},
        {"fetch_text", {{"url", "http://example.invalid/"}}, failure("Adresse https:// attendue")},
        // The arguments are decoded before the feature is found missing.
        {"set_hotkey", json::object(), failure(missing("combo", "set_hotkey"))},
        {"sync_screens", {{"screens", json::array()}}, failure(missing("veilScreens", "sync_screens"))},
        {"open_settings", {{"tab", 3}}, failure(bad("tab", "open_settings", "invalid type: integer `3`, expected a string"))},
    };
    for (const auto& row : rows) b.expect(c, row.name, row.args, row.answer);
    // Names are exact: anything else is left to the shell's own answer.
    for (const char* name : {"Load_data", "load_data ", "", "commande"}) {
        c.row(std::string("unknown \"") + name + "\"");
        // The result is ignored because call() itself checks that an unknown name is neither
        // handled nor answered. The names differ from real ones by a capital, a trailing space, or
        // entirely.
        b.call(c, name, json::object());
    }
    // The refused commands must not have touched the shell on their way, not even the one for the
    // tray.
    LC_EQ(c, b.shell().unexpected_calls(), std::vector<std::string>());
}

inline void targets_are_inspected_in_a_task(Session& s, Check& c) {
    const std::string dir = s.scratch_path("cibles");
    s.make_directory(dir);
    Bridge b;
    // Builds the expected answer for a target of the given kind; these targets are all expected
    // without an icon.
    auto kind = [](const char* k) { return value({{"kind", k}, {"icon", nullptr}}); };
    b.expect(c, "inspect", {{"target", "https://example.invalid/page"}}, kind("url"));
    b.expect(c, "inspect", {{"target", dir}}, kind("dir"));
    s.make_directory(wfs::join(dir, AWKWARD_NAME));
    b.expect(c, "inspect", {{"target", wfs::join(dir, AWKWARD_NAME)}}, kind("dir"));
    // A target that does not exist is a successful answer of its own kind, so a page can show it
    // without handling an error.
    b.expect(c, "inspect", {{"target", wfs::join(dir, "absent.exe")}}, kind("missing"));
    b.expect(c, "inspect", json::object(), failure(missing("target", "inspect")));
}

inline void the_foreground_application_is_named(Session& s, Check& c) {
    const auto other = s.other_process_window();
    LC_TRUE(c, other.has_value());
    // Without a second process's window there is nothing to bring forward; the failure is already
    // recorded.
    if (!other) return;
    s.bring_to_front(other->window);
    const auto cut = other->image.find_last_of("\\/");
    // Keeps what follows the last separator of either sort, in lower case: C:\Outils\App.exe gives
    // app.exe. A path without a separator is used whole.
    const std::string name = win::full_lower_case(cut == std::string::npos ? other->image : other->image.substr(cut + 1));
    // Checks the expected name itself, so that an empty or cut image path cannot pass by matching
    // an equally wrong answer.
    LC_TRUE(c, name.ends_with(".exe"));
    Bridge b;
    b.expect(c, "active_app", json::object(), value(name));
    b.expect(c, "active_app", {{"unused", 1}}, value(name));
}

inline void launch_hands_the_tiles_arguments_over(Session& s, Check& c) {
    const std::string dir = s.scratch_path("lancement " + AWKWARD_NAME);
    s.make_directory(dir);
    const std::string probe = wfs::join(dir, "sonde.exe");
    // The probe is a program placed in the awkwardly named folder; what it was started with can be
    // read back afterwards.
    s.place_argument_probe(probe);
    Bridge b;
    b.expect(c, "launch", {{"target", probe}, {"args", "deux mots \xE2\x98\x82"}}, value(nullptr));
    c.row("the probe's arguments");
    // The text with its spaces arrives as one argument, not split into three, and its accents and
    // symbols survive the start of the process.
    LC_EQ(c, s.probe_arguments(probe), std::optional<std::vector<std::string>>({"deux mots \xE2\x98\x82"}));
    // Arguments alone are not enough: `target` is required, and its absence is reported before
    // anything is started.
    b.expect(c, "launch", {{"args", "x"}}, failure(missing("target", "launch")));
    b.expect(c, "launch", {{"target", probe}, {"args", 5}},
             failure(bad("args", "launch", "invalid type: integer `5`, expected a string")));
}

inline void allow_dir_reaches_the_shell(Session& s, Check& c) {
    const std::string dir = s.scratch_path("autoris\xC3\xA9");
    s.make_directory(dir);
    Bridge b;
    b.expect(c, "allow_dir", {{"path", dir}}, value(nullptr));
    // A copy of the list at this point, which the last check compares with the list after the
    // rejected call.
    const auto allowed = b.shell().allowed();
    LC_TRUE(c, !allowed.empty());
    if (!allowed.empty()) LC_EQ(c, allowed.front(), dir);
    // Beside the path as given, only its resolved spelling.
    const auto resolved = wfs::resolved_path(dir);
    // The path as given comes first. A later entry must equal the resolved path, and if resolving
    // failed, a second entry is itself a mismatch.
    for (std::size_t i = 1; i < allowed.size(); ++i) LC_EQ(c, std::optional<std::string>(allowed[i]), resolved);
    LC_TRUE(c, allowed.size() <= 2);
    b.expect(c, "allow_dir", {{"path", nullptr}},
             failure(bad("path", "allow_dir", "invalid type: null, expected a string")));
    // A rejected call must not have widened what is allowed.
    LC_EQ(c, b.shell().allowed().size(), allowed.size());
}

// The whole start with the stand-in shell: the services in their order, the
// colour profile of the web views, then page calls through the handler that
// start-up installed.
inline void start_up_hands_the_bridge_to_the_shell(Session& s, Check& c) {
    // The WebView2 runtime reads this variable for extra browser switches, so it has to be set
    // before a web view is created.
    const char* const ARGS = "WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS";
    // The literal is split because the e after the escape is a hex digit and would be read as part
    // of it.
    const std::string appdata = s.scratch_path("Donn\xC3\xA9" "es " + AWKWARD_NAME);
    const std::string doc_dir = wfs::join(appdata, commands::APP_IDENTIFIER);
    s.make_directory(doc_dir);
    s.set_environment("APPDATA", appdata);
    struct Row {
        const char* label;
        std::optional<std::string> document;
        std::string args_before;
        bool color_match;
        std::string args_after;
    };
    // The leading space separates the switch from what is already there. It is added to an empty
    // variable too, so the first row expects it as well.
    const std::string srgb = " --force-color-profile=srgb";
    // Matching is on unless the document says false, here also when the setting sits inside
    // `settings`. A colour profile already in the variable is kept, even a different one, while
    // matching still counts as on.
    const Row rows[] = {
        {"no document", std::nullopt, "", true, srgb},
        {"colour matching on", "{\"colorMatch\":true}", "--x", true, "--x" + srgb},
        {"colour matching off", "{\"settings\":{\"colorMatch\": false}}", "--x", false, "--x"},
        {"a profile asked for already", std::nullopt, "--force-color-profile=display-p3", true,
         "--force-color-profile=display-p3"},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        // Written with the platform's own separator under the accented folder
        // that APPDATA names.
        const std::string doc = wfs::join(doc_dir, commands::DATA_FILE);
        // A row without a document gets an empty object, so the file exists in each row and the
        // page call below can read it.
        s.write_file(doc, row.document.value_or("{}"));
        s.set_environment(ARGS, row.args_before);
        StandInShell sh;
        std::optional<CommandResult> answer;
        // Runs inside run(), as a page call made while the application is up. An answer that comes
        // after the call returned is not kept, so it would show below as "no answer".
        sh.on_run([&](StandInShell& shell) {
            auto call = shell.call("read_text_file", {{"path", doc}});
            if (call.answered_before_return) answer = call.answers->first();
        });
        RunOptions options;
        // run() gets a reference to the local shell, which therefore has to outlive the run and
        // can be inspected after it.
        options.make_shell = [&]() -> shell::Shell& { return sh; };
        const int code = run(options);
        // The shell is destroyed at the end of this pass, so the global pointer must not keep its
        // address.
        shell::set_app_shell(nullptr);
        LC_EQ(c, code, 0);
        // This flag is global and outlives a row. The third row leaves it false and the fourth
        // expects true, so a start has to set it both ways.
        LC_EQ(c, COLOR_MATCH.load(), row.color_match);
        LC_EQ(c, s.environment(ARGS), std::optional<std::string>(row.args_after));
        // Read a second time through the platform layer, to show that both views of the
        // environment agree. A variable that is not set counts as empty text.
        LC_EQ(c, win::environment_variable(ARGS).value_or(win::EnvironmentValue{}).text, row.args_after);
        LC_EQ(c, show_result(answer), show_result(CommandResult::success(row.document.value_or("{}"))));
        LC_TRUE(c, sh.built().has_value());
        LC_EQ(c, sh.services().size(), std::size_t(7));
        // Guards front() and back(), which must not be called on an empty list. Of the order, only
        // the first and last service are checked.
        if (sh.services().size() == 7) {
            LC_EQ(c, std::string(shell::service_name(sh.services().front())), std::string("opener"));
            LC_EQ(c, std::string(shell::service_name(sh.services().back())), std::string("global-shortcuts"));
        }
        // The setup hook registers the two built-in hotkeys and creates the
        // tray icon; nothing else reaches the shell.
        LC_EQ(c, sh.unexpected_calls(),
              (std::vector<std::string>{"register_hotkey Control+Shift+Space", "register_hotkey Control+Alt+D",
                                        "create_tray main"}));
    }
    c.row("a second start does not add the profile twice");
    s.set_environment(ARGS, "");
    s.write_file(wfs::join(doc_dir, commands::DATA_FILE), "{}");
    // The variable is not reset between the two starts: the second one finds the switch left by
    // the first and must leave it alone, so one copy remains.
    for (int i = 0; i < 2; ++i) {
        StandInShell sh;
        RunOptions options;
        options.make_shell = [&]() -> shell::Shell& { return sh; };
        LC_EQ(c, run(options), 0);
        shell::set_app_shell(nullptr);
    }
    LC_EQ(c, s.environment(ARGS), std::optional<std::string>(srgb));
}

}  // namespace detail

// The list that a runner walks through; a new case has to be added here as well or it will not
// run. It is built on the first call and lives until the program ends, so the reference stays
// valid.
inline const std::vector<Case>& cases() {
    using namespace detail;
    static const std::vector<Case> all = {
        {"the_document_goes_through_the_bridge", the_document_goes_through_the_bridge},
        {"files_are_listed_read_and_written_through_the_bridge", files_are_listed_read_and_written_through_the_bridge},
        {"search_dir_runs_as_a_task", search_dir_runs_as_a_task},
        {"unbuilt_and_unknown_commands", unbuilt_and_unknown_commands},
        {"targets_are_inspected_in_a_task", targets_are_inspected_in_a_task},
        {"the_foreground_application_is_named", the_foreground_application_is_named},
        {"launch_hands_the_tiles_arguments_over", launch_hands_the_tiles_arguments_over},
        {"allow_dir_reaches_the_shell", allow_dir_reaches_the_shell},
        {"start_up_hands_the_bridge_to_the_shell", start_up_hands_the_bridge_to_the_shell},
    };
    return all;
}

}  // namespace bridge_cases
