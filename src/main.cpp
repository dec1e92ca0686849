// The executable's entry: the GTK shell and the feed's updater under the
// common start-up.
#include "platform/gtk/gtk_shell.h"
#include "platform/updater/feed_updater.h"
#include "startup.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The executable's path, read once at start: an installed update is renamed
// over it, and the restart starts what is there then.
std::string executable_path() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

#ifdef OMBRELUNE_TEST_FEED
// The test build alone (never installed) takes its feed, its key and the one
// CA it trusts from the environment, so tests can serve updates on loopback.
void test_feed_settings(updater::FeedSettings& s) {
    if (const char* v = std::getenv("OMBRELUNE_TEST_UPDATE_FEED"); v && *v) s.endpoint = v;
    if (const char* v = std::getenv("OMBRELUNE_TEST_UPDATE_KEY"); v && *v) s.public_key = v;
    if (const char* v = std::getenv("OMBRELUNE_TEST_UPDATE_CA"); v && *v) s.ca_file = v;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    static std::unique_ptr<shell::Shell> SHELL;
    const std::string exe = executable_path();
    RunOptions options;
    options.args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    options.single_instance = true;
    options.make_shell = [argc, argv, exe]() -> shell::Shell& {
        SHELL = shell::make_gtk_shell(argc, argv, exe);
        shell::attach_gtk_clipboard();
        return *SHELL;
    };
    options.make_updater = [exe](const shell::AppConfig& config) -> std::shared_ptr<updater::Updater> {
        updater::FeedSettings s;
        if (!config.updater.endpoints.empty()) s.endpoint = config.updater.endpoints.front();
        s.public_key = config.updater.public_key;
        s.running_version = config.identity.version;
        s.exe_path = exe;
#ifdef OMBRELUNE_TEST_FEED
        test_feed_settings(s);
#endif
        return updater::make_feed_updater(std::move(s));
    };
    int code = run(options);
    // End here without running static destructors: task workers that are still
    // busy are dropped with the process, as a running task is never waited for.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
