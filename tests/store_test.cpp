// The board document store: the data folder and its legacy migration, the
// load with its rolling backups, the atomic save.
#include "store.h"

#include "files.h"

#include "platform/win/fixture_env.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using testenv::read_file;
using testenv::ScopedEnv;
using testenv::TempDir;
using testenv::write_file;

namespace {

// Turns whole seconds into the store clock's type. The same number shows up in file names:
// 2000000000 gives nusk-data-2000000000.json.
std::chrono::system_clock::time_point at_seconds(std::int64_t s) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(s));
}

// Lists the direct entries of a folder, subfolders included. A folder that is missing or
// unreadable gives an empty set, so a test can ask about the backups before they exist.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> out;
    std::error_code ec;
    // The error-code forms of the constructor and of increment are used because the plain ones, ++
    // included, would throw.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        out.insert(it->path().filename().string());
    return out;
}

// Names and contents of every file under a folder, to prove it unchanged.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> out;
    // This form throws when the folder is missing, so callers check first. Folders are entered as
    // "<dir>", so that an empty one appearing or vanishing also shows, and links to folders are
    // listed but not followed.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? read_file(e.path()) : "<dir>";
    return out;
}

// Fixture that gives the store a private roaming folder through APPDATA and a clock that stands
// still unless a test moves now_. Since backup names are made from that clock, the tests can
// predict them exactly.
class Store : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        LinuxLayerTest::SetUp();
        // Held by pointer so that it can be set after the base fixture's set-up and, in TearDown,
        // be undone before the base fixture's own clean-up.
        appdata_ = std::make_unique<ScopedEnv>("APPDATA", roaming().string());
        commands::set_store_clock([this] { return at_seconds(now_); });
        // The store remembers things for the length of one program run. Forgetting them is how
        // these tests stand for a new start.
        commands::forget_store_state();
    }
    void TearDown() override {
        commands::forget_store_state();
        // The clock function captures this fixture and must not outlive it.
        commands::set_store_clock({});
        appdata_.reset();
        LinuxLayerTest::TearDown();
    }
    fs::path roaming() const { return tmp_.path / "Roaming"; }
    fs::path dir() const { return roaming() / "fr.ostrel-qen.ombrelune"; }
    fs::path data() const { return dir() / "nusk-data.json"; }
    fs::path backups() const { return dir() / "sauvegardes"; }
    fs::path legacy() const { return roaming() / "com.pelor.nusk"; }

    TempDir tmp_;
    // Later than the seconds in all the old backup names used below and with as many digits, so
    // that today's backup sorts last by name as well as by time.
    std::int64_t now_ = 2000000000;
    std::unique_ptr<ScopedEnv> appdata_;
};

}  // namespace

TEST_F(Store, NoDataFileAndNoLegacyFolder) {
    const auto r = commands::load_data();
    ASSERT_TRUE(r.ok) << r.error;
    // A null value means there is no document yet, which differs from an empty document: that one
    // loads as an empty text.
    EXPECT_TRUE(r.value.is_null());
    EXPECT_TRUE(fs::is_directory(dir()));
    EXPECT_TRUE(names_in(backups()).empty()) << "no backup without a data file";

    ASSERT_TRUE(commands::save_data("{\"a\":1}").ok);
    EXPECT_EQ(read_file(data()), "{\"a\":1}");
    EXPECT_EQ(names_in(dir()), (std::set<std::string>{"nusk-data.json"})) << "no temporary file remains";
}

// The store does not interpret the document: text that is not JSON, an empty one and one with a
// zero byte inside all come back as they were. The explicit length of 3 is what keeps the part
// after the zero byte.
TEST_F(Store, TextIsKeptByteForByte) {
    const std::string texts[] = {"not json at all", "{\"é\":\"日本 😀\"}\n\n", "", std::string("a\0b", 3)};
    for (const auto& t : texts) {
        ASSERT_TRUE(commands::save_data(t).ok);
        EXPECT_EQ(read_file(data()), t);
        const auto r = commands::load_data();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value, t);
    }
}

