// Shared layer cases: files and folders.
#pragma once

#include "session.h"

namespace layer_cases::detail {

// Drives the layer's file functions and compares their effects with what the session's own file
// access writes and reads. Cases seed a scratch folder, call the layer, then check both the result
// and what is on disk, including that a refused operation changed nothing. Small helpers gather
// results for them: this first one gives the error text of a file_info result, or an empty string
// when it holds a FileInfo. A case that needs links or attributes the session cannot make is
// skipped from that point on.
inline std::string error_of(const std::variant<win::fs::FileInfo, std::string>& v) {
    const auto* e = std::get_if<std::string>(&v);
    return e ? *e : std::string();
}

inline void file_info_follows_the_path(Session& s, Check& c) {
    const std::string dir = s.scratch_path("infos " + AWKWARD_NAME);
    s.make_directory(dir);
    // The literal is split because a hex escape takes every hex digit that follows it: without the
    // break, the "e" of "es" would be read as part of \xA9.
    const std::string file = win::fs::join(dir, "donn\xC3\xA9" "es.txt");
    const std::string old = win::fs::join(dir, "ancien");
    s.write_file(file, "12345");
    // Set after the write, which would otherwise stamp the current time. The 123 ms at the end
    // would be lost if times were cut to whole seconds.
    s.set_last_write_ms(file, 1700000000123);
    s.write_file(old, "");
    // Five seconds before 1970. Windows counts file times from 1601, so this moment is positive
    // there and must become negative when moved to the 1970 origin.
    s.set_last_write_ms(old, -5000);
    struct Row {
        const char* label;
        std::string path;
        bool folder;
        std::uint64_t size;
        // Left out for the folder: creating files in it changes its time, so there is no fixed
        // value to expect.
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
    // Windows tells a missing parent folder (error 3) from a missing file (error 2), so this step
    // asks for some error and not for a given code.
    c.row("in a missing folder");
    LC_TRUE(c, !error_of(win::fs::file_info(win::fs::join(win::fs::join(dir, "absent"), "x"))).empty());
}

// Drains a listing into a vector. The error is taken right after construction, before the first
// entry is asked for, and is assigned on success too, so a variable reused between calls holds no
// earlier failure.
inline std::vector<win::fs::FolderEntry> list_all(const std::string& path, std::optional<std::string>* error = nullptr) {
    win::fs::FolderListing listing(path);
    if (error) *error = listing.error();
    std::vector<win::fs::FolderEntry> out;
    win::fs::FolderEntry e;
    while (listing.next(e)) out.push_back(e);
    return out;
}

// Compares names exactly, case included. The result points into the vector, so the vector must
// outlive it unchanged; null means no such entry.
inline const win::fs::FolderEntry* entry_named(const std::vector<win::fs::FolderEntry>& all, const std::string& name) {
    for (const auto& e : all)
        if (e.name == name) return &e;
    return nullptr;
}

inline void a_folder_listing_gives_each_entry_with_its_data(Session& s, Check& c) {
    const std::string dir = s.scratch_path("liste");
    // The listed folder gets no call of its own: it comes into being here as the parent, before
    // the files are written into it.
    s.make_directory(win::fs::join(dir, "sous-dossier"));
    s.write_file(win::fs::join(dir, "a.txt"), "abc");
    s.set_last_write_ms(win::fs::join(dir, "a.txt"), 1600000000999);
    s.write_file(win::fs::join(dir, AWKWARD_NAME + ".txt"), "");
    s.write_file(win::fs::join(dir, ".cache"), "1234567");
    std::optional<std::string> error;
    const auto all = list_all(dir, &error);
    LC_EQ(c, error, std::optional<std::string>());
    // Just the four seeded entries: the "." and ".." that a Windows folder search reports must not
    // come through.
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
        // A folder's size is not compared, as its value depends on the file system.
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
        // An empty list alone would look like an empty folder, so the error is checked as well: a
        // missing folder or a plain file must fail, not list nothing.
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
    // The four combinations of the two attributes, so that one bit reported in place of the other,
    // or both together, shows up.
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
    // Listed once, after the attributes of all the files are in place; the entries are then
    // matched by name because the order of a listing is not relied on.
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
        // The link must not count as a real folder although it leads to one: a walk that went down
        // into it could leave the tree or circle back.
        LC_TRUE(c, !win::fs::is_real_folder(e->info));
    }
    c.row("its metadata: what it leads to");
    const auto info = win::fs::file_info(link);
    const auto* i = std::get_if<win::fs::FileInfo>(&info);
    LC_TRUE(c, i != nullptr);
    if (i) {
        LC_TRUE(c, (i->attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0);
        // A cleared reparse bit shows that the link was followed: these are the target's
        // attributes, whereas the listing above gave the link's own.
        LC_TRUE(c, (i->attributes & win::FILE_ATTRIBUTE_REPARSE_POINT) == 0);
    }
    c.row("listed through the link: the target's entries");
    const auto inside = list_all(link);
    LC_EQ(c, inside.size(), std::size_t(1));
    LC_TRUE(c, entry_named(inside, "dedans.txt") != nullptr);
}

// Returns the whole content, or none when the open or a read fails, in which case the pieces
// already gathered are dropped. A read of 0 bytes marks the end, so an empty file gives an empty
// string and not none. With full reads, 30 bytes arrive as four pieces of 7 and one of 2, then the
// 0.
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
    // The rows write the same path in this order. The first leaves 30 bytes and the second writes
    // 6, so without emptying the file 24 old bytes would follow "courte". The last row must
    // likewise bring the file down to nothing. The explicit length 6 keeps the bytes after the
    // NUL.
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
        // Closed before the file is read back, since on Windows an open handle can deny other
        // opens; closing must also report no error of its own.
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
    // The failed creation must not have made the missing parent folder on its way.
    LC_TRUE(c, !s.is_directory(win::fs::join(dir, "absent")));
}

inline void only_regular_files_are_opened_for_reading(Session& s, Check& c) {
    const std::string dir = s.scratch_path("lectures");
    s.make_directory(dir);
    c.row("a folder fails as the system fails to read one");
    auto r = win::fs::open_regular_file(dir);
    LC_TRUE(c, !r.file.is_open());
    // A folder is reported through the system's error text and not through this flag, so a caller
    // has to look at both to learn why no file was opened.
    LC_TRUE(c, !r.not_regular);
    LC_TRUE(c, r.error.find(" (os error ") != std::string::npos);
    c.row("a device is never read");
    r = win::fs::open_regular_file(s.device_path());
    LC_TRUE(c, !r.file.is_open());
    // Either refusal will do, the flag or a failed open, since devices differ in how they answer.
    LC_TRUE(c, r.not_regular || !r.error.empty());
    c.row("a missing file");
    r = win::fs::open_regular_file(win::fs::join(dir, "absent"));
    LC_TRUE(c, !r.file.is_open());
    LC_TRUE(c, r.error.ends_with(" (os error 2)"));
}

// The steps share one folder and build on each other, so their order matters: "cible" receives
// "nouveau", is the source of "copie", becomes "version 2", and is then copied again and linked. A
// step moved or removed changes what the later ones expect.
inline void renames_copies_and_links(Session& s, Check& c) {
    const std::string dir = s.scratch_path("renommages " + AWKWARD_NAME);
    s.make_directory(dir);
    const auto at = [&](const char* name) { return win::fs::join(dir, name); };
    // Stands for "no error" in the layer's results and for "no such file" in the session's
    // read_file.
    const auto none = std::optional<std::string>();

    c.row("replace_file over an existing file");
    s.write_file(at("nouveau"), "nouveau");
    s.write_file(at("cible"), "ancien contenu");
    LC_EQ(c, win::fs::replace_file(at("nouveau"), at("cible")), none);
    LC_EQ(c, s.read_file(at("cible")), std::optional<std::string>("nouveau"));
    LC_EQ(c, s.read_file(at("nouveau")), none);

    c.row("move_no_replace onto an existing file");
    s.write_file(at("autre"), "autre");
    // The refused move must leave both files alone, hence the two reads that follow: the target
    // keeps its content and the source still exists.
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
    // Makes source and copy differ, so that the refused copy below can be told from one that went
    // through: "copie" must still read "nouveau".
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
    // Both names led to one file; removing the second must leave the content reachable under the
    // first.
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
    // The scratch path creates nothing, so this one call also has to make the "arbre" folder above
    // the three levels.
    LC_EQ(c, win::fs::create_folders(deep), none);
    LC_TRUE(c, s.is_directory(deep));
    c.row("an existing folder");
    // Asking again for a folder that exists counts as success, so callers need not check first.
    LC_EQ(c, win::fs::create_folders(deep), none);
    c.row("below a file");
    const std::string file = win::fs::join(dir, "fichier");
    s.write_file(file, "x");
    LC_TRUE(c, win::fs::create_folders(win::fs::join(file, "dessous")).has_value());
    LC_EQ(c, s.read_file(file), std::optional<std::string>("x"));
    c.row("a file's own name");
    // A name that is already taken is accepted only when it is a folder; here a file holds it, so
    // the call must fail.
    LC_TRUE(c, win::fs::create_folders(file).has_value());
}

inline void paths_are_joined_and_cut_at_separators(Session& s, Check& c) {
    const std::string dir = s.scratch_path("chemins");
    // Taken from the layer, so the expected paths below hold with either platform's separator.
    const std::string sep(1, win::fs::PATH_SEPARATOR);
    c.row("join");
    LC_EQ(c, win::fs::join(dir, "x"), dir + sep + "x");
    // A separator already at the end is not doubled.
    LC_EQ(c, win::fs::join(dir + sep, "x"), dir + sep + "x");
    c.row("parent_path");
    LC_EQ(c, win::fs::parent_path(dir + sep + "x"), dir);
    // A trailing separator does not count as a level: the parent of "dir/x/" is "dir", not
    // "dir/x".
    LC_EQ(c, win::fs::parent_path(dir + sep + "x" + sep), dir);
    LC_EQ(c, win::fs::parent_path(win::fs::parent_path(dir + sep + "x")), win::fs::parent_path(dir));
    c.row("resolved_path of what does not exist yet");
    s.make_directory(dir);
    // The scratch folder may itself be reached through a link, so the expected results below start
    // from its resolved form and not from dir.
    const auto base = win::fs::resolved_path(dir);
    LC_TRUE(c, base.has_value());
    // Neither "pas-encore" nor "x" exists: the part that does is resolved and the rest is appended
    // as written.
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
    // The link's name gives way to its target's, "lien" to "cible", even though the last part,
    // "x", does not exist.
    LC_EQ(c, win::fs::resolved_path(win::fs::join(win::fs::join(dir, "lien"), "x")),
          std::optional<std::string>(win::fs::join(win::fs::join(*base, "cible"), "x")));
}

}  // namespace layer_cases::detail
