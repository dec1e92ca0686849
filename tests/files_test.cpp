// File, folder and launch commands.
#include "files.h"

#include "platform/fake/fake_shell.h"
#include "platform/win/linux/desktop_sources.h"
#include "platform/win/linux/model/registry.h"
#include "platform/win/fixture_env.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>

namespace fs = std::filesystem;
using testenv::ScopedEnv;
using testenv::TempDir;
using testenv::write_file;

namespace {

// Checks the file, folder, launch, wallpaper and scope commands through their results: ok, then a
// value or an exact error text. The files are real ones in a temporary folder, while program
// starts, registry values, known folders and the desktop's wallpaper come from win::on_linux. That
// state is shared by the whole process, so tests that loop over cases clear or reset it before
// each one. AllowDir builds on Files and installs a recording shell for the length of each test.
class Files : public testenv::LinuxLayerTest {
protected:
    // GoogleTest builds a new fixture object for each test, so tests do not see one another's
    // files.
    TempDir tmp_;
};

// Sets the access and modification times alike. With AT_SYMLINK_NOFOLLOW a link's own time is
// changed, not its target's. A failed ASSERT here leaves only this helper; the calling test goes
// on.
void set_mtime(const fs::path& p, std::int64_t seconds, long nanos = 0) {
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = seconds;
    times[0].tv_nsec = times[1].tv_nsec = nanos;
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// ftruncate gives the file its size without writing data, so even 64 MiB takes almost no disk
// space. It reads back as zero bytes, which are valid UTF-8. O_TRUNC drops what an earlier case
// left at the same path.
void make_sparse(const fs::path& p, off_t size) {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------- launch

TEST_F(Files, LaunchArguments) {
    const std::string target = tmp_.str() + "/doc.txt";
    write_file(target, "x");
    struct Case {
        const char* name;
        std::optional<std::string> args;
        std::vector<std::string> expected_args;   // after "cmd"
    };
    // Arguments made only of blanks add nothing to the command line; others are passed on as one
    // untrimmed argument. The Unicode case holds a no-break space and an ideographic space, which
    // an ASCII-only test would miss. The empty string after "start" fills the place of the window
    // title, so that start does not take a quoted target for it.
    const Case cases[] = {
        {"absent or null", std::nullopt, {"/C", "start", "", target}},
        {"empty", std::string(""), {"/C", "start", "", target}},
        {"blanks only", std::string(" \t\n "), {"/C", "start", "", target}},
        {"Unicode blanks only", std::string("\xC2\xA0\xE3\x80\x80"), {"/C", "start", "", target}},
        {"two words", std::string("x y"), {"/C", "start", "", target, "x y"}},
        {"kept untrimmed", std::string("  x  "), {"/C", "start", "", target, "  x  "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the records of earlier cases would add up and the count of one would fail
        // from the second case on.
        win::on_linux::clear_program_records();
        const auto r = commands::launch(target, c.args);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
        const auto started = win::on_linux::started_programs();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].program, "cmd");
        EXPECT_EQ(started[0].args, c.expected_args);
        EXPECT_EQ(started[0].creation_flags, win::CREATE_NO_WINDOW);
    }
}

TEST_F(Files, LaunchKeepsTheTargetLiteral) {
    // Each target holds characters that cmd or a shell would interpret. They must arrive unchanged
    // as one argument: nothing expanded, split or redirected.
    const std::string targets[] = {
        "https://example.org/?q=a&b=c",
        tmp_.str() + "/rapport & annexes (2024) 100% ^final^.txt",
        "%PATH%",
        "a|b>c<d",
    };
    for (const auto& t : targets) {
        win::on_linux::clear_program_records();
        ASSERT_TRUE(commands::launch(t, std::nullopt).ok) << t;
        // started_programs() shows the Windows command that was asked for; effects() shows what
        // the Linux layer turned it into, here a call to gio.
        const auto effects = win::on_linux::effects();
        ASSERT_EQ(effects.size(), 1u) << t;
        EXPECT_EQ(effects[0].argv, (std::vector<std::string>{"gio", "open", t}));
    }
}

TEST_F(Files, LaunchRunsAnExecutableWithItsArgumentsAsOne) {
    const std::string exe = tmp_.str() + "/outil";
    write_file(exe, "#!/bin/sh\n");
    ::chmod(exe.c_str(), 0755);
    ASSERT_TRUE(commands::launch(exe, std::string("--mode \"a b\" & x")).ok);
    const auto effects = win::on_linux::effects();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].kind, "exec");
    // The file has its execute bit set, so it is run directly instead of being opened through gio.
    // Blanks, quotes and the ampersand do not split the arguments: they stay one argv entry.
    EXPECT_EQ(effects[0].argv, (std::vector<std::string>{exe, "--mode \"a b\" & x"}));
}

TEST_F(Files, LaunchFailures) {
    auto r = commands::launch("un \"guillemet\"", std::nullopt);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "la cible contient un guillemet");
    EXPECT_TRUE(win::on_linux::started_programs().empty()) << "nothing is started";
    // With cmd gone from the simulated programs the start itself fails, and the system's error
    // text becomes the answer.
    win::on_linux::remove_program("cmd");
    r = commands::launch("x", std::nullopt);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)");
}

