// The Linux backend's file system: what only Linux has (pipes, devices,
// raw bytes in names) and how it shows through the Windows attributes. What
// both implementations share is in the shared table (layer_cases.h).
#include "platform/win/fs.h"

#include "fixture_env.h"

#include <sys/stat.h>

namespace {

namespace wfs = win::fs;
using testenv::TempDir;
using testenv::write_file;

TEST(LinuxFs, ParentPaths) {
    struct Case {
        const char* path;
        const char* parent;
    };
    const Case cases[] = {
        {"/a/b/c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"/a//b", "/a"}, {"/a", "/"},
        {"/", ""},          {"a/b", "a"},        {"a", ""},       {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(wfs::parent_path(c.path), c.parent) << c.path;
    EXPECT_EQ(wfs::join("/a", "b"), "/a/b");
    EXPECT_EQ(wfs::join("/a/", "b"), "/a/b");
    EXPECT_EQ(wfs::join("", "b"), "b");
}

// A pipe or a device: never opened for reading (no wait for a writer), never
// waited on for writing, listed as a device.
TEST(LinuxFs, PipesAndDevicesNeverHoldTheCaller) {
    TempDir tmp;
    const std::string pipe = tmp.str() + "/tube";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& p : {pipe, std::string("/dev/null")}) {
        const auto r = wfs::open_regular_file(p);
        EXPECT_TRUE(r.not_regular) << p;
        EXPECT_FALSE(r.file.is_open()) << p;
    }
    const auto created = wfs::create_file(pipe);
    ASSERT_TRUE(std::holds_alternative<std::string>(created));
    EXPECT_EQ(std::get<std::string>(created), "No such device or address (os error 6)");
    EXPECT_TRUE(wfs::copy_file(pipe, tmp.str() + "/copie", true, false).has_value());
    EXPECT_FALSE(std::filesystem::exists(tmp.str() + "/copie"));

    wfs::FolderListing listing(tmp.str());
    wfs::FolderEntry e;
    ASSERT_TRUE(listing.next(e));
    EXPECT_EQ(e.name, "tube");
    EXPECT_EQ(e.info.attributes, win::FILE_ATTRIBUTE_DEVICE);
}

TEST(LinuxFs, LinksAreSymbolicLinkReparsePoints) {
    TempDir tmp;
    write_file(tmp.path / "fichier", "abc");
    std::filesystem::create_directories(tmp.path / "dossier");
    std::filesystem::create_symlink("fichier", tmp.path / "vers-fichier");
    std::filesystem::create_directory_symlink(tmp.path / "dossier", tmp.path / "vers-dossier");
    std::filesystem::create_symlink(tmp.path / "absent", tmp.path / "casse");
    struct Case {
        const char* name;
        win::DWORD attributes;
        win::DWORD tag;
        std::uint64_t size;
    };
    const Case cases[] = {
        {"fichier", win::FILE_ATTRIBUTE_ARCHIVE, 0, 3},
        {"dossier", win::FILE_ATTRIBUTE_DIRECTORY, 0, 0},
        {"vers-fichier", win::FILE_ATTRIBUTE_REPARSE_POINT, win::IO_REPARSE_TAG_SYMLINK, 7},
        {"vers-dossier", win::FILE_ATTRIBUTE_REPARSE_POINT | win::FILE_ATTRIBUTE_DIRECTORY, win::IO_REPARSE_TAG_SYMLINK,
         (tmp.path / "dossier").string().size()},
        {"casse", win::FILE_ATTRIBUTE_REPARSE_POINT, win::IO_REPARSE_TAG_SYMLINK, (tmp.path / "absent").string().size()},
    };
    std::map<std::string, wfs::FileInfo> listed;
    wfs::FolderListing listing(tmp.str());
    for (wfs::FolderEntry e; listing.next(e);) listed[e.name] = e.info;
    // The brief listing gives the same attributes before the entry is
    // completed, and the same data after.
    std::map<std::string, wfs::FileInfo> brief, completed;
    wfs::FolderListing briefly(tmp.str());
    for (wfs::FolderEntry e; briefly.next_brief(e);) {
        brief[e.name] = e.info;
        ASSERT_TRUE(briefly.complete(e)) << e.name;
        EXPECT_TRUE(e.complete);
        completed[e.name] = e.info;
    }
    ASSERT_EQ(listed.size(), std::size(cases));
    ASSERT_EQ(brief.size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& i = listed[c.name];
        EXPECT_EQ(i.attributes, c.attributes);
        EXPECT_EQ(i.reparse_tag, c.tag);
        EXPECT_EQ(i.size, c.size);
        EXPECT_EQ(wfs::is_real_folder(i), std::string(c.name) == "dossier");
        EXPECT_EQ(brief[c.name].attributes, c.attributes);
        EXPECT_EQ(wfs::is_real_folder(brief[c.name]), wfs::is_real_folder(i));
        EXPECT_EQ(completed[c.name].size, c.size);
        EXPECT_EQ(completed[c.name].last_write_ms, i.last_write_ms);
        EXPECT_EQ(completed[c.name].reparse_tag, c.tag);
    }
    // An entry gone between the listing and its completion cannot be read.
    wfs::FolderListing later(tmp.str());
    wfs::FolderEntry gone;
    do {
        ASSERT_TRUE(later.next_brief(gone));
    } while (gone.name != "fichier");
    std::filesystem::remove(tmp.path / "fichier");
    // A file system that gives no kind read it at once.
    if (!gone.complete) {
        EXPECT_FALSE(later.complete(gone));
    }
    // Followed: a broken link has no metadata.
    EXPECT_EQ(std::get<std::string>(wfs::file_info((tmp.path / "casse").string())),
              "No such file or directory (os error 2)");
}

TEST(LinuxFs, NamesThatAreNotUtf8ArePassedAsTheyAre) {
    TempDir tmp;
    const std::string name = "mauvais\xFF.txt";
    write_file(tmp.path / name, "x");
    wfs::FolderListing listing(tmp.str());
    wfs::FolderEntry e;
    ASSERT_TRUE(listing.next(e));
    EXPECT_EQ(e.name, name);
    EXPECT_TRUE(std::holds_alternative<wfs::FileInfo>(wfs::file_info(wfs::join(tmp.str(), e.name))));
}

}  // namespace