// The limit is inclusive: one byte more is refused with the old file left in place, while exactly
// TEXT_FILE_LIMIT bytes are written.
TEST_F(Store, ATextLargerThanAnImportMayBeIsRefusedAndTheFileStays) {
    ASSERT_TRUE(commands::save_data("{\"a\":1}").ok);
    std::string big(files::TEXT_FILE_LIMIT + 1, ' ');
    EXPECT_EQ(commands::save_data(big).error, commands::SAVE_TOO_LARGE);
    EXPECT_EQ(read_file(data()), "{\"a\":1}");
    big.pop_back();   // exactly the limit: written, and a file the import reads
    ASSERT_TRUE(commands::save_data(big).ok);
    EXPECT_EQ(fs::file_size(data()), files::TEXT_FILE_LIMIT);
}

TEST_F(Store, DataPathAndItsFailures) {
    auto r = commands::data_path();
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, dir().string());
    {
        // The byte 0xFF cannot appear in UTF-8, so the returned text shows U+FFFD (EF BF BD) in
        // its place. The call still succeeds.
        ScopedEnv bad("APPDATA", tmp_.str() + "/R\xff");
        r = commands::data_path();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.value, tmp_.str() + "/R\xEF\xBF\xBD/fr.ostrel-qen.ombrelune");
    }
    {
        // The roaming folder is a file: the data folder cannot be created.
        write_file(tmp_.path / "plainfile", "x");
        // All three commands need the data folder first, so each must report the same error, the
        // system's number 20 for a path that runs through a file.
        ScopedEnv file("APPDATA", (tmp_.path / "plainfile").string());
        for (const auto& res : {commands::data_path(), commands::load_data(), commands::save_data("{}")}) {
            EXPECT_FALSE(res.ok);
            EXPECT_EQ(res.error, "Not a directory (os error 20)");
        }
    }
    // With no roaming folder known at all there is no path to try, and the commands fail before
    // any file access.
    win::on_linux::load_fixture(json::parse(R"({"known_folders": {"RoamingAppData": null}})"));
    for (const auto& res : {commands::data_path(), commands::load_data(), commands::save_data("{}")}) {
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.error, "unknown path");
    }
}

TEST_F(Store, LegacyMigration) {
    struct Case {
        const char* name;
        bool legacy_data;
        // -1 stands for no backup folder at all, where 0 would be an empty one.
        int legacy_backups;
        bool legacy_subfolder;
        std::set<std::string> expected_backups;   // after data_dir, before any load
    };
    // The data file is what sets off the migration: backups without it are not taken over. A
    // subfolder among the backups is passed over while the files beside it are copied.
    const Case cases[] = {
        {"no legacy folder", false, -1, false, {}},
        {"data and three backups", true, 3, false,
         {"nusk-data-1600000001.json", "nusk-data-1600000002.json", "nusk-data-1600000003.json"}},
        {"backups without data", false, 3, false, {}},
        {"data and a sub-folder among the backups", true, 1, true, {"nusk-data-1600000001.json"}},
        {"data without a backup folder", true, -1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(roaming());
        commands::forget_store_state();   // each case is a start of its own
        if (c.legacy_data) write_file(legacy() / "nusk-data.json", "{\"legacy\":true}");
        if (c.legacy_backups >= 0) fs::create_directories(legacy() / "sauvegardes");
        for (int i = 1; i <= c.legacy_backups; ++i)
            write_file(legacy() / "sauvegardes" / ("nusk-data-160000000" + std::to_string(i) + ".json"),
                       "old " + std::to_string(i));
        if (c.legacy_subfolder) write_file(legacy() / "sauvegardes" / "archive" / "inner.json", "x");
        // Taken before the migration so that the comparison afterwards shows that no legacy file
        // was moved, changed or deleted.
        const auto before = fs::exists(legacy()) ? snapshot(legacy()) : std::map<std::string, std::string>{};

        const auto d = commands::data_dir();
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.path, dir().string());
        EXPECT_EQ(fs::exists(data()), c.legacy_data);
        if (c.legacy_data) {
            EXPECT_EQ(read_file(data()), "{\"legacy\":true}");
        }
        EXPECT_EQ(names_in(backups()), c.expected_backups);
        // The backups' contents have to arrive too: a file with the right name but nothing in it
        // would fail here.
        for (const auto& b : c.expected_backups) EXPECT_EQ(read_file(backups() / b).substr(0, 4), "old ");
        if (!before.empty()) {
            EXPECT_EQ(snapshot(legacy()), before) << "the legacy folder is only read";
        }
        // Nothing of the migration's own is left behind.
        for (const auto& n : names_in(dir())) EXPECT_TRUE(n == "nusk-data.json" || n == "sauvegardes") << n;

        if (c.legacy_data) {
            const auto r = commands::load_data();
            ASSERT_TRUE(r.ok);
            EXPECT_EQ(r.value, "{\"legacy\":true}");
            // The first load adds a backup of its own to the migrated ones, so three become four,
            // the new one named after the clock's second.
            EXPECT_EQ(names_in(backups()).size(), c.expected_backups.size() + 1);
            EXPECT_TRUE(names_in(backups()).count("nusk-data-2000000000.json"));
        }
    }
}

