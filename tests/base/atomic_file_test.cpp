// The whole-or-nothing file replacement: the order of its steps through a
// recording file layer, what a failure at each step leaves, and the system's
// version on disk.
#include "base/atomic_file.h"

#include "platform/win/fixture_env.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

namespace {

// A file layer that records every step and fails the one named.
struct RecordingSteps : atomic_file::Steps {
    std::vector<std::string> log;
    std::string failing;

    // Logs before it fails, so a failing step still appears in the log. While `failing` is empty
    // it matches no step name and the whole run succeeds.
    std::optional<std::string> step(std::string entry, const char* name) {
        log.push_back(std::move(entry));
        if (failing == name) return std::string(name) + " failed";
        return std::nullopt;
    }
    std::optional<std::string> create(const std::string& path) override { return step("create " + path, "create"); }
    std::optional<std::string> write(std::string_view data) override {
        return step("write " + std::string(data), "write");
    }
    std::optional<std::string> flush() override { return step("flush", "flush"); }
    std::optional<std::string> close() override { return step("close", "close"); }
    // Has no result to return, so it is logged directly and cannot be made to fail.
    void remove(const std::string& path) override { log.push_back("remove " + path); }
    std::optional<std::string> rename(const std::string& from, const std::string& to) override {
        return step("rename " + from + " over " + to, "rename");
    }
    std::optional<std::string> flush_folder(const std::string& path) override {
        return step("flush folder of " + path, "flush_folder");
    }
};

// The order is what protects the data: the contents are flushed before the rename, so a crash
// cannot leave the final name on unwritten data, and the folder is flushed last so that the rename
// itself lasts. The temporary file sits beside the target, which keeps the rename within one
// folder.
const std::vector<std::string> WHOLE = {
    "create /d/data.json.tmp", "write {}", "flush", "close", "rename /d/data.json.tmp over /d/data.json",
    "flush folder of /d/data.json",
};

}  // namespace

TEST(AtomicFile, WritesFlushesRenamesThenFlushesTheFolder) {
    RecordingSteps steps;
    EXPECT_EQ(atomic_file::replace(steps, "/d/data.json", "{}"), std::nullopt);
    EXPECT_EQ(steps.log, WHOLE);
}

TEST(AtomicFile, AFailedStepStopsTheReplacementAndRemovesTheTemporaryFile) {
    struct Case {
        const char* failing;
        std::vector<std::string> log;
    };
    // What follows a failure depends on how far the run got. A failed create leaves nothing to
    // close or remove. A failed write skips the flush but still closes before removing, and a
    // failed close is not tried again. A failed folder flush comes after the rename: the new file
    // is already in place and no temporary one is left, so nothing is undone, yet the error is
    // still returned.
    const Case cases[] = {
        {"create", {"create /d/data.json.tmp"}},
        {"write", {"create /d/data.json.tmp", "write {}", "close", "remove /d/data.json.tmp"}},
        {"flush", {"create /d/data.json.tmp", "write {}", "flush", "close", "remove /d/data.json.tmp"}},
        {"close", {"create /d/data.json.tmp", "write {}", "flush", "close", "remove /d/data.json.tmp"}},
        // Whatever failed, no temporary file stays behind.
        {"rename", {"create /d/data.json.tmp", "write {}", "flush", "close", "rename /d/data.json.tmp over /d/data.json",
                    "remove /d/data.json.tmp"}},
        {"flush_folder", WHOLE},
    };
    for (const auto& c : cases) {
        RecordingSteps steps;
        steps.failing = c.failing;
        EXPECT_EQ(atomic_file::replace(steps, "/d/data.json", "{}"), std::string(c.failing) + " failed") << c.failing;
        EXPECT_EQ(steps.log, c.log) << c.failing;
    }
}

TEST(AtomicFile, TheSystemsVersionReplacesTheFileInFoldersItCreates) {
    testenv::TempDir dir;
    const auto path = dir.path / "un" / "deux" / "entree.desktop";
    ASSERT_EQ(atomic_file::write_file_atomic(path, "premier"), std::nullopt);
    // The first write had to make both folders; this one finds them and the target already there,
    // so it covers replacing an existing file.
    ASSERT_EQ(atomic_file::write_file_atomic(path, "second"), std::nullopt);
    EXPECT_EQ(testenv::read_file(path), "second");
    EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // umask can only be read by setting it, so the lambda sets 0 and puts the old mask back at
    // once. With a mask of 022 the expected mode is 0644, with 077 it is 0600.
    EXPECT_EQ(st.st_mode & 0777, 0644u & ~[] { const mode_t m = ::umask(0); ::umask(m); return m; }());
    // A file where a folder must be made: the system's error.
    testenv::write_file(dir.path / "fichier", "x");
    // "fichier" is a regular file, so "sous" cannot be made under it. Only the presence of an
    // error is checked, not its text.
    EXPECT_NE(atomic_file::write_file_atomic(dir.path / "fichier" / "sous" / "f", "y"), std::nullopt);
}