// ---------------------------------------------------------------- list_dir

TEST_F(Files, ListDirKeepsAThousandEntriesFoldersFirstAndCountsThemAll) {
    // 2010 visible entries go well past the 1000 that are returned, so the test can tell the
    // returned entries from the totals. The 300 hidden files must show up in neither.
    for (int i = 0; i < 2000; ++i) write_file(tmp_.path / ("f" + std::to_string(i)), "");
    for (int i = 0; i < 10; ++i) fs::create_directories(tmp_.path / ("d" + std::to_string(i)));
    for (int i = 0; i < 300; ++i) write_file(tmp_.path / (".h" + std::to_string(i)), "");
    const auto r = commands::list_dir(tmp_.str());
    ASSERT_TRUE(r.ok);
    const auto& entries = r.value["entries"];
    ASSERT_EQ(entries.size(), 1000u);
    EXPECT_EQ(r.value["folders"], 10);
    EXPECT_EQ(r.value["files"], 2000) << "hidden entries are not counted";
    EXPECT_EQ(r.value["counted_all"], true);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(entries[i]["is_dir"], true) << i;
    // Then the first 990 files in the listing's order.
    std::vector<std::string> order;
    // The order of readdir is not specified, so the test reads the folder itself to learn it. The
    // folder is unchanged since the command ran. Keeping names that start with "f" leaves out the
    // folders, the hidden files, "." and "..".
    DIR* d = ::opendir(tmp_.str().c_str());
    while (const dirent* e = ::readdir(d))
        if (e->d_name[0] == 'f') order.push_back(e->d_name);
    ::closedir(d);
    // 10 folders and 990 files fill the 1000 places, so file i is at index 10 + i.
    for (std::size_t i = 0; i < 990; ++i) EXPECT_EQ(entries[10 + i]["name"], order[i]) << i;
}

