// Target inspection: the kinds, the icon script's command line and
// environment, the handling of every way the script can answer, and the queue
// of children (at most four at once, never on a task worker, ended past the
// time limit).
#include "platform/win/icon_script.h"
#include "board/inspect.h"
#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "platform/win/png_probe.h"
#include "platform/win/linux/child_process.h"
#include "platform/win/fixture_env.h"
#include "platform/win/text.h"
#include "runtime.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testenv::TempDir;
using Status = win::ProgramOutput::Status;

// The expected answer of an inspection; without a second argument the icon is null, as for
// folders, addresses, missing targets and failed scripts.
json result(const char* kind, json icon = nullptr) { return json{{"kind", kind}, {"icon", std::move(icon)}}; }

class Inspect : public testenv::LinuxLayerTest {
protected:
    TempDir tmp;

    void SetUp() override {
        LinuxLayerTest::SetUp();
        fs::create_directories(tmp.path / "dossier");
        testenv::write_file(tmp.path / "notes.txt", "du texte");
    }
    // The icon time limit outlives a test, and one test lowers it to 100 ms. It is put back here
    // so that later scripts get their normal time.
    void TearDown() override {
        board::set_icon_time_limit(board::ICON_TIME_LIMIT);
        LinuxLayerTest::TearDown();
    }

    std::string p(const std::string& rel) const { return (tmp.path / rel).string(); }

    // Loads a fixture that picks how the model powershell behaves. The tests call it before the
    // inspection it should affect.
    void set_mode(const std::string& mode) {
        win::on_linux::load_fixture(json{{"programs", {{"effects", "record"}, {"powershell", {{"mode", mode}}}}}});
    }

    // Runs the command directly and waits for its answer. A target that is missing or has no icon
    // is still a successful answer, so a failure here fails the test.
    json inspect(const std::string& target) {
        const auto r = commands::inspect(target);
        EXPECT_TRUE(r.ok) << r.error;
        return r.value;
    }

    // Keeps only the powershell launches, in the order they were recorded; the tests match them by
    // index with the targets they inspected.
    std::vector<win::ProgramLaunch> powershell_runs() {
        std::vector<win::ProgramLaunch> out;
        for (const auto& l : win::on_linux::started_programs())
            if (l.program == "powershell") out.push_back(l);
        return out;
    }
};

TEST_F(Inspect, KindsFollowTheTargetExactlyAsGiven) {
    fs::create_directory_symlink(tmp.path / "dossier", tmp.path / "lien-dossier");
    fs::create_symlink(tmp.path / "notes.txt", tmp.path / "lien-notes");
    // The link's target does not exist, so following it finds nothing and the kind is "missing"
    // although the link itself is there.
    fs::create_symlink(tmp.path / "nulle-part", tmp.path / "lien-casse");
    // A real folder whose path holds "://": only the text counts.
    fs::create_directories(tmp.path / "ftp:" / "x" / "y");
    struct Row {
        std::string target;
        const char* kind;
    };
    const Row rows[] = {
        {"ftp://x/y", "url"},
        {"https://exemple.fr/page?q=1", "url"},
        {"mailto:toi@exemple.fr", "missing"},   // no "://": looked up as a path
        {p("ftp://x/y"), "url"},
        {"x://" + p("dossier"), "url"},
        {p("dossier"), "dir"},
        {p("dossier") + "/", "dir"},
        {p("lien-dossier"), "dir"},
        {p("notes.txt"), "file"},
        {p("lien-notes"), "file"},
        {p("notes.txt "), "missing"},
        {" " + p("notes.txt"), "missing"},
        {p("dossier "), "missing"},
        {p("lien-casse"), "missing"},
        {p("nulle-part.txt"), "missing"},
        {"", "missing"},
        {p("notes.txt") + std::string("\0.pdf", 5), "missing"},   // the system would read a shorter path
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("target \"" + row.target + "\"");
        // The classifier and the whole command are checked on the same target, so the two cannot
        // drift apart.
        EXPECT_STREQ(board::kind_name(board::classify_target(row.target)), row.kind);
        const json r = inspect(row.target);
        EXPECT_EQ(r["kind"], row.kind);
        // Exactly "kind" and "icon": the icon key is present even when its value is null.
        EXPECT_EQ(r.size(), 2u);
        if (std::string(row.kind) != "file") {
            EXPECT_TRUE(r["icon"].is_null());
        }
    }
    // Only the two files ran the icon script.
    const auto runs = powershell_runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].env, (std::vector<std::pair<std::string, std::string>>{{"NUSK_PATH", p("notes.txt")}}));
    // The link's own path is handed to the script, not the path of the file it points to.
    EXPECT_EQ(runs[1].env, (std::vector<std::pair<std::string, std::string>>{{"NUSK_PATH", p("lien-notes")}}));
}

