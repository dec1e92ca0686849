// fetch_text on the Linux backend: the refused addresses, the launch of
// curl.exe and its standard input, how a run's end becomes the answer, and the
// Linux backend's curl.exe itself (this machine's curl, here a stand-in script).
#include "services/fetch.h"

#include "platform/win/linux/child_process.h"
#include "platform/win/fixture_env.h"

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace {

using win::ProgramOutput;
using win::on_linux::ProgramResult;

class FetchText : public testenv::LinuxLayerTest {};

TEST_F(FetchText, RefusedAddressesStartNothing) {
    for (const std::string url : {"", "https:/", "http://example.org/", "HTTPS://example.org/", "Https://x",
                                  " https://example.org/", "file:///etc/passwd"}) {
        const auto r = commands::fetch_text(url);
        EXPECT_EQ(r.error, "Adresse https:// attendue") << url;
    }
    EXPECT_TRUE(win::on_linux::started_programs().empty());
}

TEST_F(FetchText, AddressGoesToStandardInputNeverTheCommandLine) {
    std::string input;
    win::on_linux::set_program_model("curl", [&](const win::ProgramLaunch&) {
        input = win::on_linux::current_child()->options().input;
        return ProgramResult{0, "ok", ""};
    });
    const std::string url = "https://h.test/a\"b\\c\nd\x01" "e?q={x}[1]";
    EXPECT_EQ(commands::fetch_text(url).value, "ok");
    const auto started = win::on_linux::started_programs();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].program, "curl.exe");
    EXPECT_EQ(started[0].args, (std::vector<std::string>{"-q", "-sSL", "--fail", "--proto", "=https", "--proto-redir",
                                                         "=https", "--globoff", "--max-time", "20", "--config", "-"}));
    EXPECT_EQ(started[0].command_line,
              "curl.exe -q -sSL --fail --proto =https --proto-redir =https --globoff --max-time 20 --config -");
    EXPECT_EQ(started[0].creation_flags, win::CREATE_NO_WINDOW);
    EXPECT_EQ(input, "url = \"https://h.test/a\\\"b\\\\c\\nd%01e?q={x}[1]\"\n");
}

TEST_F(FetchText, RunEndsBecomeAnswers) {
    struct Case {
        const char* name;
        ProgramResult run;
        bool ok;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"whole output, untrimmed", {0, "  corps\n\n", "ignored"}, true, "  corps\n\n"},
        {"invalid UTF-8 replaced", {0, std::string("a\xff" "b\xc3", 4), ""}, true, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"error output trimmed", {22, "<html>404</html>", "\n curl: (22) The requested URL returned error: 404\r\n"},
         false, "curl: (22) The requested URL returned error: 404"},
        {"exit 22 without error text", {22, "", ""}, false, ""},
        {"error output decoded", {6, "", std::string("h\xfe\n", 3)}, false, "h\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        win::on_linux::set_program_model("curl", [&](const win::ProgramLaunch&) { return c.run; });
        const auto r = commands::fetch_text("https://h.test/");
        ASSERT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(c.ok ? r.value.get<std::string>() : r.error, c.want) << c.name;
    }
}

TEST_F(FetchText, OutputCapAndMissingClient) {
    win::on_linux::set_program_model("curl", [](const win::ProgramLaunch&) {
        return ProgramResult{0, std::string(services::FETCH_OUTPUT_CAP, 'x'), ""};
    });
    EXPECT_TRUE(commands::fetch_text("https://h.test/").ok);
    win::on_linux::set_program_model("curl", [](const win::ProgramLaunch&) {
        return ProgramResult{0, std::string(services::FETCH_OUTPUT_CAP + 1, 'x'), ""};
    });
    EXPECT_EQ(commands::fetch_text("https://h.test/").error, "réponse trop volumineuse (plus de 20 Mo)");
    win::on_linux::remove_program("curl");
    EXPECT_EQ(commands::fetch_text("https://h.test/").error, "No such file or directory (os error 2)");
}