TEST_F(Files, ListDirEntries) {
    const fs::path p = tmp_.path / "listed";
    write_file(p / "file.txt", "12345");
    write_file(p / ".hidden", "x");
    fs::create_directories(p / "sub");
    fs::create_directory_symlink(p / "sub", p / "link-to-sub");
    fs::create_symlink("file.txt", p / "link-to-file");
    write_file(p / "old", "");
    // One nanosecond short of the next second: rounding would give 1700000001, and the listing
    // must say 1700000000.
    set_mtime(p / "file.txt", 1700000000, 999999999);
    set_mtime(p / "old", -100);
    // The byte 0xff cannot occur in UTF-8. The listing must still show the file, with U+FFFD (EF
    // BF BD) in place of that byte in both name and path.
    write_file(p / "bad\xff.txt", "");

    // The same folder with and without a final slash must give the same paths.
    for (const std::string& given : {p.string(), p.string() + "/"}) {
        SCOPED_TRACE(given);
        const auto r = commands::list_dir(given);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value["folders"], 1);
        // The five are file.txt, both links, old and the badly encoded name; with the folder sub
        // that makes six entries.
        EXPECT_EQ(r.value["files"], 5);
        std::map<std::string, json> by_name;
        for (const auto& e : r.value["entries"]) {
            ASSERT_EQ(e.size(), 5u);
            const std::vector<std::string> keys = {"name", "path", "is_dir", "modified", "size"};
            std::size_t k = 0;
            // Keys are compared by position, so their order is part of the result. The json type
            // has to keep insertion order: a sorted one would put is_dir first.
            for (const auto& [key, _] : e.items()) EXPECT_EQ(key, keys[k++]);
            by_name[e["name"]] = e;
        }
        EXPECT_EQ(by_name.size(), 6u);
        EXPECT_FALSE(by_name.count(".hidden"));
        EXPECT_EQ(by_name["file.txt"]["path"], p.string() + "/file.txt") << "one separator, never two";
        EXPECT_EQ(by_name["file.txt"]["size"], 5);
        EXPECT_EQ(by_name["file.txt"]["modified"], 1700000000);
        EXPECT_EQ(by_name["file.txt"]["is_dir"], false);
        EXPECT_EQ(by_name["sub"]["is_dir"], true);
        EXPECT_EQ(by_name["sub"]["size"], 0);
        EXPECT_EQ(by_name["link-to-sub"]["is_dir"], false) << "a link to a folder is not a folder";
        EXPECT_EQ(by_name["link-to-sub"]["size"], (p / "sub").string().size()) << "the link's own size";
        // A link's size is the length of the path it stores, so this one is 8, not the 5 bytes of
        // the file it leads to.
        EXPECT_EQ(by_name["link-to-file"]["size"], std::string("file.txt").size());
        EXPECT_EQ(by_name["old"]["modified"], 0) << "before 1970";
        ASSERT_TRUE(by_name.count("bad\xEF\xBF\xBD.txt"));
        EXPECT_EQ(by_name["bad\xEF\xBF\xBD.txt"]["path"], p.string() + "/bad\xEF\xBF\xBD.txt");
    }
}