TEST_F(Inspect, AFileGetsItsDesktopIconAsA128PixelPng) {
    const json r = inspect(p("notes.txt"));
    EXPECT_EQ(r.begin().key(), "kind");   // InspectResult's key order
    EXPECT_EQ(r["kind"], "file");
    ASSERT_TRUE(r["icon"].is_string()) << r.dump();
    const auto pic = testenv::decode_picture_base64(r["icon"].get<std::string>());
    ASSERT_TRUE(pic.has_value());
    EXPECT_EQ(pic->format, "png");
    EXPECT_EQ(pic->width, 128);
    EXPECT_EQ(pic->height, 128);
}

TEST_F(Inspect, TheScriptIsEncodedAndTheTargetTravelsOnlyInTheEnvironment) {
    // Targets that would change a script or a command line they were pasted into.
    const std::vector<std::string> names = {"a b.txt", "it's.txt", "$(Remove-Item x).txt", "\"quoted\".txt",
                                            "semi;colon & pipe |.txt", "%PATH%.txt", "back`tick.txt"};
    // The files must exist: a missing target is answered without a script, and there would be no
    // launch to look at.
    for (const auto& n : names) testenv::write_file(tmp.path / n, "x");
    for (const auto& n : names) EXPECT_EQ(inspect(p(n))["kind"], "file") << n;

    const auto runs = powershell_runs();
    ASSERT_EQ(runs.size(), names.size());
    const std::string encoded = board::encoded_icon_script();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const auto& l = runs[i];
        // The arguments are compared with the same encoded script for each name, so a target that
        // leaked into the command line would break the equality. The path may appear only in
        // NUSK_PATH.
        EXPECT_EQ(l.args, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-EncodedCommand", encoded}));
        EXPECT_EQ(l.command_line, "powershell -NoProfile -NonInteractive -EncodedCommand " + encoded);
        EXPECT_EQ(l.creation_flags, win::CREATE_NO_WINDOW);
        EXPECT_EQ(l.env, (std::vector<std::pair<std::string, std::string>>{{"NUSK_PATH", p(names[i])}}));
    }
}

