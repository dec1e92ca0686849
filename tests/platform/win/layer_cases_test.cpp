// The shared tables of platform-layer, command and bridge cases, run against
// the Linux backend. The same tables run against the real Win32 calls
// under Wine (tests/wine/).
#include "platform/win/layer_cases.h"

#include "fixture_env.h"

#include "platform/win/linux/model/desktop.h"
#include "platform/win/linux/model/processes.h"
#include "platform/win/linux/model/registry.h"
#include "platform/win/linux/system_info.h"
#include "platform/win/bridge_cases.h"
#include "platform/win/command_cases.h"
#include "wine/fixture_icons.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace layer_cases {

// Runs three tables of cases against the Linux backend as one parameterised GoogleTest suite. For
// each case the test body builds a LinuxSession, which resets the backend's global state and seeds
// temporary folders, passes it to the case's run together with a Check, and destroys it before
// judging the failures. The session's overrides mostly set up or read the model directly, while
// the cases make the win:: calls under test. As backend and environment belong to the whole
// process, two sessions must not be alive at once. PrintTo stays in the namespace of Case so that
// GoogleTest finds it by argument-dependent lookup.
void PrintTo(const Case& c, std::ostream* os) { *os << c.id; }

}  // namespace layer_cases

namespace {

namespace fs = std::filesystem;

// The Linux backend seeded for one case: its own roaming and desktop
// folders, an empty registry, program effects recorded instead of carried out.
class LinuxSession : public layer_cases::Session {
public:
    LinuxSession() {
        win::on_linux::reset();
        win::on_linux::reset_program_models();
        win::on_linux::clear_program_records();
        // The callback ignores what it is given; probe_arguments reads the effects back through
        // effects() instead.
        win::on_linux::set_effect_recorder([](const win::on_linux::Effect&) {});
        fs::create_directories(tmp_.path / "Roaming");
        fs::create_directories(tmp_.path / "home" / "Desktop");
        fs::create_directories(tmp_.path / "scratch");
        set_environment("APPDATA", (tmp_.path / "Roaming").string());
        set_environment("HOME", (tmp_.path / "home").string());
        // Unset, because a value from the host would lead past the temporary HOME; the default is
        // .config under HOME.
        env_.push_back(std::make_unique<testenv::ScopedEnv>("XDG_CONFIG_HOME", std::nullopt));
    }
    ~LinuxSession() override {
        if (framed_) win::unregister_own_window("framed-case");
        // Lets an endless program still blocked in its model return, before the models are reset
        // below. This is the only place the promise is set.
        release_->set_value();
        win::on_linux::set_effect_recorder({});
        win::on_linux::reset_program_models();
        win::on_linux::reset();
        // Ends the scoped variables while tmp_, whose folders they name, still exists: members are
        // destroyed only after this body.
        env_.clear();
    }

    std::string name() const override { return "linux"; }

    // The model gets these volumes only when a case asks for them, so a case must call this before
    // it queries drives. A size such as 64ull << 30 is 64 GiB.
    Drives drives() override {
        win::on_linux::system_load({
            {"memory", {{"total", 8ull << 30}, {"available", 3ull << 30}}},
            {"volumes",
             {{{"root", "C:\\"}, {"label", ""}, {"type", "fixed"}, {"total", 64ull << 30}, {"free", 20ull << 30}},
              {{"root", "Q:\\"}, {"type", "fixed"}, {"total", 1ull << 30}, {"free", 1ull << 30}, {"readable", false}},
              {{"root", "R:\\"}, {"label", "OMBRE-CLE"}, {"type", "removable"}, {"total", 4ull << 30}, {"free", 1ull << 30}}}},
            {"interfaces", {{{"alias", "Ethernet"}, {"in", 1000}, {"out", 200}}}},
        });
        // Q: is in the volumes but marked unreadable, so it serves as the drive with no size; B:
        // is in no volume, so it serves as the unmapped one.
        return {"C:\\", "R:\\", "OMBRE-CLE", "Q:\\", "B:\\"};
    }

    std::string scratch_path(const std::string& name) override { return (tmp_.path / "scratch" / name).string(); }
    void make_directory(const std::string& path) override { fs::create_directories(path); }
    bool is_directory(const std::string& path) override { return fs::is_directory(path); }