TEST_F(Files, ListDirFailures) {
    write_file(tmp_.path / "plain", "x");
    struct Case {
        std::string path, error;
    };
    const Case cases[] = {
        {tmp_.str() + "/missing", "No such file or directory (os error 2)"},
        {tmp_.str() + "/plain", "Not a directory (os error 20)"},
    };
    for (const auto& c : cases) {
        const auto r = commands::list_dir(c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(DirEntries, SerializedCompactInKeyOrder) {
    const std::vector<files::DirEntry> entries = {
        {"a \"b\"", "/x/a \"b\"", false, 5, 3},
        {"d", "/x/d", true, 0, 0},
    };
    // Compares the whole text, so key order, the absence of blanks and the escaping of quotes are
    // all fixed at once.
    EXPECT_EQ(files::serialize_dir_entries(entries),
              "[{\"name\":\"a \\\"b\\\"\",\"path\":\"/x/a \\\"b\\\"\",\"is_dir\":false,\"modified\":5,\"size\":3},"
              "{\"name\":\"d\",\"path\":\"/x/d\",\"is_dir\":true,\"modified\":0,\"size\":0}]");
    EXPECT_EQ(files::serialize_dir_entries({}), "[]");
}

TEST(UnixTimes, TruncatedAndZeroBeforeTheEpoch) {
    struct timespec t {};
    t.tv_sec = 1700000000;
    t.tv_nsec = 999999999;
    EXPECT_EQ(files::unix_seconds(t), 1700000000);
    EXPECT_EQ(files::unix_millis(t), 1700000000999);
    // The nanoseconds are still 999999999, so this is one nanosecond before 1970. Plain arithmetic
    // would give -1000 + 999 = -1 milliseconds; both functions must answer 0.
    t.tv_sec = -1;
    EXPECT_EQ(files::unix_seconds(t), 0);
    EXPECT_EQ(files::unix_millis(t), 0);
    EXPECT_EQ(files::unix_seconds(std::chrono::system_clock::time_point(std::chrono::milliseconds(-500))), 0);
    // 2500 ms is cut to 2 seconds, not rounded to 3.
    EXPECT_EQ(files::unix_seconds(std::chrono::system_clock::time_point(std::chrono::milliseconds(2500))), 2);
    // A file that cannot be examined has the time 0 instead of an error.
    EXPECT_EQ(files::unix_millis(std::string("/nonexistent/file")), 0);
}

// ---------------------------------------------------------------- reading and writing

TEST_F(Files, SizeLimitsAtTheExactByte) {
    struct Case {
        const char* name;
        CommandResult (*command)(const std::string&);
        off_t size;
        std::optional<std::string> error;
    };
    // 64 MiB is 64 * 1024 * 1024 = 67108864 bytes and 40 MiB is 41943040. Each limit is tried at
    // its last accepted size and one byte above, to catch a wrong comparison.
    const Case cases[] = {
        {"text at 64 MiB", commands::read_text_file, 67108864, std::nullopt},
        {"text one byte over", commands::read_text_file, 67108865, "fichier trop volumineux"},
        {"image at 40 MiB", commands::read_image_b64, 41943040, std::nullopt},
        {"image one byte over", commands::read_image_b64, 41943041, "Image trop volumineuse (40 Mo max)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = tmp_.path / "big";
        make_sparse(p, c.size);
        const auto r = c.command(p.string());
        if (c.error) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, *c.error);
        } else {
            ASSERT_TRUE(r.ok) << r.error;
            // Base64 writes 4 characters for every 3 bytes begun: 41943040 bytes make 13981014
            // groups, so 55924056 characters. Text comes back at its own length.
            const std::size_t expected = c.command == commands::read_image_b64
                                             ? static_cast<std::size_t>((c.size + 2) / 3 * 4)
                                             : static_cast<std::size_t>(c.size);
            // get_ref reads the length without copying a string of many megabytes.
            EXPECT_EQ(r.value.get_ref<const std::string&>().size(), expected);
        }
    }
}

// The limit holds whatever the metadata says: files of /proc report a size of
// 0 and have content.
TEST(BoundedRead, TheLimitHoldsWhateverTheReportedSize) {
    struct stat st;
    ASSERT_EQ(::stat("/proc/self/status", &st), 0);
    ASSERT_EQ(st.st_size, 0);
    // The content is longer than 16 bytes though the reported size is 0, so a check of the size
    // alone would let it through. The reader has to count what it really reads.
    auto r = files::read_regular_file("/proc/self/status", 16);
    EXPECT_TRUE(r.too_large);
    EXPECT_FALSE(r.ok);
    r = files::read_regular_file("/proc/self/status", 1 << 20);
    EXPECT_TRUE(r.ok);
    EXPECT_GT(r.data.size(), 16u);
}

TEST_F(Files, ReadTextFile) {
    write_file(tmp_.path / "ok.json", "{\"é\":1}");
    // The length is given because the literal contains zero bytes, at which the string would
    // otherwise end. The text is UTF-16 with its byte order mark, and 0xff is already invalid as
    // UTF-8.
    write_file(tmp_.path / "utf16.json", std::string("\xff\xfe{\0}\0", 6));
    // No one writes to this pipe, so a plain blocking open for reading would hang the test. The
    // command has to turn it down without waiting.
    ASSERT_EQ(::mkfifo((tmp_.path / "pipe").c_str(), 0600), 0);
    fs::create_directories(tmp_.path / "dir");
    fs::create_symlink(tmp_.path / "ok.json", tmp_.path / "link.json");
    struct Case {
        std::string path;
        bool ok;
        // The content when ok is true, the error text otherwise.
        std::string text;
    };
    const Case cases[] = {
        {tmp_.str() + "/ok.json", true, "{\"é\":1}"},
        {tmp_.str() + "/link.json", true, "{\"é\":1}"},
        {tmp_.str() + "/utf16.json", false, "stream did not contain valid UTF-8"},
        {tmp_.str() + "/missing", false, "No such file or directory (os error 2)"},
        {tmp_.str() + "/dir", false, "Is a directory (os error 21)"},
        {tmp_.str() + "/pipe", false, "ce chemin ne désigne pas un fichier ordinaire"},
    };
    for (const auto& c : cases) {
        const auto r = commands::read_text_file(c.path);
        EXPECT_EQ(r.ok, c.ok) << c.path;
        EXPECT_EQ(c.ok ? r.value.get<std::string>() : r.error, c.text) << c.path;
    }
}

TEST_F(Files, ReadImageBase64) {
    struct Case {
        std::string bytes, b64;
    };
    // Lengths of 1, 2 and 3 bytes cover the two paddings and none. The bytes fb ff bf split into
    // the values 62, 63, 62, 63, so "+/+/" proves the standard alphabet and not the URL one.
    const Case cases[] = {
        {"ab", "YWI="}, {"", ""}, {"a", "YQ=="}, {"abc", "YWJj"}, {std::string("\xfb\xff\xbf", 3), "+/+/"},
    };
    for (const auto& c : cases) {
        write_file(tmp_.path / "img", c.bytes);
        const auto r = commands::read_image_b64((tmp_.path / "img").string());
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value, c.b64);
    }
    EXPECT_EQ(commands::read_image_b64(tmp_.str() + "/none").error, "No such file or directory (os error 2)");
}

TEST_F(Files, WriteTextFile) {
    const fs::path p = tmp_.path / "out.json";
    // The first text is the longer one, so a write that did not truncate would leave its tail
    // behind the second.
    ASSERT_TRUE(commands::write_text_file(p.string(), "first, longer content").ok);
    ASSERT_TRUE(commands::write_text_file(p.string(), "second é").ok);
    EXPECT_EQ(testenv::read_file(p), "second é") << "the whole content is replaced";
    // An export holds the private calendar addresses: the user's alone, as the
    // data file, whether created or written over a file open to others.
    const auto mode = [](const fs::path& f) {
        struct stat st{};
        // If stat fails the answer is 01, which matches no expected mode, so the comparison fails.
        // The mask 07777 keeps the set-id and sticky bits as well as the permissions.
        return ::stat(f.c_str(), &st) == 0 ? (st.st_mode & 07777) : 01;
    };
    EXPECT_EQ(mode(p), 0600u);
    const fs::path open_one = tmp_.path / "ouvert.json";
    write_file(open_one, "old");
    // Set explicitly, so that the umask does not decide which mode the test starts from.
    ASSERT_EQ(::chmod(open_one.c_str(), 0644), 0);
    ASSERT_TRUE(commands::write_text_file(open_one.string(), "new").ok);
    EXPECT_EQ(mode(open_one), 0600u);
    const auto r = commands::write_text_file((tmp_.path / "no" / "folder.json").string(), "x");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)");
    EXPECT_FALSE(fs::exists(tmp_.path / "no")) << "no folder is created";
    ASSERT_EQ(::mkfifo((tmp_.path / "pipe").c_str(), 0600), 0);
    // Error 6 is ENXIO, which a non-blocking open for writing gives when a pipe has no reader. A
    // blocking open would wait here without end.
    EXPECT_EQ(commands::write_text_file((tmp_.path / "pipe").string(), "x").error,
              "No such device or address (os error 6)")
        << "a pipe without a reader fails at once";
}