TEST(IconScript, TheEncodedCommandDecodesToTheScript) {
    const std::string encoded = board::encoded_icon_script();
    // Standard Base64 with its padding: a whole number of four-character groups.
    EXPECT_EQ(encoded.size() % 4, 0u);
    EXPECT_EQ(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    const auto bytes = base64::decode(encoded);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_EQ(bytes->size() % 2, 0u);
    std::u16string units;
    // Joins two bytes into one unit, low byte first: 0x41 0x00 gives 0x0041. The casts to unsigned
    // char matter where char is signed, since a byte such as 0xE9 would otherwise spread its sign
    // over the high half.
    for (std::size_t i = 0; i < bytes->size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>((*bytes)[i]) |
                                       (static_cast<unsigned char>((*bytes)[i + 1]) << 8));
    EXPECT_EQ(win::utf16_to_utf8(units), std::string(win::ICON_SCRIPT));
    // Little-endian: "A" of "Add-Type" is 0x41 0x00.
    EXPECT_EQ(bytes->substr(0, 4), std::string("A\0d\0", 4));
}

TEST(IconScript, TheRunsAnswerIsTheTrimmedOutputOfASuccessfulRun) {
    auto run = [](Status s, int code, std::string out) {
        win::ProgramOutput r;
        r.status = s;
        r.exit_code = code;
        r.output = std::move(out);
        return r;
    };
    struct Row {
        const char* label;
        win::ProgramOutput run;
        std::optional<std::string> icon;
    };
    // Only the ends are trimmed: the blank inside "iVBOR w0KGgo=" stays. The last rows show that
    // printed text counts for nothing unless the run finished with exit code 0.
    const Row rows[] = {
        {"one line", run(Status::Finished, 0, "iVBORw0KGgo=\r\n"), "iVBORw0KGgo="},
        {"blanks around", run(Status::Finished, 0, " \t\r\n iVBOR w0KGgo= \r\n\r\n"), "iVBOR w0KGgo="},
        {"Unicode blanks around", run(Status::Finished, 0, "\u00A0\u3000iVBORw0KGgo=\u2028\u0085"), "iVBORw0KGgo="},
        {"invalid UTF-8 replaced", run(Status::Finished, 0, "\xFFiVBOR\xC3\r\n"), "\uFFFDiVBOR\uFFFD"},
        {"empty", run(Status::Finished, 0, ""), std::nullopt},
        {"blanks only", run(Status::Finished, 0, " \r\n\t\u00A0"), std::nullopt},
        {"exit code 1", run(Status::Finished, 1, "iVBORw0KGgo=\r\n"), std::nullopt},
        {"exit code -1", run(Status::Finished, -1, "iVBORw0KGgo=\r\n"), std::nullopt},
        {"not started", run(Status::NotStarted, 0, ""), std::nullopt},
        {"ended at the limit", run(Status::TimedOut, 0, "iVBORw0KGgo="), std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(board::icon_from_output(row.run), row.icon) << row.label;
}

TEST_F(Inspect, EveryFailureOfTheScriptIsAFileWithoutIcon) {
    // Taken before any mode is set, because the "padded" row must yield this very icon once its
    // blanks are gone.
    const json good = inspect(p("notes.txt"));
    ASSERT_TRUE(good["icon"].is_string());
    struct Row {
        const char* mode;
        json expect;
    };
    const Row rows[] = {
        {"fail", result("file")},                  // exit code 1, whatever it printed
        {"empty", result("file")},                 // nothing printed
        {"padded", result("file", good["icon"])},  // blanks around: the same icon
        {"absent", result("file")},                // powershell cannot be started
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        set_mode(row.mode);
        EXPECT_EQ(inspect(p("notes.txt")), row.expect);
    }
}

TEST_F(Inspect, AChildPastTheTimeLimitIsEndedAndTheFileHasNoIcon) {
    set_mode("hang");
    board::set_icon_time_limit(std::chrono::milliseconds(100));
    // The counter runs on across tests, so the check is on its growth by one and not on its value.
    const unsigned ended = win::on_linux::ended_children();
    EXPECT_EQ(inspect(p("notes.txt")), result("file"));
    EXPECT_EQ(win::on_linux::ended_children(), ended + 1);
    // An ended child must give its place back; four that did not would block the queue for good.
    EXPECT_EQ(board::icon_queue_state().running, 0u);
}

// A powershell that holds every child until let go and counts how many run
// at once; each answers its own path, so answers cannot be mixed up. The
// state is shared with the model, which may still be ending when this goes.
class HeldChildren {
public:
    // The model captures its own shared pointer to the state, not this object. The state therefore
    // lives on while a child is still inside the model, even after the destructor has run.
    HeldChildren() {
        win::on_linux::set_program_model("powershell", [s = s_](const win::ProgramLaunch& l) {
            {
                std::unique_lock lock(s->m);
                ++s->started;
                ++s->running;
                // The peak is taken under the lock right after the count goes up, so a fifth child
                // running at once could not slip by unseen.
                s->most = std::max(s->most, s->running);
                s->cv.notify_all();
                // The wait gives up the mutex, so other children can enter and be counted while
                // this one is held. Each child uses one permit to leave.
                s->cv.wait(lock, [&] { return s->permits > 0; });
                --s->permits;
                --s->running;
            }
            return win::on_linux::ProgramResult{0, "icone:" + l.env.at(0).second + "\r\n", ""};
        });
    }
    // Lets the held children go even when an assertion leaves the test early; they would otherwise
    // wait until the time limit.
    ~HeldChildren() { release(); }
    // Waits until n children have started in all.
    bool wait_started(int n) {
        // Counts starts since construction, not children running now. The wait gives up after 30
        // seconds and returns false, so a stuck queue fails the test instead of hanging it.
        std::unique_lock lock(s_->m);
        return s_->cv.wait_for(lock, std::chrono::seconds(30), [&] { return s_->started >= n; });
    }
    int started() {
        std::lock_guard lock(s_->m);
        return s_->started;
    }
    // Lets one child end.
    void release_one() {
        std::lock_guard lock(s_->m);
        ++s_->permits;
        s_->cv.notify_all();
    }
    // Lets every child end.
    void release() {
        std::lock_guard lock(s_->m);
        // A number far above the children of these tests, so those that start later pass without
        // waiting too.
        s_->permits = 1 << 30;
        s_->cv.notify_all();
    }
    int most() {
        std::lock_guard lock(s_->m);
        return s_->most;
    }

private:
    struct State {
        std::mutex m;
        std::condition_variable cv;
        int started = 0, running = 0, most = 0, permits = 0;
    };
    std::shared_ptr<State> s_ = std::make_shared<State>();
};

TEST_F(Inspect, AtMostFourChildrenRunAtOnceAndTheRestWaitInOrder) {
    constexpr int N = 10;
    for (int i = 0; i < N; ++i) testenv::write_file(tmp.path / ("f" + std::to_string(i)), "x");
    HeldChildren held;
    std::mutex m;
    std::condition_variable cv;
    // Sized in advance so that each callback writes to the slot of its own index, whatever order
    // the answers come in.
    std::vector<json> answers(N);
    int answered = 0;
    for (int i = 0; i < N; ++i)
        commands::inspect_then(p("f" + std::to_string(i)), [&, i](CommandResult r) {
            std::lock_guard lock(m);
            answers[i] = r.value;
            ++answered;
            cv.notify_all();
        });
    ASSERT_TRUE(held.wait_started(4));
    const auto state = board::icon_queue_state();
    EXPECT_EQ(state.running, 4u);
    // Four of the ten run, so six wait; no callback may have been called yet.
    EXPECT_EQ(state.waiting, std::size_t(N - 4));
    EXPECT_EQ(held.started(), 4);
    {
        std::lock_guard lock(m);
        EXPECT_EQ(answered, 0);
    }
    // Each child that ends lets exactly the next waiting one start.
    for (int k = 1; k <= N - 4; ++k) {
        // With k = 1 one child leaves, the fifth starts and must be f4, and five still wait. With
        // k = 6 the tenth starts, f9, and none waits. Waiting for the start first keeps the later
        // reads from racing the queue.
        held.release_one();
        ASSERT_TRUE(held.wait_started(4 + k));
        const auto runs = powershell_runs();
        ASSERT_EQ(runs.size(), std::size_t(4 + k));
        EXPECT_EQ(runs.back().env.at(0).second, p("f" + std::to_string(3 + k)));
        EXPECT_EQ(board::icon_queue_state().waiting, std::size_t(N - 4 - k));
    }
    // All ten have started by now and the last four are still held; this lets them finish.
    held.release();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return answered == N; }));
    }
    EXPECT_EQ(held.most(), 4);
    // The model echoes the path it was given, so an answer delivered to the wrong caller would
    // show another file's name.
    for (int i = 0; i < N; ++i) EXPECT_EQ(answers[i], result("file", "icone:" + p("f" + std::to_string(i)))) << i;
    EXPECT_EQ(board::icon_queue_state().running, 0u);
    EXPECT_EQ(board::icon_queue_state().waiting, 0u);
}