TEST_F(Store, MigrationRunsAgainOnlyWhileTheDataFileIsMissing) {
    write_file(legacy() / "nusk-data.json", "legacy");
    ASSERT_TRUE(commands::save_data("mine").ok);   // data_dir migrates, then the save replaces it
    EXPECT_EQ(read_file(data()), "mine");
    ASSERT_TRUE(commands::data_dir().ok);
    EXPECT_EQ(read_file(data()), "mine") << "an existing data file is never replaced by the legacy one";
    // Removing the file brings the legacy document back, which shows that the decision rests on
    // the data file being there and not on a record of an earlier migration.
    fs::remove(data());
    ASSERT_TRUE(commands::data_dir().ok);
    EXPECT_EQ(read_file(data()), "legacy");
}

// The document must appear under its final name only once it is complete. Each thread reports the
// size it found, and anything short of the full 16 MiB means that it saw a copy in progress.
TEST_F(Store, ConcurrentCallersNeverSeeAHalfCopiedDocument) {
    const std::string big(16 << 20, 'L');
    write_file(legacy() / "nusk-data.json", big);
    const std::string file = data().string();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Callers arriving while the copy runs: the data file's name appears,
        // and data_dir answers at once without migrating. They look every
        // 50 µs, many times over during a 16 MiB copy, and sleep in between
        // rather than spin: four spinning callers hold two cores away from
        // the copy they wait for.
        fs::remove_all(dir());
        // Zero marks a thread that gave up or whose call failed, so it cannot pass for a success.
        // Each thread writes to its own slot, which is why no lock is needed.
        std::vector<std::size_t> late(4, 0);
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < late.size(); ++t)
            threads.emplace_back([&, t] {
                struct stat st;
                const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                while (::stat(file.c_str(), &st) != 0) {
                    if (std::chrono::steady_clock::now() > give_up) return;   // never appeared: reported below
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
                if (commands::data_dir().ok && ::stat(file.c_str(), &st) == 0)
                    late[t] = static_cast<std::size_t>(st.st_size);
            });
        // This call does the copying while the four threads above wait for the name to appear.
        ASSERT_TRUE(commands::data_dir().ok);
        for (auto& th : threads) th.join();
        for (auto n : late) EXPECT_EQ(n, big.size());

        // Callers that all find no data file and migrate at once.
        fs::remove_all(dir());
        // These six do not wait for the name, so several may start the migration together, and
        // each must still find the whole document once its own call returns.
        std::vector<std::size_t> together(6, 0);
        threads.clear();
        for (std::size_t t = 0; t < together.size(); ++t)
            threads.emplace_back([&, t] {
                if (commands::data_dir().ok) together[t] = read_file(file).size();
            });
        for (auto& th : threads) th.join();
        for (auto n : together) EXPECT_EQ(n, big.size());
    }
}