// ---------------------------------------------------------------- folders and wallpaper

TEST_F(Files, DesktopDir) {
    win::on_linux::load_fixture(json::parse(R"({"known_folders": {"Desktop": "/home/u/Bureau\u00e9"}})"));
    EXPECT_EQ(commands::desktop_dir().value, "/home/u/Bureau\xC3\xA9");
    // A null entry stands for a known folder that has no path.
    win::on_linux::load_fixture(json::parse(R"({"known_folders": {"Desktop": null}})"));
    const auto r = commands::desktop_dir();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "unknown path");
}

TEST_F(Files, WindowsWallpaper) {
    const std::string appdata = tmp_.str() + "/Roaming";
    const std::string transcoded = appdata + "/Microsoft/Windows/Themes/TranscodedWallpaper";
    const std::string image = tmp_.str() + "/mon fond.jpg";
    write_file(image, "jpg");
    struct Case {
        const char* name;
        // nullopt means the value is not set at all, which is a different case from an empty one.
        std::optional<std::string> wallpaper;   // the registry value
        bool transcoded_exists;
        std::optional<std::string> appdata;
        bool ok;
        std::string answer;
    };
    // The order under test is the file named in the registry, then the transcoded copy under
    // APPDATA, then the "introuvable" error. The REG_SZ case follows from reading the value out of
    // the reg tool's printed output: a second REG_SZ ends it, so the tail is dropped and the image
    // is still found. An APPDATA that is not UTF-8 gives an error of its own, while an unset one
    // just means there is no copy.
    const Case cases[] = {
        {"the registry names an existing file", image, true, appdata, true, image},
        {"surrounding blanks are trimmed", "   " + image + "  ", false, appdata, true, image},
        {"the named file is gone: the transcoded copy", tmp_.str() + "/gone.jpg", true, appdata, true, transcoded},
        {"the named file is gone, no copy", tmp_.str() + "/gone.jpg", false, appdata, false,
         "Fond d'écran Windows introuvable"},
        {"no value: the transcoded copy", std::nullopt, true, appdata, true, transcoded},
        {"an empty value: the transcoded copy", "", true, appdata, true, transcoded},
        {"text up to the next REG_SZ", image + "REG_SZ tail", false, appdata, true, image},
        // No wallpaper source at all: nothing found, not a missing folder.
        {"no value and no APPDATA", std::nullopt, false, std::nullopt, false, "Fond d'écran Windows introuvable"},
        {"APPDATA not UTF-8", std::nullopt, false, appdata + "\xff", false,
         "environment variable was not valid unicode: \"" + appdata + "\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::on_linux::reset();
        // A copy left by an earlier case would otherwise answer for the cases that expect none.
        fs::remove_all(appdata);
        if (c.transcoded_exists) write_file(transcoded, "bmp");
        if (c.wallpaper) {
            // registry_set gives a false result when it succeeds.
            ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", *c.wallpaper));
        }
        ScopedEnv env("APPDATA", c.appdata);
        const auto r = commands::windows_wallpaper();
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.ok ? r.value.get<std::string>() : r.error, c.answer);
    }
}

