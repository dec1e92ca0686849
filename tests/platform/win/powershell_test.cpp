// The Linux backend's "powershell": it runs the program's icon script only, takes
// the path from NUSK_PATH in the child's environment and answers the
// desktop's icon as a 128 x 128 PNG in Base64; the fixture makes it print
// blanks around it, print nothing, fail, hang or be absent.
#include "platform/win/icon_script.h"
#include "board/inspect.h"
#include "platform/win/linux/child_process.h"
#include "platform/win/linux/powershell.h"
#include "platform/win/text.h"
#include "png_probe.h"
#include "fixture_env.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using Status = win::ProgramOutput::Status;
using testenv::ScopedEnv;
using testenv::TempDir;

// Drives the Linux backend's powershell through win::run_program, as a caller would, and judges
// the status, exit code and output. The helpers build on one another: encode_script makes the
// encoded argument, powershell makes the launch and adds NUSK_PATH, icon_script_for joins the two,
// and icon_of turns the printed line back into a picture. set_mode changes the fixture for the
// runs after it, so the order of steps in the mode test matters. Runs that should finish get the
// GENEROUS limit, and only the hanging one a short limit.
constexpr std::chrono::seconds GENEROUS(30);   // a bound against a hung test, never reached

// PowerShell's -EncodedCommand of any text.
std::string encode_script(const std::string& text) {
    std::string bytes;
    // The switch takes Base64 of little-endian UTF-16, so each unit gives its low byte first: "A"
    // becomes the bytes 41 00 and then "QQA=".
    for (char16_t u : win::utf8_to_utf16(text)) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return base64::encode(bytes);
}

win::ProgramLaunch powershell(std::vector<std::string> args, std::optional<std::string> nusk_path) {
    auto l = win::program_launch("powershell", std::move(args));
    // nullopt and "" differ: with nullopt nothing is added and the child sees the host's variable,
    // if there is one, while "" is passed on as an empty value.
    if (nusk_path) l.env.emplace_back("NUSK_PATH", *nusk_path);
    return l;
}

win::ProgramLaunch icon_script_for(std::optional<std::string> nusk_path) {
    return powershell({"-NoProfile", "-NonInteractive", "-EncodedCommand", encode_script(std::string(win::ICON_SCRIPT))},
                      std::move(nusk_path));
}

// An unknown mode makes load_fixture throw, as the last test checks, so a misspelt name fails the
// test instead of running with the usual answer.
void set_mode(const std::string& mode) {
    win::on_linux::load_fixture(json{{"programs", {{"effects", "record"}, {"powershell", {{"mode", mode}}}}}});
}

// The one line the icon mode prints, as a decoded picture.
testenv::Picture icon_of(const win::ProgramOutput& r) {
    // These are EXPECTs because ASSERT cannot be used in a function that returns a value. After a
    // failure the function runs on and may return an empty Picture, whose zero width then fails
    // the caller's checks too.
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_TRUE(r.output.ends_with("\r\n")) << r.output;
    // For an output shorter than two characters the unsigned length wraps round to a huge count,
    // and substr takes the whole output.
    const std::string line = r.output.substr(0, r.output.size() - 2);
    EXPECT_EQ(line.find_first_of(" \t\r\n"), std::string::npos);
    auto pic = testenv::decode_picture_base64(line);
    EXPECT_TRUE(pic.has_value()) << "not a Base64 picture: " << r.output.substr(0, 80);
    return pic.value_or(testenv::Picture{});
}

class LinuxPowershell : public testenv::LinuxLayerTest {
protected:
    // GoogleTest builds a new fixture object for each test, so files of the same name in two tests
    // do not meet.
    TempDir tmp;
    std::string p(const std::string& rel) const { return (tmp.path / rel).string(); }
};