// Ten backups are kept, the new one included. Ten old ones and the new make eleven, so number 1
// goes. Fifteen old ones make sixteen, so 1 to 6 go and 7 to 15 stay beside the new one. Files
// with foreign names are not counted.
TEST_F(Store, BackupPruning) {
    // The numbers all have the same length, so sorting the names as text also sorts them by age.
    const auto old = [](int i) { return "nusk-data-" + std::to_string(1900000000 + i) + ".json"; };
    const auto olds = [&](int from, int to) {
        std::set<std::string> s;
        for (int i = from; i <= to; ++i) s.insert(old(i));
        return s;
    };
    // Takes the set by value, so the caller's own is left unchanged.
    const auto with = [](std::set<std::string> s, std::initializer_list<std::string> more) {
        s.insert(more);
        return s;
    };
    const std::string fresh = "nusk-data-2000000000.json";
    struct Case {
        const char* name;
        std::set<std::string> files_before;
        std::set<std::string> folders_before;
        std::set<std::string> after;
    };
    // In the subfolder case ten old files, "archive" and the new backup make twelve entries, two
    // too many. "archive" sorts first and cannot be removed as a file, so it stays on disk, and
    // old number 1 goes with it off the list, leaving eleven names.
    const Case cases[] = {
        {"nine old: nothing deleted", olds(1, 9), {}, with(olds(1, 9), {fresh})},
        {"ten old: the oldest goes", olds(1, 10), {}, with(olds(2, 10), {fresh})},
        {"fifteen old: five go", olds(1, 15), {}, with(olds(7, 15), {fresh})},
        {"a foreign file sorting first neither counts nor goes", with(olds(1, 10), {"0-notes.txt"}), {},
         with(olds(2, 10), {fresh, "0-notes.txt"})},
        {"a foreign file sorting last neither counts nor goes", with(olds(1, 10), {"zz.txt"}), {},
         with(olds(2, 10), {fresh, "zz.txt"})},
        {"copies taken before an import count among the ten", with(olds(3, 10), {"nusk-data-1900000001-avant-import.json",
                                                                                "nusk-data-1900000002-avant-import-2.json"}),
         {}, with(olds(3, 10), {fresh, "nusk-data-1900000002-avant-import-2.json"})},
        {"a sub-folder counts, cannot be deleted as a file, and leaves the list", olds(1, 10), {"archive"},
         with(olds(2, 10), {fresh, "archive"})},
        {"a backup of the same second is replaced", with(olds(1, 9), {fresh}), {}, with(olds(1, 9), {fresh})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(roaming());
        commands::forget_store_state();
        write_file(data(), "current");
        for (const auto& f : c.files_before) write_file(backups() / f, "older");
        // Empty: deleting it as a folder would succeed, as a file it fails.
        for (const auto& d : c.folders_before) fs::create_directories(backups() / d);
        const auto r = commands::load_data();
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(names_in(backups()), c.after);
        // The existing files hold "older", so "current" also proves that a backup already made in
        // the same second was overwritten.
        EXPECT_EQ(read_file(backups() / fresh), "current");
    }
}

// Every window loads the document when it opens; the backups are the copies
// of the last starts, not of the last openings.
TEST_F(Store, OneBackupPerStartAndOnlyOfNewContent) {
    write_file(data(), "v1");
    // Nine loads ten seconds apart bring the clock to 2000000090, yet there is one backup, dated
    // from the first load.
    for (int opening = 0; opening < 9; ++opening) {
        ASSERT_TRUE(commands::load_data().ok);
        now_ += 10;
    }
    EXPECT_EQ(names_in(backups()), (std::set<std::string>{"nusk-data-2000000000.json"}));
    commands::forget_store_state();   // the next start, the document unchanged
    ASSERT_TRUE(commands::load_data().ok);
    // A new start alone does not bring a new copy: the document still matches the backup that is
    // already there.
    EXPECT_EQ(names_in(backups()).size(), 1u);
    commands::forget_store_state();
    write_file(data(), "v2");
    ASSERT_TRUE(commands::load_data().ok);
    EXPECT_EQ(names_in(backups()), (std::set<std::string>{"nusk-data-2000000000.json", "nusk-data-2000000090.json"}));
    EXPECT_EQ(read_file(backups() / "nusk-data-2000000090.json"), "v2");

    // The copy before an import holds what the page gives, one per import,
    // two within one second included.
    const auto first = commands::backup_data("board before import");
    const auto second = commands::backup_data("board before the second import");
    ASSERT_TRUE(first.ok && second.ok) << first.error << second.error;
    EXPECT_EQ(first.value, (backups() / "nusk-data-2000000090-avant-import.json").string());
    EXPECT_EQ(second.value, (backups() / "nusk-data-2000000090-avant-import-2.json").string());
    EXPECT_EQ(read_file(first.value.get<std::string>()), "board before import");
    EXPECT_EQ(read_file(second.value.get<std::string>()), "board before the second import");
}

namespace {

// One hostile starting state: `plant` prepares it in the data folder, with `outside` as the place
// its links lead to.
struct Planted {
    const char* name;
    std::function<void(const fs::path& dir, const fs::path& outside)> plant;
    std::string refusal;   // the start of the French refusal, or empty when the store goes on
};

}  // namespace

// Names in the data folder that lead elsewhere, or a folder others could
// have prepared: nothing outside the folder is read through, written or
// deleted, and a folder that cannot be trusted is refused with what to fix.
TEST_F(Store, PlantedNamesNeverReachOutsideTheFolder) {
    // Lies beside the roaming folder and not in it, so any change here means that the store
    // followed a link out of its own folder.
    const fs::path outside = tmp_.path / "outside";
    // The first argument is where the link leads, the second where it is placed. Missing parent
    // folders are made on the way.
    const auto link = [](const fs::path& target, const fs::path& at) {
        fs::create_directories(at.parent_path());
        fs::create_symlink(target, at);
    };
    const std::vector<Planted> cases = {
        {"a link at the data file", [&](auto dir, auto out) { link(out / "secret.txt", dir / "nusk-data.json"); }, ""},
        {"a link at the temporary file", [&](auto dir, auto out) { link(out / "secret.txt", dir / "nusk-data.json.tmp"); }, ""},
        {"a pipe at the temporary file",
         [&](auto dir, auto) {
             // Opening a pipe for writing waits until someone reads from it, so a store that
             // simply opened the leftover name would hang here.
             fs::create_directories(dir);
             ASSERT_EQ(::mkfifo((dir / "nusk-data.json.tmp").c_str(), 0600), 0);
         },
         ""},
        {"sauvegardes linked to another folder", [&](auto dir, auto out) { link(out, dir / "sauvegardes"); }, ""},
        {"links at the coming backup's name and at an old one's",
         [&](auto dir, auto out) {
             link(out / "secret.txt", dir / "sauvegardes" / "nusk-data-2000000000.json");
             // Twelve old backups exceed the ten that are kept, and the oldest, 1900000011, is
             // then swapped for a link. Pruning therefore has to remove that link, and must remove
             // the link itself and not the file behind it.
             for (int i = 1; i <= 12; ++i)
                 write_file(dir / "sauvegardes" / ("nusk-data-19000000" + std::to_string(10 + i) + ".json"), "old");
             fs::remove(dir / "sauvegardes" / "nusk-data-1900000011.json");
             link(out / "secret.txt", dir / "sauvegardes" / "nusk-data-1900000011.json");
         },
         ""},
        {"the data folder linked to another folder",
         [&](auto dir, auto out) { link(out, dir); }, "Le dossier de données « " + dir().string() + " » est un lien symbolique"},
        {"a data folder open to everyone",
         [&](auto dir, auto) {
             fs::create_directories(dir);
             fs::permissions(dir, fs::perms(0777));
         },
         "Le dossier de données « " + dir().string() + " » peut être modifié par d'autres utilisateurs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp_.path);
        commands::forget_store_state();
        // Thirty files named like backups and older than the rest: a pruning that went through a
        // linked backup folder would delete most of them.
        for (int i = 0; i < 30; ++i) write_file(outside / ("nusk-data-17000000" + std::to_string(10 + i) + ".json"), "theirs");
        write_file(outside / "secret.txt", "secret");
        c.plant(dir(), outside);
        // Supplies a document where the case did not plant something under that name. exists()
        // follows links and says no for a dangling one, hence the extra test for a link. Refused
        // cases are left as planted.
        if (!fs::exists(data()) && !fs::is_symlink(data()) && c.refusal.empty()) write_file(data(), R"({"mine":1})");
        const auto before = snapshot(outside);

        const auto loaded = commands::load_data();
        // The load's outcome differs between the cases that go on, so there it is the save that
        // must succeed. Where a refusal is expected, both are checked.
        const auto saved = commands::save_data(R"({"mine":2})");
        if (c.refusal.empty()) {
            EXPECT_TRUE(saved.ok) << saved.error;
            // The save must replace a planted link with a regular file and not write through it to
            // the target.
            EXPECT_FALSE(fs::is_symlink(data()));
            EXPECT_EQ(read_file(data()), R"({"mine":2})");
        } else {
            for (const auto& r : std::vector<CommandResult>{loaded, saved, commands::data_path()}) {
                EXPECT_FALSE(r.ok);
                // Searching backwards from position 0 can match just at the start, so this asks
                // whether the message begins with the expected text.
                EXPECT_EQ(r.error.rfind(c.refusal, 0), 0u) << r.error;
            }
            EXPECT_EQ(commands::data_folder_refusal().value_or(""), saved.error);
        }
        EXPECT_EQ(snapshot(outside), before) << "nothing outside the folder changes";
    }

    if (::geteuid() != 0) GTEST_SKIP() << "another user's folder needs root to make";
    fs::remove_all(tmp_.path);
    fs::create_directories(dir());
    fs::permissions(dir(), fs::perms(0777));
    // The folder is also still open to everyone. The expected message speaks of the owner, so the
    // ownership check has to come before the one on permissions.
    ASSERT_EQ(::chown(dir().c_str(), 12345, 12345), 0);
    const auto r = commands::save_data("{}");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.rfind("Le dossier de données « " + dir().string() + " » appartient à un autre utilisateur (numéro 12345)", 0), 0u)
        << r.error;
    EXPECT_FALSE(fs::exists(data()));
}

// Another program's write to the data file while the program runs, in place
// or by a rename over it, is kept beside it by the next save, which says where.
TEST_F(Store, AnotherProgramsVersionIsKeptBesideTheFile) {
    write_file(data(), R"({"v":1})");
    // The load lets the store know the file's present state, against which the next save tells its
    // own version from another program's.
    ASSERT_TRUE(commands::load_data().ok);
    auto r = commands::save_data(R"({"v":2})");
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.value.is_null()) << "its own earlier version is no other program's";

    // Overwrites the same file, whereas the second half of the test puts a different file under
    // the name. Both must be noticed.
    write_file(data(), R"({"editor":true})");   // in place
    now_ += 1;
    r = commands::save_data(R"({"v":3})");
    ASSERT_TRUE(r.ok);
    const fs::path in_place = dir() / "nusk-data.json.autre-2000000001";
    // The save returns the path of the version it set aside, where an ordinary save returns null.
    // The name ends in the clock's second.
    EXPECT_EQ(r.value, in_place.string());
    EXPECT_EQ(read_file(in_place), R"({"editor":true})");
    EXPECT_EQ(read_file(data()), R"({"v":3})");

    write_file(dir() / "sync.tmp", R"({"synced":true})");   // by a rename over it
    fs::rename(dir() / "sync.tmp", data());
    now_ += 1;
    r = commands::save_data(R"({"v":4})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, (dir() / "nusk-data.json.autre-2000000002").string());
    EXPECT_EQ(read_file(dir() / "nusk-data.json.autre-2000000002"), R"({"synced":true})");

    // Deleted or emptied by another program: nothing worth keeping.
    fs::remove(data());
    r = commands::save_data(R"({"v":5})");
    EXPECT_TRUE(r.ok && r.value.is_null());
    write_file(data(), "");
    r = commands::save_data(R"({"v":6})");
    EXPECT_TRUE(r.ok && r.value.is_null());
    EXPECT_EQ(read_file(data()), R"({"v":6})");
}

// A save of the bytes the file holds writes nothing: the file keeps its
// inode and time (the page saves its document at each start), and a change
// by another program after it is still told apart.
TEST_F(Store, TheSameBytesAreNotWrittenAgain) {
    struct stat st {};
    // The inode together with the modification time in nanoseconds: a rewrite in place would
    // change the time, a replacement by a new file the inode.
    auto identity = [&] {
        EXPECT_EQ(::stat(data().c_str(), &st), 0);
        return std::make_pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    };
    write_file(data(), R"({"v":1})");
    ASSERT_TRUE(commands::load_data().ok);
    const auto first = identity();
    // Twice, because the first save that writes nothing must also leave the store knowing the
    // file, or the second would take it for another program's.
    for (int i = 0; i < 2; ++i) {
        auto r = commands::save_data(R"({"v":1})");
        ASSERT_TRUE(r.ok && r.value.is_null());
        EXPECT_EQ(identity(), first);
    }
    EXPECT_EQ(names_in(dir()), (std::set<std::string>{"nusk-data.json", "sauvegardes"}));

    ASSERT_TRUE(commands::save_data(R"({"v":2})").ok);
    // A changed document comes in as a new file made while the old one still exists, so the two
    // cannot share an inode.
    EXPECT_NE(identity().first, first.first);
    EXPECT_EQ(read_file(data()), R"({"v":2})");

    // Another program's version, then the same bytes again: kept beside, then written.
    write_file(data(), R"({"editor":true})");
    // These are the bytes the store saved last, yet the file now holds something else. Comparing
    // with the last save alone would skip the write and leave the other program's text in place.
    auto r = commands::save_data(R"({"v":2})");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, (dir() / "nusk-data.json.autre-2000000000").string());
    EXPECT_EQ(read_file(data()), R"({"v":2})");
}