TEST_F(Files, WindowsWallpaperWhenTheToolFailsOrHangs) {
    const std::string appdata = tmp_.str() + "/Roaming";
    write_file(appdata + "/Microsoft/Windows/Themes/TranscodedWallpaper", "bmp");
    write_file(tmp_.str() + "/img.jpg", "jpg");
    ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", tmp_.str() + "/img.jpg"));
    ScopedEnv env("APPDATA", appdata);

    // A usable transcoded copy exists, yet a tool that cannot start is an error. Only the slow
    // tool further down leads to the fallback.
    win::on_linux::remove_program("reg");
    auto r = commands::windows_wallpaper();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)") << "a tool that cannot start fails the call";

    // The simulated tool waits for this promise, so it is sure to be still busy after 20 ms
    // without the test having to sleep. A shared_future is used because the lambda can capture it
    // by copy, which a plain future does not allow.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    win::on_linux::set_program_model("reg", [released](const win::ProgramLaunch& l) {
        released.wait();
        // Once released, the model gives the registry's real answer, which names an existing
        // image. The fallback path below therefore proves that the late answer was not used.
        auto argv = std::vector<std::string>{"query", "HKCU\\Control Panel\\Desktop", "/v", "WallPaper"};
        const auto a = win::on_linux::reg_tool(argv);
        return win::on_linux::ProgramResult{a.exit_code, a.out, a.err};
    });
    r = commands::windows_wallpaper_within(std::chrono::milliseconds(20));
    // Released before the assertions: a failing ASSERT returns at once and would leave the
    // simulated tool waiting.
    release->set_value();
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.value, appdata + "/Microsoft/Windows/Themes/TranscodedWallpaper") << "no answer: the fallback";
}

