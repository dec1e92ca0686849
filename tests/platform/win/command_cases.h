// The store, file and search commands against both implementations of the
// platform layer: the Linux backend on Linux (layer_cases_test.cpp) and
// the real Win32 calls under Wine (tests/wine/). Same cases, same Session as
// the layer's table; only the command bodies sit between the case and the
// layer.
#pragma once

#include "platform/win/layer_cases.h"

#include "desktop_cases.h"
#include "files.h"
#include "region_cases.h"
#include "services/search.h"
#include "services/sys_stats.h"
#include "store.h"

#include <algorithm>
#include <functional>
#include <set>

namespace command_cases {

using layer_cases::Case;
using layer_cases::Check;
using layer_cases::Session;
using layer_cases::detail::AWKWARD_NAME;

namespace detail {

namespace wfs = win::fs;

// The store's clock fixed for the case, and given back after it.
struct FixedClock {
    // The clock belongs to the whole process, so two of these must not overlap. The seconds end up
    // in the names of backups and of documents kept aside, which is how the cases can spell those
    // names out.
    explicit FixedClock(std::int64_t seconds) {
        commands::set_store_clock([seconds] { return std::chrono::system_clock::time_point(std::chrono::seconds(seconds)); });
    }
    ~FixedClock() { commands::set_store_clock({}); }
};

// A roaming folder of the case's own, the store's data folder in it.
inline std::string roaming_folder(Session& s, const std::string& name) {
    return layer_cases::detail::redirected_folder(s, win::FOLDERID_RoamingAppData, name);
}

// Files and folders alike, by name only. A set, because the system promises no order. A folder
// that does not exist must come out as an empty set: the first case below reads the backups folder
// before anything has made it.
inline std::set<std::string> names_in(const std::string& dir) {
    std::set<std::string> out;
    wfs::FolderListing listing(dir);
    wfs::FolderEntry e;
    while (listing.next(e)) out.insert(e.name);
    return out;
}

// Puts an answer into one text to compare: the error after "failure: ", a string as it stands,
// anything else as JSON. A command that succeeds with nothing to say therefore reads "null".
inline std::string text_of(const CommandResult& r) {
    if (!r.ok) return "failure: " + r.error;
    return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
}

// For example "nusk-data-2000000000.json". The times used here all have ten digits, so the order
// of the names is the order of the times.
inline std::string backup_name(std::int64_t seconds) { return "nusk-data-" + std::to_string(seconds) + ".json"; }

inline void store_saves_loads_and_keeps_ten_backups(Session& s, Check& c) {
    FixedClock clock(2000000000);
    // The accents and the awkward name take every path of this case through characters outside
    // ASCII.
    const std::string roam = roaming_folder(s, "Itin\xC3\xA9rant " + AWKWARD_NAME);
    const std::string dir = wfs::join(roam, commands::APP_IDENTIFIER);
    const std::string data = wfs::join(dir, commands::DATA_FILE);
    const std::string backups = wfs::join(dir, commands::BACKUP_FOLDER);
    const std::string text = "{\"titre\":\"\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x99\"}\n";
    // Whether this start has made its backup is remembered for the whole process; without this
    // call an earlier case's load could stop the one below from making a copy.
    commands::forget_store_state();   // a start of the program

    c.row("no data file yet");
    auto r = commands::load_data();
    // A missing data file is no failure: the load succeeds with null.
    LC_TRUE(c, r.ok && r.value.is_null());
    // The load has made the data folder, so the save below has somewhere to write.
    LC_TRUE(c, s.is_directory(dir));
    LC_TRUE(c, names_in(backups).empty());

    c.row("a save");
    r = commands::save_data(text);
    LC_EQ(c, text_of(r), std::string("null"));
    LC_EQ(c, s.read_file(data), std::optional<std::string>(text));
    // The exact set shows that the save left no temporary file, and that no backups folder has
    // been made yet.
    LC_EQ(c, names_in(dir), (std::set<std::string>{commands::DATA_FILE}));

    c.row("a load answers the text and backs it up");
    r = commands::load_data();
    LC_EQ(c, text_of(r), text);
    LC_EQ(c, s.read_file(wfs::join(backups, backup_name(2000000000))), std::optional<std::string>(text));

    c.row("the path");
    LC_EQ(c, text_of(commands::data_path()), dir);

    c.row("a second load of the same start takes no copy");
    LC_TRUE(c, commands::save_data("{}").ok);
    LC_TRUE(c, commands::load_data().ok);
    LC_EQ(c, names_in(backups), (std::set<std::string>{backup_name(2000000000)}));

    c.row("eleven of its own after the next start's copy: the first by name goes, a foreign file stays");
    // Ten older copies and the one of 2000000000 make eleven. The clock has not moved, so the next
    // start's copy takes the same name and replaces that one instead of adding a twelfth.
    for (int i = 1; i <= 10; ++i) s.write_file(wfs::join(backups, backup_name(1900000000 + i)), "older");
    // "0" sorts before "nusk", so this file would be the first to go if the clean-up looked at
    // every name in the folder and not just at the store's own.
    s.write_file(wfs::join(backups, "0-notes.txt"), "mine");
    commands::forget_store_state();
    r = commands::load_data();
    LC_TRUE(c, r.ok);
    std::set<std::string> expected{backup_name(2000000000), "0-notes.txt"};
    // Starts at 2: 1900000001 is the first by name and the one removed.
    for (int i = 2; i <= 10; ++i) expected.insert(backup_name(1900000000 + i));
    LC_EQ(c, names_in(backups), expected);
    // The text has changed from the first document to "{}", which proves that the new start did
    // take its copy.
    LC_EQ(c, s.read_file(wfs::join(backups, backup_name(2000000000))), std::optional<std::string>("{}"));
}

inline void store_brings_in_the_legacy_folder(Session& s, Check& c) {
    FixedClock clock(2000000000);
    const std::string roam = roaming_folder(s, "Roaming");
    const std::string legacy = wfs::join(roam, commands::LEGACY_FOLDER);
    const std::string legacy_backups = wfs::join(legacy, commands::BACKUP_FOLDER);
    // Also makes the legacy folder and its backups folder on the way, which the writes below need.
    s.make_directory(wfs::join(legacy_backups, "archive"));
    s.write_file(wfs::join(legacy, commands::DATA_FILE), "{\"legacy\":true}");
    for (int i = 1; i <= 3; ++i)
        s.write_file(wfs::join(legacy_backups, backup_name(1600000000 + i)), "old " + std::to_string(i));
    const std::set<std::string> three{backup_name(1600000001), backup_name(1600000002), backup_name(1600000003)};
    s.write_file(wfs::join(wfs::join(legacy_backups, "archive"), "inner.json"), "x");

    // Asking for the folder is enough to bring the old data in; no load or save comes first.
    const auto d = commands::data_dir();
    LC_TRUE(c, d.ok);
    const std::string dir = wfs::join(roam, commands::APP_IDENTIFIER);
    LC_EQ(c, d.path, dir);
    c.row("the document");
    LC_EQ(c, s.read_file(wfs::join(dir, commands::DATA_FILE)), std::optional<std::string>("{\"legacy\":true}"));
    c.row("the backups, the sub-folder skipped");
    const std::string backups = wfs::join(dir, commands::BACKUP_FOLDER);
    // Only the three files came over: "archive" and the file inside it stay behind.
    LC_EQ(c, names_in(backups), three);
    LC_EQ(c, s.read_file(wfs::join(backups, backup_name(1600000002))), std::optional<std::string>("old 2"));
    c.row("nothing of the migration's own is left");
    // An exact set, so a temporary file or folder left by the copy would fail here.
    LC_EQ(c, names_in(dir), (std::set<std::string>{commands::DATA_FILE, commands::BACKUP_FOLDER}));
    c.row("the legacy folder is only read");
    std::set<std::string> legacy_entries = three;
    legacy_entries.insert("archive");
    // "archive" is still there too: the files were copied, not moved.
    LC_EQ(c, names_in(legacy_backups), legacy_entries);
    LC_EQ(c, s.read_file(wfs::join(legacy, commands::DATA_FILE)), std::optional<std::string>("{\"legacy\":true}"));
    c.row("an existing data file is never replaced");
    LC_TRUE(c, commands::save_data("mine").ok);
    // The legacy folder still holds its document, so this call has something to bring in again and
    // must leave it alone.
    LC_TRUE(c, commands::data_dir().ok);
    LC_EQ(c, s.read_file(wfs::join(dir, commands::DATA_FILE)), std::optional<std::string>("mine"));
}

inline void store_keeps_an_unusable_document_aside(Session& s, Check& c) {
    FixedClock clock(2000000000);
    const std::string dir = wfs::join(roaming_folder(s, "Roaming"), commands::APP_IDENTIFIER);
    const std::string data = wfs::join(dir, commands::DATA_FILE);
    // The length is given because the text holds NUL bytes: a two-byte mark, then "{" and "}" with
    // a zero after each.
    const std::string bytes("\xFF\xFE{\0}\0", 6);   // UTF-16
    s.make_directory(dir);
    s.write_file(data, bytes);
    const auto r = commands::load_data();
    LC_EQ(c, text_of(r), std::string("failure: stream did not contain valid UTF-8"));
    // The unreadable bytes are not stored as a backup, where they would take one of the ten places
    // from a usable copy.
    LC_TRUE(c, names_in(wfs::join(dir, commands::BACKUP_FOLDER)).empty());
    // The data file's own path, the suffix and the seconds of the fixed clock.
    const std::string kept = data + ".illisible-2000000000";
    LC_EQ(c, s.read_file(kept), std::optional<std::string>(bytes));
    c.row("the page's fallback saves over it: the original survives");
    LC_TRUE(c, commands::save_data("{}").ok);
    LC_EQ(c, s.read_file(kept), std::optional<std::string>(bytes));
    LC_EQ(c, s.read_file(data), std::optional<std::string>("{}"));
}

// Each kind of data file the page cannot use: copied aside before the load
// answers, so the page's next save cannot lose it.
inline void store_keeps_every_kind_of_unusable_document_aside(Session& s, Check& c) {
    FixedClock clock(2000000000);
    int round = 0;
    // A data folder of its own for each row, with the data file's bytes.
    auto fresh = [&](std::string& data) {
        // Each row needs a folder of its own: the clock stands still, so the kept file has the
        // same name every time, and a copy left by one row could pass for the next one's.
        const std::string dir = wfs::join(roaming_folder(s, "Inutilisable " + std::to_string(++round)),
                                          commands::APP_IDENTIFIER);
        s.make_directory(dir);
        // Filled in before the return, because the kept path is built from it.
        data = wfs::join(dir, commands::DATA_FILE);
        return data + ".illisible-2000000000";
    };
    struct Row {
        const char* label;
        std::string bytes;
        bool answered;   // valid UTF-8: the text is still answered as it stands
    };
    // Only the first row is invalid UTF-8 and fails to load. The others are answered unchanged
    // although the page cannot use them, and must be copied aside all the same. The nested row has
    // 100000 open brackets, enough to exhaust the stack of a parser that calls itself for each one
    // without a bound.
    const Row rows[] = {
        {"Latin-1", "{\"nom\":\"\xE9t\xE9\"}", false},
        {"truncated JSON", "{\"tiles\":[{\"id\":", true},
        {"not an object", "[1,2]", true},
        {"nested deeper than the bound", std::string(100000, '[') + std::string(100000, ']'), true},
        {"not JSON at all", "bonjour", true},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        std::string data;
        const std::string kept = fresh(data);
        s.write_file(data, row.bytes);
        // The store's state is not reset between rows, so the copy aside must not depend on this
        // being the first load of a start.
        const auto r = commands::load_data();
        LC_EQ(c, r.ok, row.answered);
        if (row.answered) LC_TRUE(c, text_of(r) == row.bytes);
        LC_TRUE(c, s.read_file(kept) == std::optional<std::string>(row.bytes));
        LC_TRUE(c, commands::save_data("{}").ok);
        // Checked again after the save, which has by now replaced the data file itself.
        LC_TRUE(c, s.read_file(kept) == std::optional<std::string>(row.bytes));
    }
    c.row("a usable document is not copied");
    std::string data;
    std::string kept = fresh(data);
    s.write_file(data, "{\"tiles\":[]}");
    LC_TRUE(c, commands::load_data().ok);
    // An empty optional: there is no file at that path.
    LC_EQ(c, s.read_file(kept), std::optional<std::string>());
    c.row("a folder in its place moves aside whole, and saves work again");
    kept = fresh(data);
    s.make_directory(data);
    s.write_file(wfs::join(data, "inside"), "x");
    LC_TRUE(c, !commands::load_data().ok);
    // The load fails, yet it has renamed the folder with its content, so the file inside is found
    // under the kept path.
    LC_EQ(c, s.read_file(wfs::join(kept, "inside")), std::optional<std::string>("x"));
    // Works only because the load has freed the name. In the failed-rename case below, where no
    // load comes first, the same save is refused.
    LC_TRUE(c, commands::save_data("{}").ok);
    LC_EQ(c, s.read_file(data), std::optional<std::string>("{}"));
}

// A NUL would cut the path where the system reads it and name another file.
inline void path_commands_refuse_a_nul(Session& s, Check& c) {
    // Not "nul": a reserved device name on Windows.
    const std::string dir = s.scratch_path("octet z\xC3\xA9ro");
    s.make_directory(dir);
    const std::string notes = wfs::join(dir, "notes.txt");
    s.write_file(notes, "secret");
    // A call that stops at the NUL would open notes.txt, while a check of the ending would see
    // ".json". The length, 6, keeps the NUL in the string.
    const std::string cut = notes + std::string("\0.json", 6);
    // Cut at the NUL, this names the folder itself, which exists and could be listed.
    const std::string folder_cut = dir + std::string("\0", 1) + wfs::PATH_SEPARATOR + "x";
    const std::string refused = "failure: chemin invalide";
    struct Row {
        const char* label;
        std::function<CommandResult()> call;
    };
    // Each call is kept as a function and runs only in the loop, after its row has been named. The
    // write is the one that could do damage, which is why the file is read again at the end.
    const Row rows[] = {
        {"read_text_file", [&] { return commands::read_text_file(cut); }},
        {"write_text_file", [&] { return commands::write_text_file(cut, "remplac\xC3\xA9"); }},
        {"read_image_b64", [&] { return commands::read_image_b64(cut); }},
        {"list_dir", [&] { return commands::list_dir(folder_cut); }},
        {"search_dir", [&] { return commands::search_dir(folder_cut, "", {}, false); }},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        // The same text for all five, not the system's, so the path was refused before any system
        // call could fail on it.
        LC_EQ(c, text_of(row.call()), refused);
    }
    c.row("the file before the NUL is untouched");
    LC_EQ(c, s.read_file(notes), std::optional<std::string>("secret"));
    LC_EQ(c, names_in(dir), (std::set<std::string>{"notes.txt"}));
}

inline void store_a_failed_rename_keeps_the_document_and_no_temporary_file(Session& s, Check& c) {
    const std::string dir = wfs::join(roaming_folder(s, "Roaming"), commands::APP_IDENTIFIER);
    const std::string data = wfs::join(dir, commands::DATA_FILE);
    // A name that a file cannot be renamed over.
    s.make_directory(data);
    s.write_file(wfs::join(data, "inside"), "x");
    // No load beforehand, since that would move the folder aside. The new text can be written to a
    // temporary file, but the rename over the folder fails.
    const auto r = commands::save_data("new text");
    // This piece of text marks an error that comes from the system, as opposed to one of the
    // commands' own messages.
    LC_TRUE(c, !r.ok && r.error.find(" (os error ") != std::string::npos);
    // The temporary file has the data file's name with ".tmp" added, and is removed when the
    // rename fails.
    LC_EQ(c, s.read_file(data + ".tmp"), std::optional<std::string>());
    LC_EQ(c, names_in(dir), (std::set<std::string>{commands::DATA_FILE}));
    LC_EQ(c, s.read_file(wfs::join(data, "inside")), std::optional<std::string>("x"));
}

// Gives the first match, or null. The pointer leads into the list, so the list must outlive it and
// stay unchanged.
inline const json* record_named(const json& list, const std::string& name) {
    for (const auto& e : list)
        if (e.is_object() && e.value("name", std::string()) == name) return &e;
    return nullptr;
}

// A set hides repeated names; where that matters the caller compares the number of entries as
// well.
inline std::set<std::string> record_names(const json& list) {
    std::set<std::string> out;
    for (const auto& e : list) out.insert(e.value("name", std::string()));
    return out;
}

// A folder of every kind of entry the listings meet.
struct Tree {
    std::string dir;
    // Tells whether the session could set the attribute. Not every system has it, so the cases
    // adapt what they expect.
    bool hidden_attribute = false;
    // Tells whether the link could be made; it is left out of the expected names if not.
    bool link = false;
};

inline Tree listed_folder(Session& s) {
    Tree t;
    t.dir = s.scratch_path("list\xC3\xA9");
    s.make_directory(wfs::join(t.dir, "sous-dossier"));
    s.write_file(wfs::join(t.dir, "file.txt"), "12345");
    // The odd 999 ms show how the answer rounds: 1700000000 seconds, cut down and not rounded up.
    s.set_last_write_ms(wfs::join(t.dir, "file.txt"), 1700000000999);
    s.write_file(wfs::join(t.dir, "ancien"), "");
    // A hundred seconds before 1970. The listing is expected to answer 0, not a negative time.
    s.set_last_write_ms(wfs::join(t.dir, "ancien"), -100000);
    s.write_file(wfs::join(t.dir, ".point"), "x");
    s.write_file(wfs::join(t.dir, AWKWARD_NAME), "abc");
    s.write_file(wfs::join(t.dir, "cach\xC3\xA9.txt"), "x");
    // Without the attribute this is an ordinary file that the listing shows, and the case below
    // then expects it.
    t.hidden_attribute = s.set_hidden_system(wfs::join(t.dir, "cach\xC3\xA9.txt"), true, false);
    t.link = s.make_folder_link(wfs::join(t.dir, "lien"), wfs::join(t.dir, "sous-dossier"));
    return t;
}

inline void list_dir_answers_the_visible_entries(Session& s, Check& c) {
    const Tree t = listed_folder(s);
    // ".point" is absent on purpose: a name that begins with a dot is hidden on both systems.
    std::set<std::string> visible{"sous-dossier", "file.txt", "ancien", AWKWARD_NAME};
    if (!t.hidden_attribute) visible.insert("cach\xC3\xA9.txt");
    if (t.link) visible.insert("lien");
    const std::string sep(1, wfs::PATH_SEPARATOR);
    // The folder is given with and without a final separator, and the paths answered must be the
    // same, with no doubled separator.
    for (const std::string& given : {t.dir, t.dir + sep}) {
        c.row(given);
        const auto r = commands::list_dir(given);
        LC_TRUE(c, r.ok);
        // A failed answer has no entries to read; the check above has already recorded the
        // failure.
        if (!r.ok) continue;
        const json& entries = r.value["entries"];
        LC_EQ(c, record_names(entries), visible);
        for (const auto& e : entries) {
            std::vector<std::string> keys;
            for (const auto& [k, v] : e.items()) keys.push_back(k);
            // The order counts too: sorted by name, "is_dir" would come first.
            LC_EQ(c, keys, (std::vector<std::string>{"name", "path", "is_dir", "modified", "size"}));
        }
        if (const json* f = record_named(entries, "file.txt")) {
            LC_EQ(c, (*f)["path"].get<std::string>(), t.dir + sep + "file.txt");
            LC_EQ(c, (*f)["is_dir"].get<bool>(), false);
            LC_EQ(c, (*f)["modified"].get<std::int64_t>(), std::int64_t(1700000000));
            LC_EQ(c, (*f)["size"].get<std::uint64_t>(), std::uint64_t(5));
        }
        if (const json* d = record_named(entries, "sous-dossier")) {
            LC_EQ(c, (*d)["is_dir"].get<bool>(), true);
            LC_EQ(c, (*d)["size"].get<std::uint64_t>(), std::uint64_t(0));
        }
        if (const json* o = record_named(entries, "ancien")) LC_EQ(c, (*o)["modified"].get<std::int64_t>(), std::int64_t(0));
        // A link to a folder is reported as a file, so a page does not take it for a folder.
        if (const json* l = record_named(entries, "lien")) LC_EQ(c, (*l)["is_dir"].get<bool>(), false);
        if (const json* a = record_named(entries, AWKWARD_NAME))
            LC_EQ(c, (*a)["path"].get<std::string>(), t.dir + sep + AWKWARD_NAME);
    }
    c.row("a missing folder and a file fail with the system's text");
    for (const std::string& bad : {wfs::join(t.dir, "absent"), wfs::join(t.dir, "file.txt")}) {
        const auto r = commands::list_dir(bad);
        LC_TRUE(c, !r.ok && r.error.find(" (os error ") != std::string::npos);
    }
}

inline void list_dir_looks_at_a_thousand_entries(Session& s, Check& c) {
    const std::string dir = s.scratch_path("mille");
    s.make_directory(dir);
    // A hundred more than the listing answers.
    for (int i = 0; i < 1100; ++i) s.write_file(wfs::join(dir, "f" + std::to_string(i)), "");
    const auto r = commands::list_dir(dir);
    LC_TRUE(c, r.ok);
    if (!r.ok) return;
    LC_EQ(c, r.value["entries"].size(), std::size_t(1000));
    // The folder's own count, past the thousand answered.
    LC_EQ(c, r.value["files"].get<std::size_t>(), std::size_t(1100));
}

inline void reading_and_writing_files(Session& s, Check& c) {
    const std::string dir = s.scratch_path("fichiers");
    s.make_directory(dir);
    const auto at = [&](const std::string& n) { return wfs::join(dir, n); };
    const std::string text = "{\"\xC3\xA9t\xC3\xA9\":\"\xE2\x98\x82\"}";

    c.row("write_text_file then read_text_file");
    // The longer text goes first: if the second write did not empty the file, the end of this one
    // would still follow the new text.
    LC_EQ(c, text_of(commands::write_text_file(at("mod\xC3\xA8les.json"), "une version plus longue")), std::string("null"));
    LC_EQ(c, text_of(commands::write_text_file(at("mod\xC3\xA8les.json"), text)), std::string("null"));
    LC_EQ(c, s.read_file(at("mod\xC3\xA8les.json")), std::optional<std::string>(text));
    LC_EQ(c, text_of(commands::read_text_file(at("mod\xC3\xA8les.json"))), text);
    c.row("write_text_file makes no folder");
    // The parent folder is missing, so the write must fail rather than create it.
    const auto w = commands::write_text_file(wfs::join(at("absent"), "x.json"), "x");
    LC_TRUE(c, !w.ok && w.error.find(" (os error ") != std::string::npos);
    LC_TRUE(c, !s.is_directory(at("absent")));

    struct Row {
        const char* label;
        CommandResult (*command)(const std::string&);
        std::string file;
        std::string answer;
    };
    s.write_file(at("utf16.json"), std::string("\xFF\xFE{\0}\0", 6));
    // The string is split because "\xBFab" would be read as one long escape.
    s.write_file(at("img"), std::string("\xFB\xFF\xBF" "ab", 5));
    // The three high bytes give "+/+/", which shows the standard Base64 alphabet and not the one
    // for links. The two letters left over give "YWI=", with one sign of padding.
    const Row rows[] = {
        {"UTF-16 text", commands::read_text_file, "utf16.json", "failure: stream did not contain valid UTF-8"},
        {"Base64 of any bytes", commands::read_image_b64, "img", "+/+/YWI="},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        LC_EQ(c, text_of(row.command(at(row.file))), row.answer);
    }
    c.row("a folder and a missing file fail with the system's text");
    for (const auto command : {commands::read_text_file, commands::read_image_b64}) {
        for (const std::string& p : {dir, at("absent")}) {
            const auto r = command(p);
            LC_TRUE(c, !r.ok && r.error.find(" (os error ") != std::string::npos);
        }
    }
    struct Limit {
        const char* label;
        CommandResult (*command)(const std::string&);
        std::uint64_t size;
        // Empty when the size is accepted.
        std::optional<std::string> refusal;
        std::size_t answer_size;
    };
    // Both limits include their own value. Base64 turns each 3 bytes into 4 characters: 41943040
    // bytes are 13981013 groups and one byte over, which takes a last padded group, so 55924056
    // characters.
    const Limit limits[] = {
        {"text of 64 MiB", commands::read_text_file, 67108864, std::nullopt, 67108864},
        {"text one byte over", commands::read_text_file, 67108865, "fichier trop volumineux", 0},
        {"image of 40 MiB", commands::read_image_b64, 41943040, std::nullopt, 41943040 / 3 * 4 + 4},
        {"image one byte over", commands::read_image_b64, 41943041, "Image trop volumineuse (40 Mo max)", 0},
    };
    for (const auto& l : limits) {
        c.row(l.label);
        // One file serves all four rows and is given its new size each time.
        s.make_sized_file(at("gros"), l.size);
        const auto r = l.command(at("gros"));
        if (l.refusal) {
            LC_EQ(c, text_of(r), "failure: " + *l.refusal);
        } else {
            LC_TRUE(c, r.ok && r.value.is_string());
            // A reference, which avoids copying tens of megabytes just to measure them.
            if (r.ok && r.value.is_string()) LC_EQ(c, r.value.get_ref<const std::string&>().size(), l.answer_size);
        }
    }
}

inline void windows_wallpaper_reads_the_tool_in_its_code_page(Session& s, Check& c) {
    const std::string appdata = s.scratch_path("AppData");
    // The command looks for the system's copy under this folder, so the case decides whether there
    // is one.
    s.set_environment("APPDATA", appdata);
    const std::string themes = wfs::join(wfs::join(wfs::join(appdata, "Microsoft"), "Windows"), "Themes");
    const std::string transcoded = wfs::join(themes, "TranscodedWallpaper");
    const std::string images = s.scratch_path("Images");
    s.make_directory(images);
    // "Été à ça.jpg", and "☂" which the console's code page cannot hold.
    const std::string accented = wfs::join(images, "\xC3\x89t\xC3\xA9 \xC3\xA0 \xC3\xA7" "a.jpg");
    const std::string outside = wfs::join(images, "parapluie \xE2\x98\x82.jpg");
    s.write_file(accented, "jpg");
    s.write_file(outside, "jpg");
    struct Row {
        const char* label;
        std::optional<std::string> value;
        bool transcoded_exists;
        std::string answer;
    };
    // The path in the registry wins while its file can be found, even when the system's copy
    // exists, as in the first row. The copy serves only when the path is of no use, and without it
    // the command fails. Blanks around the path are dropped.
    const Row rows[] = {
        {"an accented path", accented, true, accented},
        {"blanks around it", "  " + accented + "   ", false, accented},
        {"a character outside the code page: the system's copy", outside, true, transcoded},
        {"a file that is gone: the system's copy", wfs::join(images, "parti.jpg"), true, transcoded},
        {"no copy either", wfs::join(images, "parti.jpg"), false, "failure: Fond d'\xC3\xA9" "cran Windows introuvable"},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        s.set_registry_text(layer_cases::detail::DESKTOP_KEY, "WallPaper", *row.value);
        // The copy stays on disk from one row to the next, so each row puts it in place or takes
        // it away before asking.
        if (row.transcoded_exists) {
            s.make_directory(themes);
            s.write_file(transcoded, "bmp");
        } else if (s.read_file(transcoded)) {
            wfs::remove_file(transcoded);
        }
        LC_EQ(c, text_of(commands::windows_wallpaper()), row.answer);
    }
}

inline void the_wallpaper_stamp(Session& s, Check& c) {
    const std::string appdata = s.scratch_path("AppData");
    s.set_environment("APPDATA", appdata);
    const std::string themes = wfs::join(wfs::join(wfs::join(appdata, "Microsoft"), "Windows"), "Themes");
    s.make_directory(themes);
    s.write_file(wfs::join(themes, "TranscodedWallpaper"), "bmp");
    // The two times differ in every part that matters, so the check fails if the stamp swaps or
    // mixes them.
    s.set_last_write_ms(wfs::join(themes, "TranscodedWallpaper"), 1600000000005);
    const std::string image = s.scratch_path("fond " + AWKWARD_NAME + ".jpg");
    s.write_file(image, "jpg");
    s.set_last_write_ms(image, 1700000000123);
    // Set before the first query: the system reads it once per process.
    s.set_registry_text(layer_cases::detail::DESKTOP_KEY, "WallPaper", image);
    // The image's path, its time, then the time of the system's copy. The milliseconds are kept,
    // unlike in the listings, so two changes within one second give different stamps.
    LC_EQ(c, text_of(commands::desktop_wallpaper_stamp()), image + "|1700000000123|1600000000005");
}

// The search tree: matching names at several depths, hidden and dot-named
// entries, a link to a folder, a chain of folders deeper than the walk goes.
inline Tree search_tree(Session& s) {
    Tree t;
    t.dir = s.scratch_path("recherche");
    const auto at = [&](const std::string& rel) { return wfs::join(t.dir, rel); };
    s.make_directory(at("Documents"));
    s.write_file(at("rapport_final_2024.pdf"), "1234");
    s.set_last_write_ms(at("rapport_final_2024.pdf"), 1700000000999);
    s.write_file(at("rapport.pdf"), "");
    s.write_file(at("NOTES.PDF"), "");
    s.write_file(at("\xC3\xA9t\xC3\xA9.txt"), "");   // "été.txt"
    s.write_file(wfs::join(at("Documents"), "Rapport annuel 2024.docx"), "");
    s.make_directory(at(".cache"));
    // The name matches several of the queries below, so it would show up if the walk entered a
    // hidden folder.
    s.write_file(wfs::join(at(".cache"), "rapport_2024_cache.pdf"), "");
    s.write_file(at("rapport_2024_cach\xC3\xA9.txt"), "");
    t.hidden_attribute = s.set_hidden_system(at("rapport_2024_cach\xC3\xA9.txt"), true, false);
    // If it cannot be hidden, the file would be a real match for "rapport 2024" and spoil the
    // expected sets, so it is removed.
    if (!t.hidden_attribute) wfs::remove_file(at("rapport_2024_cach\xC3\xA9.txt"));
    t.link = s.make_folder_link(at("lien"), at("Documents"));
    // The chain goes d1, d1/d2 and so on, each level inside the last. An entry directly in the
    // searched folder is at depth 1, so d7 and profond.txt, inside d6, are at depth 7, the last
    // one reported. trop-profond.txt, inside d7, is at depth 8.
    std::string deep = t.dir;
    for (int depth = 1; depth <= 7; ++depth) {
        deep = wfs::join(deep, "d" + std::to_string(depth));
        s.make_directory(deep);
        if (depth == 6) s.write_file(wfs::join(deep, "profond.txt"), "");
        if (depth == 7) s.write_file(wfs::join(deep, "trop-profond.txt"), "");
    }
    return t;
}

inline void search_dir_finds_names_by_words_and_types(Session& s, Check& c) {
    const Tree t = search_tree(s);
    // The link is left out, as it counts as a file, and so is ".cache", which is hidden.
    const std::set<std::string> folders{"Documents", "d1", "d2", "d3", "d4", "d5", "d6", "d7"};
    std::set<std::string> everything = folders;
    for (const char* n : {"rapport_final_2024.pdf", "rapport.pdf", "NOTES.PDF", "\xC3\xA9t\xC3\xA9.txt",
                          "Rapport annuel 2024.docx", "profond.txt"})
        everything.insert(n);
    if (t.link) everything.insert("lien");
    struct Row {
        const char* label;
        std::string query;
        std::vector<std::string> exts;
        bool dirs_only;
        std::set<std::string> names;
    };
    // A name must contain every word, wherever it stands: rapport.pdf lacks "2024". The second
    // query uses an ideographic space and a no-break space, so splitting at ASCII blanks alone
    // would find nothing. "profond" would also match trop-profond.txt if the walk reached it.
    const Row rows[] = {
        {"every word, case ignored", "Rapport 2024", {}, false, {"rapport_final_2024.pdf", "Rapport annuel 2024.docx"}},
        {"words split at any Unicode blank", "\xE3\x80\x80rapport\xC2\xA0" "2024 ", {}, false,
         {"rapport_final_2024.pdf", "Rapport annuel 2024.docx"}},
        {"accented capitals", "\xC3\x89T\xC3\x89", {}, false, {"\xC3\xA9t\xC3\xA9.txt"}},
        {"an extension matches any case of the name, no folders", "", {"pdf"}, false,
         {"rapport_final_2024.pdf", "rapport.pdf", "NOTES.PDF"}},
        {"folders only, whatever the extensions", "", {"pdf"}, true, folders},
        {"the folder at depth 7 is reported, its content is not", "profond", {}, false, {"profond.txt"}},
        {"an empty query answers the whole tree", "", {}, false, everything},
    };
    for (const auto& row : rows) {
        c.row(row.label);
        const auto r = commands::search_dir(t.dir, row.query, row.exts, row.dirs_only);
        LC_TRUE(c, r.ok);
        if (!r.ok) continue;
        LC_EQ(c, r.value.size(), row.names.size());   // each entry once
        LC_EQ(c, record_names(r.value), row.names);
    }
    c.row("the records");
    const auto r = commands::search_dir(t.dir, "", {}, false);
    if (const json* f = record_named(r.value, "rapport_final_2024.pdf")) {
        LC_EQ(c, (*f)["path"].get<std::string>(), wfs::join(t.dir, "rapport_final_2024.pdf"));
        LC_EQ(c, (*f)["is_dir"].get<bool>(), false);
        // The file's time was set to 1700000000999 ms; here too the milliseconds are cut off.
        LC_EQ(c, (*f)["modified"].get<std::int64_t>(), std::int64_t(1700000000));
        LC_EQ(c, (*f)["size"].get<std::uint64_t>(), std::uint64_t(4));
    }
    if (const json* d = record_named(r.value, "Documents")) {
        LC_EQ(c, (*d)["is_dir"].get<bool>(), true);
        LC_EQ(c, (*d)["size"].get<std::uint64_t>(), std::uint64_t(0));
    }
    c.row("a link to a folder is a file, never entered");
    if (!t.link) {
        // Recorded as skipped, so that the run shows the link was not tested.
        c.skip("this session cannot make a link to a folder");
    } else if (const json* l = record_named(r.value, "lien")) {
        LC_EQ(c, (*l)["is_dir"].get<bool>(), false);
        // The joined prefix ends with a separator. Without it the link's own record would match,
        // since its path begins with the same text.
        for (const auto& e : r.value)
            LC_TRUE(c, e["path"].get<std::string>().find(wfs::join(wfs::join(t.dir, "lien"), "")) != 0);
    }
    c.row("a missing path and a file path");
    // Unlike list_dir, the search gives one text of its own for both, and a file does not count as
    // a folder to search.
    for (const std::string& bad : {wfs::join(t.dir, "absent"), wfs::join(t.dir, "rapport.pdf")})
        LC_EQ(c, text_of(commands::search_dir(bad, "", {}, false)), std::string("failure: Dossier introuvable"));
}

inline void sys_stats_answers_the_drives_of_a_size(Session& s, Check& c) {
    const auto d = s.drives();
    // The command keeps state between calls. It is cleared first so that the figures do not depend
    // on an earlier case, and again right after the call, before any early return, so that none of
    // it reaches a later one.
    commands::sys_stats_reset_for_tests();
    const auto r = commands::sys_stats_blocking();
    commands::sys_stats_reset_for_tests();
    LC_TRUE(c, r.ok);
    if (!r.ok) return;
    const double cpu = r.value["cpu"].get<double>();
    LC_TRUE(c, cpu >= 0 && cpu <= 100);
    LC_TRUE(c, r.value["mem_total"].get<std::uint64_t>() > 0);
    std::vector<std::string> mounts;
    // Stays null when the drive is not listed. The checks below test is_object() first, so a
    // missing drive is reported as "<absent>" instead of throwing.
    json removable;
    for (const auto& disk : r.value["disks"]) {
        mounts.push_back(disk["mount"].get<std::string>());
        if (disk["mount"] == d.removable) removable = disk;
    }
    LC_TRUE(c, std::find(mounts.begin(), mounts.end(), d.system) != mounts.end());
    // A drive without a size, such as one with no medium in it, must not be listed.
    LC_TRUE(c, std::find(mounts.begin(), mounts.end(), d.missing) == mounts.end());
    LC_EQ(c, removable.is_object() ? removable["name"].get<std::string>() : std::string("<absent>"), d.removable_label);
    LC_TRUE(c, removable.is_object() && removable["removable"] == true);
    // The rates depend on the machine, so only their sign can be checked.
    LC_TRUE(c, r.value["net_down"].get<double>() >= 0 && r.value["net_up"].get<double>() >= 0);
}

}  // namespace detail

// The one table for both runs. A case written above runs only once it has an entry here, under the
// name given as text. The list is built at the first call and lives to the end of the program, so
// the reference stays valid.
inline const std::vector<Case>& cases() {
    using namespace detail;
    static const std::vector<Case> all = {
        {"store_saves_loads_and_keeps_ten_backups", store_saves_loads_and_keeps_ten_backups},
        {"store_brings_in_the_legacy_folder", store_brings_in_the_legacy_folder},
        {"store_keeps_an_unusable_document_aside", store_keeps_an_unusable_document_aside},
        {"store_a_failed_rename_keeps_the_document_and_no_temporary_file",
         store_a_failed_rename_keeps_the_document_and_no_temporary_file},
        {"store_keeps_every_kind_of_unusable_document_aside", store_keeps_every_kind_of_unusable_document_aside},
        {"path_commands_refuse_a_nul", path_commands_refuse_a_nul},
        {"list_dir_answers_the_visible_entries", list_dir_answers_the_visible_entries},
        {"list_dir_looks_at_a_thousand_entries", list_dir_looks_at_a_thousand_entries},
        {"reading_and_writing_files", reading_and_writing_files},
        {"windows_wallpaper_reads_the_tool_in_its_code_page", windows_wallpaper_reads_the_tool_in_its_code_page},
        {"the_wallpaper_stamp", the_wallpaper_stamp},
        {"search_dir_finds_names_by_words_and_types", search_dir_finds_names_by_words_and_types},
        {"sys_stats_answers_the_drives_of_a_size", sys_stats_answers_the_drives_of_a_size},
        {"a_window_region_takes_the_points_of_its_rectangles", a_window_region_takes_the_points_of_its_rectangles},
        {"desktop_list_view_in_each_layout", desktop_list_view_in_each_layout},
        {"desktop_windows_in_the_top_level_list", desktop_windows_in_the_top_level_list},
        {"desktop_labels_and_places_through_the_remote_block", desktop_labels_and_places_through_the_remote_block},
        {"desktop_icons_move_spacing_and_styles", desktop_icons_move_spacing_and_styles},
        {"desktop_remote_block_needs_the_memory_rights", desktop_remote_block_needs_the_memory_rights},
        {"desktop_remote_blocks_are_released_and_independent", desktop_remote_blocks_are_released_and_independent},
        {"desktop_icons_toggle_hides_and_shows", desktop_icons_toggle_hides_and_shows},
    };
    return all;
}

}  // namespace command_cases