// A document that is not valid UTF-8 fails to load, but its exact bytes are kept under a name
// ending in the clock's second. That copy must survive the save which then replaces the data file.
TEST_F(Store, UnusableDataFileIsKeptAsideAndNotBackedUp) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"invalid UTF-8", "{\"a\":\"\xff\xfe\"}"},
        {"UTF-16 with a byte-order mark", std::string("\xff\xfe{\0}\0", 6)},
        {"a truncated sequence", "{\"a\":\"\xe2\x82\"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(roaming());
        write_file(data(), c.bytes);
        const auto r = commands::load_data();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "stream did not contain valid UTF-8");
        // Unusable bytes must not enter the backups, where they would take one of the ten places.
        EXPECT_TRUE(names_in(backups()).empty()) << "no backup";
        const fs::path kept = dir() / "nusk-data.json.illisible-2000000000";
        EXPECT_EQ(read_file(kept), c.bytes);
        // The page's fallback then saves over the data file: the original survives.
        ASSERT_TRUE(commands::save_data("{}").ok);
        EXPECT_EQ(read_file(kept), c.bytes);
    }
}

TEST_F(Store, ANonRegularDataFileFailsWithoutBlocking) {
    fs::create_directories(dir());
    // Opening a pipe for reading waits for a writer, so a plain open would hang the test. The load
    // must notice what kind of file it is and fail.
    ASSERT_EQ(::mkfifo(data().c_str(), 0600), 0);
    const auto r = commands::load_data();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "ce chemin ne désigne pas un fichier ordinaire");
    EXPECT_TRUE(fs::exists(dir() / "nusk-data.json.illisible-2000000000"));
}