// The picture for one screen: its monitor's own where the desktop keeps one
// per monitor, else the one wallpaper; and the stamp the pages watch follows
// a change of only a secondary monitor's picture.
TEST_F(Files, WindowsWallpaperOfAMonitor) {
    const std::string first = tmp_.str() + "/premier.jpg", second = tmp_.str() + "/second.jpg";
    write_file(first, "jpg");
    write_file(second, "jpg");
    using Monitors = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Monitors monitors;                     // the desktop's per-monitor pictures
        std::optional<std::string> registry;   // a WallPaper the registry holds itself
        std::optional<std::string> monitor;
        bool ok;
        std::string answer;
    };
    const Monitors two{{"DUMMY0", first}, {"DUMMY1", second}};
    // A monitor missing from the map gets the common wallpaper, but one that is listed with an
    // empty or vanished picture gets none, not its neighbour's. A WallPaper value set in the
    // registry itself comes before both.
    const Case cases[] = {
        {"one wallpaper for every monitor", {}, std::nullopt, "DUMMY1", true, first},
        {"one per monitor: the second's own", two, std::nullopt, "DUMMY1", true, second},
        {"one per monitor: the primary's own", two, std::nullopt, "DUMMY0", true, first},
        {"one per monitor, no screen named: the primary's", two, std::nullopt, std::nullopt, true, first},
        {"a monitor without its own key: the one wallpaper", two, std::nullopt, "HDMI-2", true, first},
        {"a monitor showing a plain colour: none", {{"DUMMY0", first}, {"DUMMY1", ""}}, std::nullopt, "DUMMY1", false,
         "Fond d'écran Windows introuvable"},
        {"a monitor whose picture is gone: none", {{"DUMMY0", first}, {"DUMMY1", tmp_.str() + "/gone.jpg"}},
         std::nullopt, "DUMMY1", false, "Fond d'écran Windows introuvable"},
        {"the registry's own WallPaper stands for every monitor", two, second, "DUMMY0", true, second},
    };
    // Without APPDATA there is no transcoded copy that could answer where a case expects nothing.
    ScopedEnv env("APPDATA", std::nullopt);
    // attach_desktop_wallpaper replaces a source shared by the whole process. The destructor puts
    // the usual sources back even when an ASSERT leaves the test early. It is declared after the
    // pictures and the cases, so it runs while the values the lambdas refer to still exist.
    struct Restore {
        ~Restore() { win::on_linux::attach_desktop_sources(); }
    } restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::on_linux::reset();
        win::on_linux::attach_desktop_wallpaper([&] {
            win::on_linux::DesktopWallpaperValues w;
            w.path = first;
            w.monitors = c.monitors;
            return std::optional(w);
        });
        if (c.registry) {
            ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", *c.registry));
        }
        const auto r = commands::windows_wallpaper(c.monitor);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.ok ? r.value.get<std::string>() : r.error, c.answer);
    }

    win::on_linux::reset();
    win::on_linux::attach_desktop_wallpaper([&] {
        win::on_linux::DesktopWallpaperValues w;
        w.path = first;
        w.monitors = two;
        return std::optional(w);
    });
    set_mtime(first, 1700000000, 0);
    set_mtime(second, 1700000000, 0);
    const std::string before = commands::desktop_wallpaper_stamp().value;
    // rfind from position 0 is a test for the beginning of the string. The stamp starts with the
    // path, its time in milliseconds (1700000000 s gives 1700000000000) and 0 for the absent
    // transcoded copy.
    EXPECT_EQ(before.rfind(first + "|1700000000000|0|", 0), 0u) << before;
    // The first picture keeps its time, so only the second monitor's can make the stamp differ.
    set_mtime(second, 1700000100, 0);
    EXPECT_NE(commands::desktop_wallpaper_stamp().value, before) << "only the second monitor's picture changed";
}