TEST_F(Inspect, WaitingChildrenNeverHoldTheTaskWorkers) {
    shell::FakeShell sh;
    // Clears the global shell pointer on every way out of the test. It is declared after the fake
    // shell and so is destroyed before it, which leaves no pointer to a dead object.
    struct AppShell {
        explicit AppShell(shell::Shell* sh) { shell::set_app_shell(sh); }
        ~AppShell() { shell::set_app_shell(nullptr); }
    } app_shell(&sh);
    sh.set_command_handler(dispatch_command);
    // More inspections than there are task workers, all of them held.
    const int n = static_cast<int>(std::max(2u, std::thread::hardware_concurrency())) + 8;
    for (int i = 0; i < n; ++i) testenv::write_file(tmp.path / ("f" + std::to_string(i)), "x");
    std::vector<shell::FakeCallPtr> calls;
    {
        // The inner scope ends the hold: leaving it releases the children, and the answers are
        // collected below.
        HeldChildren held;
        for (int i = 0; i < n; ++i) calls.push_back(sh.call("main", "inspect", {{"target", p("f" + std::to_string(i))}}));
        ASSERT_TRUE(held.wait_started(4));
        // Another task command still gets a worker and its answer.
        auto other = sh.call("main", "inspect", {{"target", p("dossier")}});
        // A folder needs no child, so its answer depends only on a free task worker. If the held
        // inspections sat on the workers, it would not come.
        EXPECT_TRUE(sh.pump_until([&] { return other->answered(); }));
        EXPECT_EQ(other->value(), result("dir"));
        for (const auto& c : calls) EXPECT_FALSE(c->answered());
    }
    EXPECT_TRUE(sh.pump_until([&] {
        return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c->answered(); });
    }));
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(calls[i]->value(), result("file", "icone:" + p("f" + std::to_string(i)))) << i;
        EXPECT_EQ(calls[i]->deliveries.load(), 1);
        EXPECT_FALSE(calls[i]->delivered_off_main.load());
    }
}

}  // namespace