// A write that the system stops half-way (the file-size limit, which holds for
// root too) leaves the old document whole.
TEST_F(Store, AnInterruptedSaveLeavesTheOldDocument) {
    ASSERT_TRUE(commands::save_data("old document").ok);
    struct rlimit old_limit;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // By default this signal ends the process. When it is ignored, the write that crosses the
    // limit returns error 27 instead, which the store can handle.
    const auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be put
    // back without special rights.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100000 bytes run into the 4096-byte limit part of the way through. The limit and the signal
    // handler are restored before any check, since the limit covers each file this process writes.
    const auto r = commands::save_data(std::string(100000, 'N'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    ::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "File too large (os error 27)");
    EXPECT_EQ(read_file(data()), "old document");
    EXPECT_FALSE(fs::exists(dir() / "nusk-data.json.tmp")) << "a partial temporary file is not kept";
}

TEST_F(Store, AFailedRenameKeepsTheDocumentAndLeavesNoTemporaryFile) {
    // A data-file name that a file cannot be renamed over.
    write_file(data() / "inside", "x");
    // The data file's name is a folder here, so the new text can be written to its temporary file
    // but the final rename fails with error 21. The temporary file must then be removed.
    const auto r = commands::save_data("new text");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Is a directory (os error 21)");
    EXPECT_FALSE(fs::exists(dir() / "nusk-data.json.tmp"));
    EXPECT_EQ(read_file(data() / "inside"), "x");
    fs::remove_all(data());
    // With the obstacle gone the next save works, so the earlier failure left nothing behind that
    // blocks it.
    ASSERT_TRUE(commands::save_data("newer").ok);
    EXPECT_EQ(read_file(data()), "newer");
    EXPECT_FALSE(fs::exists(dir() / "nusk-data.json.tmp"));
}

namespace {

// Returns the permission bits without the file type. A missing path gives 0, which equals none of
// the expected modes, so the checks fail on it.
mode_t mode_of(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
}

// The usual umask, which lets every user read what is created with the defaults.
struct Umask {
    // umask() returns the previous mask as it sets the new one, so this single line both applies
    // 022 and remembers what the destructor has to restore. Under 022 the defaults would be 0755
    // and 0644, so 0700 and 0600 must come from the store itself.
    mode_t old = ::umask(022);
    ~Umask() { ::umask(old); }
};

}  // namespace

TEST_F(Store, TheFolderTheDocumentAndItsBackupsAreTheUsersAlone) {
    Umask mask;
    // A first start: every folder from the roaming one down is made.
    fs::remove_all(roaming());
    ASSERT_TRUE(commands::save_data("{\"ical\":\"https://secret\"}").ok);
    ASSERT_TRUE(commands::load_data().ok);
    // The store had to create the roaming folder too, and what it makes on the way down must be as
    // private as its own folder.
    EXPECT_EQ(mode_of(roaming()), 0700u);
    EXPECT_EQ(mode_of(dir()), 0700u);
    EXPECT_EQ(mode_of(data()), 0600u);
    EXPECT_EQ(mode_of(backups()), 0700u);
    // The loop below would pass without checking anything if there were no backup.
    ASSERT_EQ(names_in(backups()).size(), 1u);
    for (const auto& name : names_in(backups())) EXPECT_EQ(mode_of(backups() / name), 0600u) << name;

    // What an earlier version left readable by all is narrowed at the next
    // load and save, a stale temporary file included.
    for (const auto& p : {dir(), backups()}) fs::permissions(p, fs::perms(0755));
    fs::permissions(data(), fs::perms(0644));
    // Permissions given when opening a file apply just when it is created, so reusing this
    // leftover as it is would carry its 0644 over to the document.
    write_file(dir() / "nusk-data.json.tmp", "stale");
    fs::permissions(dir() / "nusk-data.json.tmp", fs::perms(0644));
    now_ += 5;
    commands::forget_store_state();   // the next start
    ASSERT_TRUE(commands::load_data().ok);
    ASSERT_TRUE(commands::save_data("{\"b\":2}").ok);
    EXPECT_EQ(mode_of(dir()), 0700u);
    EXPECT_EQ(mode_of(backups()), 0700u);
    EXPECT_EQ(mode_of(data()), 0600u);
    EXPECT_EQ(read_file(data()), "{\"b\":2}");
    ASSERT_EQ(names_in(backups()).size(), 1u) << "the same document: no second copy";
    for (const auto& name : names_in(backups())) EXPECT_EQ(mode_of(backups() / name), 0600u) << name;
}

// A held text is written by write_held_document() unless a save of that same text came first. Each
// hold replaces the one before, so 3 is what counts, and saving 2 does not settle it.
TEST_F(Store, TheHeldDocumentIsWrittenAtTheEndUnlessASaveWroteIt) {
    EXPECT_TRUE(commands::write_held_document()) << "nothing held: nothing to write";
    EXPECT_FALSE(fs::exists(data()));

    ASSERT_TRUE(commands::save_data("{\"n\":1}").ok);
    ASSERT_TRUE(commands::hold_data("{\"n\":2}").ok);
    ASSERT_TRUE(commands::hold_data("{\"n\":3}").ok);
    EXPECT_EQ(read_file(data()), "{\"n\":1}") << "holding writes nothing";
    ASSERT_TRUE(commands::save_data("{\"n\":2}").ok);   // an older save does not count for the newest
    EXPECT_TRUE(commands::write_held_document());
    EXPECT_EQ(read_file(data()), "{\"n\":3}");

    ASSERT_TRUE(commands::hold_data("{\"n\":4}").ok);
    // This save matches the held text, so nothing is left to write at the end, and the 5 put there
    // by another hand stays.
    ASSERT_TRUE(commands::save_data("{\"n\":4}").ok);
    write_file(data(), "{\"n\":5}");   // nothing is left to write over it
    EXPECT_TRUE(commands::write_held_document());
    EXPECT_EQ(read_file(data()), "{\"n\":5}");
}