TEST_F(Files, DesktopWallpaperStamp) {
    const std::string appdata = tmp_.str() + "/Roaming";
    const std::string transcoded = appdata + "/Microsoft/Windows/Themes/TranscodedWallpaper";
    const std::string image = tmp_.str() + "/fond.jpg";
    write_file(image, "jpg");
    // 123999999 ns is cut to 123 ms, hence 1700000000123 in the stamp; rounding would give 124.
    set_mtime(image, 1700000000, 123999999);
    write_file(transcoded, "bmp");
    // 5000000 ns is 5 ms, hence the ending 005.
    set_mtime(transcoded, 1600000000, 5000000);
    {
        ScopedEnv env("APPDATA", appdata);
        EXPECT_EQ(commands::desktop_wallpaper_stamp().value, "|0|1600000000005") << "no wallpaper set";
        ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", image));
        EXPECT_EQ(commands::desktop_wallpaper_stamp().value, image + "|1700000000123|1600000000005");
        // The path stays in the stamp although the file is missing; only its time falls to 0.
        ASSERT_FALSE(win::on_linux::registry_set("HKCU\\Control Panel\\Desktop", "WallPaper", "REG_SZ", "/gone.jpg"));
        EXPECT_EQ(commands::desktop_wallpaper_stamp().value, "/gone.jpg|0|1600000000005");
    }
    // The block above has ended, and its ScopedEnv with it, so the two do not overlap. Without
    // APPDATA the last field is 0 even though the copy is still on disk.
    ScopedEnv none("APPDATA", std::nullopt);
    EXPECT_EQ(commands::desktop_wallpaper_stamp().value, "/gone.jpg|0|0");
}

// ---------------------------------------------------------------- allow_dir

namespace {

// The fake shell, recording the exact spellings the command hands to the scope.
class ScopeRecorder : public shell::FakeShell {
public:
    std::optional<std::string> allow_dir(const std::string& path) override {
        // Recorded before the refusal is considered, so a refused path appears in the list too.
        asked.push_back(path);
        if (refuse) return refuse;
        return std::nullopt;
    }
    std::vector<std::string> asked;
    // When set, this is the error text given for each request; nullopt accepts them.
    std::optional<std::string> refuse;
};

class AllowDir : public Files {
protected:
    void SetUp() override {
        Files::SetUp();
        // The application shell is a global pointer to a member of this fixture. TearDown must
        // clear it before the fixture is destroyed, or later code would use a dead object.
        shell::set_app_shell(&shell_);
    }
    void TearDown() override {
        shell::set_app_shell(nullptr);
        Files::TearDown();
    }
    ScopeRecorder shell_;
};

}  // namespace

TEST_F(AllowDir, GivenAndResolvedSpellings) {
    // Brackets and the star are wildcard characters in glob patterns. The command must hand them
    // on as they are, neither escaped nor expanded.
    const std::string real = tmp_.str() + "/Photos [2024] *";
    fs::create_directories(real);
    fs::create_directory_symlink(real, tmp_.path / "lien");
    // Resolves every link in the path. The first case expects a single request, so it also needs
    // the temporary folder's own path to be free of links.
    const std::string canon = fs::canonical(real).string();
    struct Case {
        std::string path;
        std::vector<std::string> asked;
    };
    // The second spelling is sent only when it differs from the first. For "lien/pas-encore" the
    // part that exists is resolved and the rest is appended, so a folder can be allowed before it
    // is created. A final slash stays in the given spelling and is gone from the resolved one.
    const Case cases[] = {
        {real, {real}},                                         // already canonical: once
        {tmp_.str() + "/lien", {tmp_.str() + "/lien", canon}},  // through a link: both
        {tmp_.str() + "/lien/", {tmp_.str() + "/lien/", canon}},
        {tmp_.str() + "/lien/pas-encore", {tmp_.str() + "/lien/pas-encore", canon + "/pas-encore"}},
        {tmp_.str() + "/absent/x", {tmp_.str() + "/absent/x"}},  // need not exist
    };
    for (const auto& c : cases) {
        // The recorder serves all the cases, so each starts with an empty list.
        shell_.asked.clear();
        const auto r = commands::allow_dir(c.path);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_TRUE(r.value.is_null());
        EXPECT_EQ(shell_.asked, c.asked) << c.path;
    }
}

TEST_F(AllowDir, TheScopesRefusalIsTheAnswer) {
    // The scope's own text must come back word for word, without a prefix or another message in
    // its place.
    shell_.refuse = "chemin relatif refusé : relatif";
    const auto r = commands::allow_dir("relatif");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "chemin relatif refusé : relatif");
    EXPECT_EQ(shell_.asked, (std::vector<std::string>{"relatif"})) << "nothing else is added";
}
