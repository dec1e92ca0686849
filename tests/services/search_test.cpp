// The bounded file-name search: its bounds and the order of the walk, on the
// Linux backend. What every platform shares (words, types, depth, links,
// the failure) is in the shared table (platform/win/command_cases.h).
#include "services/search.h"

#include "platform/win/fixture_env.h"

#include <dirent.h>

#include <cstring>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using testenv::TempDir;
using testenv::write_file;

namespace {

// The names of a folder in the order the system lists them.
std::vector<std::string> listing_order(const fs::path& dir) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.c_str());
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.push_back(e->d_name);
    ::closedir(d);
    return out;
}

std::vector<std::string> names_of(const json& list) {
    std::vector<std::string> out;
    for (const auto& e : list) out.push_back(e["name"].get<std::string>());
    return out;
}

class Search : public testenv::LinuxLayerTest {
protected:
    TempDir tmp_;
};

}  // namespace

// One folder of many entries: what the walk answers is exactly the matching
// names among the first entries examined, in listing order.
TEST_F(Search, BoundsOnEntriesExaminedAndResults) {
    struct Case {
        const char* name;
        int files;            // named "f<i>", every 80th "cible-<i>"
        int dot_files;        // named ".h<i>": examined, never answered
        std::string query;
        std::size_t examined;   // the walk's bound on entries
        std::size_t results;    // the walk's bound on answers
    };
    const Case cases[] = {
        {"25000 entries: the walk stops after 20000", 25000, 0, "cible", 20000, 500},
        {"dot-named entries count towards the 20000", 8000, 20000, "cible", 20000, 500},
        {"at most 500 answers", 700, 0, "", 20000, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = tmp_.path / "many";
        fs::remove_all(dir);
        fs::create_directories(dir);
        for (int i = 0; i < c.files; ++i)
            write_file(dir / ((i % 80 == 0 ? "cible-" : "f") + std::to_string(i)), "");
        for (int i = 0; i < c.dot_files; ++i) write_file(dir / (".h" + std::to_string(i)), "");

        std::vector<std::string> expected;
        std::size_t examined = 0;
        for (const auto& n : listing_order(dir)) {
            if (expected.size() == c.results || ++examined > c.examined) break;
            if (n[0] != '.' && n.find(c.query) != std::string::npos) expected.push_back(n);
        }
        const auto r = commands::search_dir(dir.string(), c.query, {}, false);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(names_of(r.value), expected);
        EXPECT_LE(r.value.size(), commands::SEARCH_MAX_RESULTS);
    }
}

TEST_F(Search, TheFolderPushedLastIsListedNext) {
    const fs::path root = tmp_.path / "racine";
    for (const char* sub : {"alpha", "beta", "gamma"}) {
        write_file(root / sub / (std::string(sub) + "-1.txt"), "");
        write_file(root / sub / (std::string(sub) + "-2.txt"), "");
    }
    write_file(root / "seul.txt", "");
    std::vector<std::string> expected = listing_order(root);   // the root's own entries first
    std::vector<std::string> pushed;
    for (const auto& n : expected)
        if (fs::is_directory(root / n)) pushed.push_back(n);
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it)
        for (const auto& n : listing_order(root / *it)) expected.push_back(n);
    const auto r = commands::search_dir(root.string(), "", {}, false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(names_of(r.value), expected);
}

TEST_F(Search, DotNamedFoldersAreNeitherAnsweredNorEntered) {
    const fs::path root = tmp_.path / "racine";
    write_file(root / ".git" / "rapport.txt", "");
    write_file(root / "visible" / ".rapport.txt", "");
    write_file(root / "visible" / "rapport.txt", "");
    const auto r = commands::search_dir(root.string(), "rapport", {}, false);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(names_of(r.value), (std::vector<std::string>{"rapport.txt"}));
    EXPECT_EQ(r.value[0]["path"], (root / "visible" / "rapport.txt").string());
}

TEST_F(Search, ExtensionsAreComparedExactly) {
    const fs::path root = tmp_.path / "racine";
    for (const char* n : {"archive.tar.gz", "gz", "notes.", "Photo.JPEG", "photo.jpg", ".profile"}) write_file(root / n, "");
    struct Case {
        std::vector<std::string> exts;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {{"gz"}, {"archive.tar.gz"}},           // the text after the last "."; "gz" alone has none
        {{"jpeg", "jpg"}, {"Photo.JPEG", "photo.jpg"}},
        {{"JPG"}, {}},                           // the list is not lower-cased
        {{""}, {"notes."}},                      // an empty extension after a final "."
    };
    for (const auto& c : cases) {
        const auto r = commands::search_dir(root.string(), "", c.exts, false);
        ASSERT_TRUE(r.ok);
        const auto got = names_of(r.value);
        EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.names) << testing::PrintToString(c.exts);
    }
}

TEST_F(Search, SearchesRunSideBySide) {
    const fs::path root = tmp_.path / "racine";
    for (int d = 0; d < 5; ++d)
        for (int f = 0; f < 40; ++f) write_file(root / ("d" + std::to_string(d)) / ("rapport " + std::to_string(f)), "");
    const auto alone = commands::search_dir(root.string(), "rapport", {}, false);
    ASSERT_TRUE(alone.ok);
    ASSERT_EQ(alone.value.size(), 200u);
    std::vector<CommandResult> results(6);
    std::vector<std::thread> threads;
    for (auto& r : results) threads.emplace_back([&] { r = commands::search_dir(root.string(), "rapport", {}, false); });
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r.value, alone.value);
}