TEST(FetchServer, HostAndPortInLowerCaseWithoutUserInformation) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://Cal.Example.org/a.ics", "cal.example.org"},
        {"https://127.0.0.1:8443/x?y=1", "127.0.0.1:8443"},
        {"https://moi:secret@cal.test/p@q", "cal.test"},
        {"https://cal.test?u=a@b", "cal.test"},
        {"https://cal.test#f", "cal.test"},
        {"https://", ""},
    };
    for (const auto& [url, server] : cases) EXPECT_EQ(services::fetch_server(url), server) << url;
}

TEST(FetchConfig, AFetchThatWaitedGetsWhatIsLeftOfTheLimit) {
    EXPECT_EQ(services::fetch_config("https://h.test/"), "url = \"https://h.test/\"\n");
    EXPECT_EQ(services::fetch_config("https://h.test/", std::chrono::milliseconds(12345)),
              "url = \"https://h.test/\"\nmax-time = 12.345\n");
}

TEST(FetchAnswer, TimedOutRun) {
    ProgramOutput run;
    run.status = ProgramOutput::Status::TimedOut;
    EXPECT_EQ(services::fetch_answer(run).error, "pas de réponse en 30 s");
}

// The Linux backend's curl.exe runs the program CURL_PROGRAM names: a script that
// echoes its input and arguments, writes standard error, floods or hangs.
class LinuxCurl : public testenv::LinuxLayerTest {
protected:
    void SetUp() override {
        LinuxLayerTest::SetUp();
        script_ = tmp_.str() + "/curl";
        std::ofstream(script_) << "#!/bin/sh\n"
                                  "case \"$FAKE_CURL\" in\n"
                                  "  echo) printf '%s|' \"$@\"; cat; exit 0 ;;\n"
                                  "  fail) printf 'page' ; printf 'curl: (22) boom\\n' >&2; exit 22 ;;\n"
                                  "  flood) exec yes xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx ;;\n"
                                  "  hang) exec sleep 30 ;;\n"
                                  "esac\n";
        ::chmod(script_.c_str(), 0755);
        ::setenv("CURL_PROGRAM", script_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("CURL_PROGRAM");
        ::unsetenv("FAKE_CURL");
        LinuxLayerTest::TearDown();
    }
    ProgramOutput run(const char* mode, win::RunOptions options, std::chrono::milliseconds limit) {
        ::setenv("FAKE_CURL", mode, 1);
        return win::run_program(services::fetch_launch(), limit, options);
    }
    testenv::TempDir tmp_;
    std::string script_;
};

TEST_F(LinuxCurl, CarriesArgumentsInputAndErrorOutput) {
    win::RunOptions options;
    options.input = "url = \"https://h.test/\"\n" + std::string(200000, 'y');
    options.capture_error = true;
    const auto echo = run("echo", options, std::chrono::seconds(20));
    ASSERT_EQ(echo.status, ProgramOutput::Status::Finished);
    EXPECT_EQ(echo.output, "-q|-sSL|--fail|--proto|=https|--proto-redir|=https|--globoff|--max-time|20|--config|-|" +
                               options.input);
    const auto fail = run("fail", options, std::chrono::seconds(20));
    EXPECT_EQ(fail.exit_code, 22);
    EXPECT_EQ(fail.output, "page");
    EXPECT_EQ(fail.error_output, "curl: (22) boom\n");
    options.capture_error = false;
    EXPECT_EQ(run("fail", options, std::chrono::seconds(20)).error_output, "");
}

TEST_F(LinuxCurl, FloodAndHangAreEnded) {
    win::RunOptions capped;
    capped.output_cap = 1'000'000;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("flood", capped, std::chrono::seconds(20)).status, ProgramOutput::Status::TooLarge);
    EXPECT_EQ(run("hang", {}, std::chrono::milliseconds(300)).status, ProgramOutput::Status::TimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
