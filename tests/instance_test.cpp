// The single-instance guard of the data folder: a later claim reaches the
// holder and has it show its board; a holder that does not answer is
// reported, never run beside; once the holder has ended, the next claim holds.
#include "instance.h"

#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

using testenv::TempDir;
using namespace std::chrono_literals;

namespace {

// A child process that claims the folder and holds it without serving until
// it is told to end.
struct SilentHolder {
    pid_t pid = -1;
    int go[2] = {-1, -1};
    explicit SilentHolder(const std::string& folder) {
        int ready[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const auto c = instance::claim(folder, instance::SHOW, 1s);
            const char held = c.kind == instance::Claim::Kind::First ? 'y' : 'n';
            (void)!::write(ready[1], &held, 1);
            char end;
            (void)!::read(go[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 0;
        (void)!::read(ready[0], &held, 1);
        ::close(ready[0]);
        if (held != 'y') pid = -1;
    }
    void end() {
        (void)!::write(go[1], "x", 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }
    ~SilentHolder() {
        if (pid > 0) end();
    }
};

}  // namespace

TEST(Instance, ALaterCopyReachesTheHolderOrHoldsOnceItHasEnded) {
    TempDir dir;
    const std::string folder = dir.str();
    {
        SilentHolder holder(folder);
        ASSERT_GT(holder.pid, 0) << "the child holds the folder";
        // It holds the lock but answers nobody: reported, not run beside.
        const auto late = instance::claim(folder, instance::SHOW, 300ms);
        EXPECT_EQ(late.kind, instance::Claim::Kind::Running);
        EXPECT_EQ(late.error, "pas de réponse");
        holder.end();
    }
    // The holder ended (its lock went with it): this process holds the folder now.
    const auto first = instance::claim(folder, instance::SHOW, 1s);
    ASSERT_EQ(first.kind, instance::Claim::Kind::First) << first.error;
    EXPECT_EQ(first.error, "");
    EXPECT_EQ(testenv::read_file(dir.path / instance::LOCK_FILE).rfind("@fr.ostrel-qen.ombrelune/", 0), 0u);
    EXPECT_EQ(std::filesystem::status(dir.path / instance::LOCK_FILE).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    std::atomic<int> shows{0};
    instance::serve([&] { ++shows; });
    // Another open of the lock file is another claim, as from another process.
    struct Case {
        const char* request;
        int shows_after;
    };
    for (const Case c : {Case{instance::SHOW, 1}, Case{instance::HELLO, 1}, Case{instance::SHOW, 2}}) {
        const auto later = instance::claim(folder, c.request, 5s);
        EXPECT_EQ(later.kind, instance::Claim::Kind::Running) << c.request;
        EXPECT_EQ(later.error, "") << c.request;
        // The answer comes after the show.
        EXPECT_EQ(shows.load(), c.shows_after) << c.request;
    }
}

TEST(Instance, AFolderWithoutALockFileRunsUnguarded) {
    TempDir dir;
    const auto c = instance::claim((dir.path / "absent").string(), instance::SHOW, 1s);
    EXPECT_EQ(c.kind, instance::Claim::Kind::Unguarded);
    EXPECT_EQ(c.error, "No such file or directory (os error 2)");
}

// Whatever another program put at the lock's name, the guard holds: the first
// claim takes a regular file of its own there, the next one finds it taken,
// and the file the name led to is left as it was.
TEST(Instance, APlantedLockNameNeitherDisablesTheGuardNorReachesElsewhere) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*plant)(const fs::path& lock, const fs::path& outside);
    };
    const Case cases[] = {
        {"a link to another file", [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside, lock); }},
        {"a dangling link", [](const fs::path& lock, const fs::path& outside) { fs::create_symlink(outside.string() + ".none", lock); }},
        {"a named pipe", [](const fs::path& lock, const fs::path&) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }},
        {"a second name of another file", [](const fs::path& lock, const fs::path& outside) { fs::create_hard_link(outside, lock); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path folder = dir.path / "data";
        fs::create_directories(folder);
        const fs::path outside = dir.path / "elsewhere.txt";
        testenv::write_file(outside, "not the lock's");
        c.plant(folder / instance::LOCK_FILE, outside);
        SilentHolder holder(folder.string());
        ASSERT_GT(holder.pid, 0) << "the first claim holds the folder";
        const auto late = instance::claim(folder.string(), instance::SHOW, 300ms);
        EXPECT_EQ(late.kind, instance::Claim::Kind::Running) << late.error;
        EXPECT_EQ(testenv::read_file(outside), "not the lock's");
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / instance::LOCK_FILE)));
        holder.end();
    }
}