    std::optional<std::string> environment(const std::string& name) override {
        if (const char* v = std::getenv(name.c_str())) return std::string(v);
        return std::nullopt;
    }
    void set_environment(const std::string& name, const std::string& value) override {
        env_.push_back(std::make_unique<testenv::ScopedEnv>(name, value));
    }

    void set_registry_text(const std::string& key, const std::string& name, const std::string& value) override {
        // A failed ASSERT leaves only this helper: the case that called it runs on, with the
        // failure recorded.
        ASSERT_EQ(win::on_linux::registry_set(key, name, "REG_SZ", value), std::nullopt);
    }

    void redirect_known_folder(win::KnownFolder id, const std::string& path) override {
        // The fixture carries the registry as it stands and every folder redirected so far, so a
        // case that redirects Desktop and then RoamingAppData loads both the second time.
        folders_[win::known_folder_name(id)] = path;
        win::on_linux::load_fixture(json{{"registry", win::on_linux::registry_dump()}, {"known_folders", folders_}});
    }

    void place_argument_probe(const std::string& path) override {
        testenv::write_file(path, "#!/bin/sh\nexit 0\n");
        ::chmod(path.c_str(), 0755);
    }
    // Searches from the newest effect back, so a probe launched twice answers its last arguments.
    // argv[0] is left out: {path, "a", "b"} gives {"a", "b"}. An empty list means it was launched
    // without arguments, nullopt that no launch of it was recorded.
    std::optional<std::vector<std::string>> probe_arguments(const std::string& path) override {
        const auto effects = win::on_linux::effects();
        for (auto it = effects.rbegin(); it != effects.rend(); ++it)
            if (it->kind == "exec" && !it->argv.empty() && it->argv[0] == path)
                return std::vector<std::string>(it->argv.begin() + 1, it->argv.end());
        return std::nullopt;
    }

    win::ProgramLaunch printing_program(const std::string& output, int exit_code) override {
        // Captured by value, because the model is called after this function has returned and its
        // parameters are gone.
        win::on_linux::set_program_model("ombrelune-printer", [output, exit_code](const win::ProgramLaunch&) {
            return win::on_linux::ProgramResult{exit_code, output, ""};
        });
        return win::program_launch("ombrelune-printer", {});
    }
    win::ProgramLaunch endless_program() override {
        // A promise gives its future only once, so a second call in the same session would throw
        // std::future_error.
        std::shared_future<void> released = release_->get_future().share();
        win::on_linux::set_program_model("ombrelune-endless", [released](const win::ProgramLaunch&) {
            released.wait();
            return win::on_linux::ProgramResult{0, "late", ""};
        });
        return win::program_launch("ombrelune-endless", {});
    }

