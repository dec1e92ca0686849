// The pages' "updater" operations over the updater start-up hands the shell:
// the work goes to the blocking runner (never the calling thread), the
// answers keep the pages' shapes, and failures come back as their texts.
#include "app_config.h"
#include "platform/fake/fake_shell.h"
#include "platform/shell/shell_ops.h"
#include "platform/recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace shell;
using shell_tests::Recorder;

namespace {

// A test sets `found` to one of three outcomes: a release, an empty optional for no update, or a
// failure text.
struct ScriptedUpdater : updater::Updater {
    std::variant<std::optional<updater::Release>, std::string> found = std::optional<updater::Release>{};
    std::optional<std::string> install_error;
    std::vector<std::string> installs;
    std::variant<std::optional<updater::Release>, std::string> check() override { return found; }
    std::optional<std::string> download_and_install(const std::string& version) override {
        // Recorded before the error is returned, so a refused install counts as well.
        installs.push_back(version);
        return install_error;
    }
};

class UpdaterOps : public ::testing::Test {
protected:
    void SetUp() override {
        cfg = build_app_context();
        WindowConfig w;
        w.label = "main";
        // create_window gives something false on success. The label has to match the one op() puts
        // in its requests.
        ASSERT_FALSE(sh.create_window(w));
        sh.pump();
        // The runner only stores the work. Nothing runs until op() drains the queue, which lets it
        // look at the recorder in between.
        sh.set_updater(up, [this](std::function<void()> fn) { queued.push_back(std::move(fn)); });
    }

    // Asks the operation, checks that nothing answered before the blocking
    // work ran, then runs it.
    std::shared_ptr<Recorder> op(const std::string& name, json args = json::object()) {
        auto rec = std::make_shared<Recorder>();
        dispatch_op(sh, cfg, OpRequest{"main", "updater", name, std::move(args), rec});
        sh.pump();
        // An operation rejected up front queues nothing and may already have answered, so the
        // check applies only when work is waiting.
        if (!queued.empty()) {
            EXPECT_EQ(rec->count(), 0u) << name << " answered before its blocking work ran";
        }
        // The work must not queue more work here, since growing the vector would invalidate this
        // loop.
        for (auto& fn : queued) fn();
        queued.clear();
        // Lets an answer that the work posted to the shell reach the recorder before it is
        // counted.
        sh.pump();
        EXPECT_EQ(rec->count(), 1u) << name;
        return rec;
    }

    FakeShell sh;
    AppConfig cfg;
    std::shared_ptr<ScriptedUpdater> up = std::make_shared<ScriptedUpdater>();
    std::vector<std::function<void()>> queued;
};

}  // namespace

TEST_F(UpdaterOps, CheckAnswersTheReleaseNoneOrTheFailure) {
    up->found = std::optional<updater::Release>{updater::Release{"0.6.0", "Nouveautés", std::nullopt}};
    // A release without a date answers null under `date`; the key is not left out.
    EXPECT_EQ(op("check")->first().value, (json{{"version", "0.6.0"}, {"body", "Nouveautés"}, {"date", nullptr}}));

    up->found = std::optional<updater::Release>{};
    auto none = op("check")->first();
    EXPECT_TRUE(none.ok);
    // No update is a success with null, which is how a page tells it from a failed check.
    EXPECT_TRUE(none.value.is_null());

    up->found = std::string("HTTP 404");
    auto failed = op("check")->first();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, "HTTP 404");
}

TEST_F(UpdaterOps, DownloadAndInstallTakesOnlyTheVersion) {
    // The extra `url` does not make the call fail, and it has no way to the updater, whose method
    // takes a version and nothing else.
    EXPECT_TRUE(op("download_and_install", {{"version", "0.6.0"}, {"url", "https://ailleurs.example/x"}})->first().ok);
    EXPECT_EQ(up->installs, std::vector<std::string>{"0.6.0"});

    up->install_error = "Signature de la mise à jour refusée : la signature ne correspond pas au paquet";
    EXPECT_EQ(op("download_and_install", {{"version", "0.6.0"}})->first().error, *up->install_error);

    EXPECT_NE(op("download_and_install")->first().error.find("`version`"), std::string::npos);
    EXPECT_EQ(up->installs.size(), 2u);   // the call without a version never reached the updater
    EXPECT_EQ(op("download")->first().error, "opération non disponible ici : updater.download");
}