TEST_F(LinuxPowershell, AnswersTheDesktopIconOfEveryKindOfPathAt128Pixels) {
    testenv::write_file(tmp.path / "notes.txt", "du texte");
    testenv::write_file(tmp.path / "rapport.pdf", "%PDF-1.4\n");
    fs::create_directories(tmp.path / "dossier");
    fs::create_symlink(tmp.path / "notes.txt", tmp.path / "lien.txt");
    struct Row {
        const char* label;
        std::string path;
    };
    const Row rows[] = {
        {"a text file", p("notes.txt")},
        {"a document by its type", p("rapport.pdf")},
        {"a folder", p("dossier")},
        {"a link, through to its target", p("lien.txt")},
        {"a path that cannot be read: the type its name suggests", p("absent.pdf")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto pic = icon_of(win::run_program(icon_script_for(row.path), GENEROUS));
        EXPECT_EQ(pic.format, "png");
        EXPECT_EQ(pic.width, 128);
        EXPECT_EQ(pic.height, 128);
        // A fully transparent picture would pass the size checks, so at least one pixel must have
        // some alpha.
        const bool drawn = std::any_of(pic.rgba.begin(), pic.rgba.end(), [](const auto& c) { return c[3] != 0; });
        EXPECT_TRUE(drawn) << "an empty picture";
    }
}

TEST_F(LinuxPowershell, ALauncherGivesItsOwnIconKeptInProportionAndCentred) {
    const std::string icon = p("rouge.png");
    ASSERT_TRUE(testenv::write_solid_png(icon, 64, 32, {255, 0, 0, 255}));
    testenv::write_file(tmp.path / "Mon Appli.desktop",
                        "[Desktop Entry]\nType=Application\nName=Mon Appli\nExec=true\nIcon=" + icon + "\n");
    const auto pic = icon_of(win::run_program(icon_script_for(p("Mon Appli.desktop")), GENEROUS));
    // Picture::at does no bounds check, so the size must be certain before pixels are read.
    ASSERT_EQ(pic.width, 128);
    ASSERT_EQ(pic.height, 128);
    // 64 x 32 becomes 128 x 64, centred: the middle is red, the top and the
    // bottom quarters are transparent.
    EXPECT_EQ(pic.at(64, 64), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    // The red band covers rows 32 to 95, as (128 - 64) / 2 = 32, and the full width: this pixel is
    // at its left edge, one row below its top.
    EXPECT_EQ(pic.at(0, 33), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pic.at(64, 10)[3], 0);
    EXPECT_EQ(pic.at(64, 120)[3], 0);
}

TEST_F(LinuxPowershell, ThePathComesFromTheChildsEnvironment) {
    testenv::write_file(tmp.path / "a.txt", "a");
    {
        // Not in the launch's additions: inherited from the host.
        ScopedEnv inherited("NUSK_PATH", p("a.txt"));
        EXPECT_EQ(icon_of(win::run_program(icon_script_for(std::nullopt), GENEROUS)).width, 128);
        // The launch's value wins over the inherited one, and its name has no case.
        auto l = icon_script_for(std::nullopt);
        // Were the lower-case name taken for another variable, the inherited a.txt would still
        // give an icon; the empty output shows that it replaced the value.
        l.env.emplace_back("nusk_path", "");
        const auto r = win::run_program(l, GENEROUS);
        EXPECT_EQ(r.status, Status::Finished);
        EXPECT_EQ(r.exit_code, 0);
        EXPECT_EQ(r.output, "");
    }
    // A variable that is not set at all must give the same answer as an empty one: exit code 0 and
    // no output.
    ScopedEnv unset("NUSK_PATH", std::nullopt);
    const auto r = win::run_program(icon_script_for(std::nullopt), GENEROUS);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "");
}

TEST_F(LinuxPowershell, RunsNothingButTheIconScript) {
    const std::string script(win::ICON_SCRIPT);
    struct Row {
        const char* label;
        std::vector<std::string> args;
    };
    // The row with one more line shows that the script must match whole, not just begin alike, and
    // the unknown switch is refused although the right script follows it. Four Base64 characters
    // without padding make three bytes, which leaves half a UTF-16 unit over.
    const Row rows[] = {
        {"another script", {"-NoProfile", "-NonInteractive", "-EncodedCommand", encode_script("Get-ChildItem C:\\")}},
        {"the script with one more line", {"-NoProfile", "-EncodedCommand", encode_script(script + "\nexit 3")}},
        {"not Base64", {"-NoProfile", "-NonInteractive", "-EncodedCommand", "pas du base64 !"}},
        {"an odd number of bytes", {"-EncodedCommand", "QUJD"}},
        {"a plain command", {"-NoProfile", "-Command", "Get-Date"}},
        {"no command", {"-NoProfile", "-NonInteractive"}},
        {"an unknown switch", {"-NoProfile", "-ExecutionPolicy", "Bypass", "-EncodedCommand", encode_script(script)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // x.txt does not exist yet, but a missing path still gets an icon by its name, as the
        // first test shows, so the empty output comes from the refusal.
        const auto r = win::run_program(powershell(row.args, p("x.txt")), GENEROUS);
        EXPECT_EQ(r.status, Status::Finished);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.output, "");
    }
    // The switches are read without regard to case, as PowerShell reads them.
    testenv::write_file(tmp.path / "x.txt", "x");
    const auto r = win::run_program(
        powershell({"-noprofile", "-NONINTERACTIVE", "-encodedcommand", encode_script(script)}, p("x.txt")), GENEROUS);
    EXPECT_EQ(icon_of(r).width, 128);
}

TEST_F(LinuxPowershell, TheFixtureChangesItsAnswer) {
    testenv::write_file(tmp.path / "a.txt", "a");
    // The reference for the modes below: line is this output without its closing "\r\n".
    const auto plain = win::run_program(icon_script_for(p("a.txt")), GENEROUS);
    ASSERT_EQ(plain.status, Status::Finished);
    const std::string line = plain.output.substr(0, plain.output.size() - 2);

    set_mode("padded");
    auto r = win::run_program(icon_script_for(p("a.txt")), GENEROUS);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_NE(r.output, plain.output);
    EXPECT_NE(r.output.find(line), std::string::npos);
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(r.output.front())));
    EXPECT_TRUE(std::isspace(static_cast<unsigned char>(r.output.back())));

    set_mode("empty");
    r = win::run_program(icon_script_for(p("a.txt")), GENEROUS);
    EXPECT_EQ(r.status, Status::Finished);
    // Printing nothing still counts as success here, so a caller cannot tell from the exit code
    // alone that it got no icon.
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.output, "");

    set_mode("fail");
    r = win::run_program(icon_script_for(p("a.txt")), GENEROUS);
    EXPECT_EQ(r.status, Status::Finished);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.output, plain.output);   // a Base64 line all the same, for the caller to refuse

    set_mode("absent");
    r = win::run_program(icon_script_for(p("a.txt")), GENEROUS);
    EXPECT_EQ(r.status, Status::NotStarted);
    EXPECT_EQ(r.error, "No such file or directory (os error 2)");

    set_mode("hang");
    // Taken just before the run, so that only the child ended by this time-out makes the
    // difference of one.
    const unsigned ended = win::on_linux::ended_children();
    // The program never finishes in this mode, so any limit would run out; a short one keeps the
    // test quick.
    r = win::run_program(icon_script_for(p("a.txt")), std::chrono::milliseconds(50));
    EXPECT_EQ(r.status, Status::TimedOut);
    EXPECT_EQ(win::on_linux::ended_children(), ended + 1);
    // Started on its own, nobody waits for it and it does not hold up its caller.
    EXPECT_EQ(win::start_program(icon_script_for(p("a.txt"))), std::nullopt);

    // Back in the usual mode the output is the same to the byte as the first one, so the modes in
    // between left nothing behind.
    set_mode("icon");
    EXPECT_EQ(win::run_program(icon_script_for(p("a.txt")), GENEROUS).output, plain.output);
}

TEST_F(LinuxPowershell, AMalformedModeIsRefusedAndLeavesThePlainSession) {
    // An unknown name, a number as the mode, and a string in place of the whole section. "hang" is
    // a valid mode, but only under the "mode" key.
    for (const json& section : {json{{"mode", "bruyant"}}, json{{"mode", 3}}, json("hang")}) {
        SCOPED_TRACE(section.dump());
        EXPECT_THROW(win::on_linux::load_fixture(json{{"programs", {{"powershell", section}}}}), std::runtime_error);
        // A refused load must not leave powershell absent for the runs that follow.
        EXPECT_TRUE(win::on_linux::powershell_installed());
    }
}

}  // namespace