    void write_file(const std::string& path, const std::string& bytes) override { testenv::write_file(path, bytes); }
    std::optional<std::string> read_file(const std::string& path) override {
        if (!fs::is_regular_file(path)) return std::nullopt;
        return testenv::read_file(path);
    }
    void make_sized_file(const std::string& path, std::uint64_t size) override {
        fs::create_directories(fs::path(path).parent_path());
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // Sets the length without writing the bytes, so even a very large file is quick to make;
        // it reads as zeros.
        ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        ::close(fd);
    }
    void set_last_write_ms(const std::string& path, std::int64_t ms) override {
        struct timespec times[2];
        // Rounds down, also before 1970, because tv_nsec may not be negative. For -1 ms, secs is
        // -((1 + 999) / 1000) = -1 and the rest is -1 + 1000 = 999 ms; plain division would give 0
        // seconds and a rest of -1 ms.
        const std::int64_t secs = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
        times[0].tv_sec = times[1].tv_sec = secs;
        times[0].tv_nsec = times[1].tv_nsec = (ms - secs * 1000) * 1000000;
        // With AT_SYMLINK_NOFOLLOW a link is stamped itself, not its target.
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    bool make_folder_link(const std::string& link, const std::string& target) override {
        fs::create_directory_symlink(target, link);
        return true;
    }
    // The Linux backend's file system keeps no Hidden or System attribute.
    bool set_hidden_system(const std::string&, bool, bool) override { return false; }
    std::string device_path() override { return "/dev/null"; }
    std::string own_image() override { return win::on_linux::OWN_IMAGE; }
    std::optional<OtherWindow> other_process_window() override {
        const std::string image = "C:\\Outils\\sonde.exe";
        const win::HWND w = win::on_linux::add_process_window(image, "full");
        // The session's own record of the window's process, read through the
        // control channel's view rather than the calls under test.
        win::on_linux::set_foreground_window(w);
        const auto pid = win::on_linux::foreground_state()["pid"].get<win::DWORD>();
        // Leaves no window in front, so that the case decides with bring_to_front.
        win::on_linux::set_foreground_window(nullptr);
        return OtherWindow{w, pid, image};
    }
    void bring_to_front(win::HWND window) override { win::on_linux::set_foreground_window(window); }
    win::HWND framed_window() override {
        // As the shell reports a decorated window: a 31-pixel title bar, 8-pixel sides.
        const win::HWND w = win::register_own_window("framed-case");
        // The rectangles are left, top, right, bottom: the client area runs from 100 + 8 and 100 +
        // 31 to 500 - 8 and 400 - 8, which makes it 384 x 261.
        win::OwnWindowState st;
        st.visible = true;
        st.outer = {100, 100, 500, 400};
        st.client = {108, 131, 492, 392};
        win::update_own_window("framed-case", st);
        framed_ = true;
        return w;
    }

    bool desktop(const std::string& layout) override {
        json section = {{"layout", layout}, {"cell_w", fixture::CELL_W}, {"cell_h", fixture::CELL_H}};
        json items = json::array();
        // The "workerw" layout gets one icon and automatic arrangement; any other name gets the
        // full set of fixture icons.
        if (layout == "workerw") {
            section["auto_arrange"] = true;
            items.push_back({{"label", fixture::WORKER_LABELS[1]}, {"x", 20}, {"y", 10}});
        } else {
            for (const auto& icon : fixture::desktop_icons())
                items.push_back({{"label", icon.label}, {"x", icon.x}, {"y", icon.y}});
        }
        section["items"] = items;
        win::on_linux::desktop_load(section);
        return true;
    }
    bool remote_block_freed(std::uintptr_t address) override { return !win::on_linux::remote_block_live(address); }
    bool handle_closed(win::HANDLE handle) override { return !win::on_linux::process_handle(handle).has_value(); }
    // One sum for both kinds, so a case can compare it before and after a call to see whether a
    // block or a handle was left open.
    std::optional<unsigned> live_blocks_and_handles() override {
        return win::on_linux::live_remote_blocks() + win::on_linux::open_process_handles();
    }

private:
    testenv::TempDir tmp_;
    std::vector<std::unique_ptr<testenv::ScopedEnv>> env_;
    // Grows with each redirection and is loaded whole every time.
    json folders_ = json::object();
    bool framed_ = false;
    std::shared_ptr<std::promise<void>> release_ = std::make_shared<std::promise<void>>();
};

class LayerCases : public ::testing::TestWithParam<layer_cases::Case> {};

TEST_P(LayerCases, AgreeWithWindows) {
    layer_cases::Check check;
    {
        LinuxSession session;
        GetParam().run(session, check);
    }
    // An unmarked case fails once for each entry in the Check. A marked one that still differs is
    // skipped, its failures in the message; GTEST_SKIP returns, so the next check is reached only
    // when the mark is out of date or absent.
    const char* differs = GetParam().sim_differs;
    if (differs && !check.failures().empty()) {
        std::string all;
        for (const auto& f : check.failures()) all += "\n" + f;
        GTEST_SKIP() << "the model differs from Windows here (to mend in linux/): " << differs << all;
    }
    if (differs) ADD_FAILURE() << "the model now agrees with Windows here: drop the case's sim_differs mark";
    for (const auto& f : check.failures()) ADD_FAILURE() << f;
}

// GoogleTest accepts only letters, digits and underscores in these names and wants them unique
// within one instantiation, so the ids in a table must keep to that.
const auto CASE_NAME = [](const ::testing::TestParamInfo<layer_cases::Case>& info) {
    return std::string(info.param.id);
};
// The prefixes keep equal ids in different tables apart, as in Table/LayerCases and
// Bridge/LayerCases.
INSTANTIATE_TEST_SUITE_P(Table, LayerCases, ::testing::ValuesIn(layer_cases::cases()), CASE_NAME);
INSTANTIATE_TEST_SUITE_P(Commands, LayerCases, ::testing::ValuesIn(command_cases::cases()), CASE_NAME);
INSTANTIATE_TEST_SUITE_P(Bridge, LayerCases, ::testing::ValuesIn(bridge_cases::cases()), CASE_NAME);

}  // namespace
