// The launch command line read back through the model of cmd, start and the
// C runtime: whatever the target and the arguments hold, cmd runs exactly one
// start command, start opens exactly the target, and the target receives the
// arguments as exactly one argument.
#include "platform/win/programs.h"
#include "platform/win/linux/model/cmd_model.h"

#include <gtest/gtest.h>

#include <map>

namespace cmd = win::on_linux::cmd;

namespace {

// An environment in which every reference the tests use would expand.
cmd::Env test_env() {
    // The keys are in capitals because the lookup below capitalises the name it is given. Static,
    // so the returned function can use the table after test_env() has ended, without capturing it.
    static const std::map<std::string, std::string> vars = {
        {"PATH", "C:\\Windows"}, {"X", "EXPANDED"}, {"USERNAME", "eve"}, {"A", "1"}, {"B", "2"},
    };
    // Ignores case, as Windows does for variable names: "x" becomes "X" and gives "EXPANDED".
    return [](const std::string& name) -> std::optional<std::string> {
        std::string up = name;
        // The cast matters for UTF-8 bytes above 127, which are negative where char is signed;
        // toupper is undefined for those.
        for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (auto it = vars.find(up); it != vars.end()) return it->second;
        return std::nullopt;
    };
}

// Passes the line through the model and compares what the target would receive. The ASSERT checks
// guard the accesses after them and leave only this function, so the caller's loop goes on to its
// next target.
void expect_plain_start(const std::string& line, const std::string& target,
                        const std::vector<std::string>& args) {
    SCOPED_TRACE("line: " + line);
    const auto r = cmd::read_cmd_line(line, test_env());
    ASSERT_TRUE(r.has_c_switch);
    // Checked before commands[0] is read.
    ASSERT_EQ(r.commands.size(), 1u) << "cmd would run more than one command";
    EXPECT_TRUE(r.commands[0].redirections.empty());
    EXPECT_FALSE(r.commands[0].grouping);
    ASSERT_TRUE(r.start.has_value()) << "not a plain start command: " << r.commands[0].text;
    // start takes its first quoted argument as a window title. The empty title must be there, or a
    // quoted target would be read as the title and not opened.
    ASSERT_TRUE(r.start->title.has_value());
    EXPECT_EQ(*r.start->title, "");
    EXPECT_TRUE(r.start->options.empty());
    EXPECT_EQ(r.start->program, target);
    EXPECT_EQ(r.program_args, args);
}

// Each entry holds something that cmd, start or the runtime could read as its own: separators,
// redirections, carets, variable references, a final backslash before the closing quote, start's
// options such as "/D", and blanks at the ends or nothing at all.
const char* const TARGETS[] = {
    "C:\\Program Files\\App\\app.exe",
    "https://example.org/search?q=a&b=c|d",
    "a&calc.exe",
    "x && del *",
    "a|b",
    "out>file.txt",
    "in<file.txt",
    "2>err",
    "(grouped)",
    ")",
    "caret^here",
    "^",
    "a^",
    "%PATH%",
    "%X%",
    "%X:E=Z%",
    "%X:~1,3%",
    "100%",
    "%",
    "%%X%%",
    "%A%%B%",
    "!X!",
    "C:\\dir with blanks\\",
    "/home/user/a&b (copie).txt",
    "/D",
    "/?",
    "é ü 日本 😀",
    "a\tb",
    "  leading and trailing  ",
    "",
};

// Unlike targets, arguments may hold quotes. Those and the backslashes before them test the
// runtime's quoting; the other signs test what cmd reads first.
const char* const ARGS[] = {
    "x y",
    "a&b|c",
    "\"quoted\"",
    "C:\\path\\",
    "C:\\path with blank\\",
    "%X%",
    "a\\\"b",
    "^",
    "  lead",
    "trail  ",
    "(x) > y",
    "\\\\server\\share",
    "!X! %A%",
};

}  // namespace

TEST(LaunchLine, EveryTargetIsOpenedLiterallyWithoutArguments) {
    for (const char* t : TARGETS) {
        const auto l = win::cmd_start_launch(t, std::nullopt);
        ASSERT_TRUE(std::holds_alternative<win::ProgramLaunch>(l)) << t;
        const auto& launch = std::get<win::ProgramLaunch>(l);
        EXPECT_EQ(launch.program, "cmd");
        // The argument list keeps the target as given; the carets are added in command_line alone,
        // which is what the model reads.
        EXPECT_EQ(launch.args, (std::vector<std::string>{"/C", "start", "", t}));
        EXPECT_EQ(launch.creation_flags, win::CREATE_NO_WINDOW);
        expect_plain_start(launch.command_line, t, {});
    }
}

TEST(LaunchLine, ArgumentsReachTheTargetAsOneArgument) {
    for (const char* t : TARGETS) {
        // Every pair is tried, 30 targets by 13 arguments, since the end of the target could
        // change how the start of the argument is read.
        for (const char* a : ARGS) {
            const auto l = win::cmd_start_launch(t, std::string(a));
            ASSERT_TRUE(std::holds_alternative<win::ProgramLaunch>(l)) << t << " / " << a;
            const auto& launch = std::get<win::ProgramLaunch>(l);
            EXPECT_EQ(launch.args, (std::vector<std::string>{"/C", "start", "", t, a}));
            expect_plain_start(launch.command_line, t, {a});
        }
    }
}

TEST(LaunchLine, ExactLineOfASimpleCase) {
    const auto l = win::cmd_start_launch("ab", std::string("x y"));
    ASSERT_TRUE(std::holds_alternative<win::ProgramLaunch>(l));
    // Every character of the target and the argument has a caret, their quotes included, so cmd
    // never enters a quoted part there. It removes the carets and leaves "ab" "x y", quoted for
    // what reads the line next. The empty title keeps plain quotes.
    EXPECT_EQ(std::get<win::ProgramLaunch>(l).command_line, "cmd /C start \"\" ^\"^a^b^\" ^\"^x^ ^y^\"");
}

TEST(LaunchLine, WhatCannotBeCarriedIsRefused) {
    struct Case {
        std::string target;
        std::optional<std::string> args;
        std::string error;
    };
    // The row with a NUL gives its length, 3; without it the string would end at "a" and be a
    // valid target.
    const Case cases[] = {
        {"say \"hi\"", std::nullopt, "la cible contient un guillemet"},
        {"a\nb", std::nullopt, "la cible contient un saut de ligne ou un caractère nul"},
        {"a\rb", std::nullopt, "la cible contient un saut de ligne ou un caractère nul"},
        {std::string("a\0b", 3), std::nullopt, "la cible contient un saut de ligne ou un caractère nul"},
        {"ok", std::string("x\r\ny"), "les arguments contiennent un saut de ligne ou un caractère nul"},
        {std::string(4100, 'a'), std::nullopt, "la cible et les arguments sont trop longs"},
    };
    for (const auto& c : cases) {
        const auto l = win::cmd_start_launch(c.target, c.args);
        // A refusal is the string alternative of the result: its text, and no launch.
        ASSERT_TRUE(std::holds_alternative<std::string>(l)) << c.target;
        EXPECT_EQ(std::get<std::string>(l), c.error);
    }
    // The longest target that fits is accepted.
    const auto fits = win::cmd_start_launch(std::string(4080, 'a'), std::nullopt);
    // With a caret before each letter, 4080 letters take 8160 characters and the 4100 refused
    // above take 8200, on either side of cmd's limit of 8191 for a line.
    EXPECT_TRUE(std::holds_alternative<win::ProgramLaunch>(fits));
}

// The model is not blind: the C runtime's quoting alone, which suits ordinary
// programs, lets cmd read its own syntax in the target.
TEST(CmdModel, SeesWhatPlainQuotingLetsThrough) {
    const auto amp = win::program_launch("cmd", {"/C", "start", "", "a&calc.exe"});
    auto r = cmd::read_cmd_line(amp.command_line, test_env());
    // The target has no blank, so it gets no quotes and cmd splits the line at "&". With two
    // commands there is no single start to report.
    EXPECT_EQ(r.commands.size(), 2u);
    EXPECT_FALSE(r.start.has_value());

    const auto var = win::program_launch("cmd", {"/C", "start", "", "%X% y"});
    r = cmd::read_cmd_line(var.command_line, test_env());
    ASSERT_TRUE(r.start.has_value());
    // The blank brings quotes, but cmd expands variables inside quotes as well.
    EXPECT_EQ(r.start->program, "EXPANDED y");

    const auto redir = win::program_launch("cmd", {"/C", "start", "", "a>b"});
    r = cmd::read_cmd_line(redir.command_line, test_env());
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0].redirections, (std::vector<std::string>{">b"}));
}

TEST(CmdModel, PercentPhase) {
    struct Case {
        const char* in;
        const char* out;
    };
    // A name without a value leaves the text as it is, and its closing percent sign can open the
    // next reference: in "%UNDEFINED%X%" the part "%X%" still expands. The form with "=" replaces
    // each E of EXPANDED, and "~0,3" takes three characters from the first. In "%^X%" the name
    // looked up is "^X", which has no value.
    const Case cases[] = {
        {"%X%", "EXPANDED"},
        {"%x%", "EXPANDED"},
        {"%UNDEFINED%", "%UNDEFINED%"},
        {"%UNDEFINED%X%", "%UNDEFINEDEXPANDED"},
        {"100%", "100%"},
        {"%X:E=_%", "_XPAND_D"},
        {"%X:~0,3%", "EXP"},
        {"%^X%", "%^X%"},
        {"a%%b", "a%%b"},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::expand_percent(c.in, test_env()), c.out) << c.in;
}

TEST(CmdModel, SpecialCharacters) {
    // The cuts fall at "&", "||" and "|", which makes four commands. The escaped and the quoted
    // "&" do not cut; the caret is removed, while the quotes and the blanks around each command
    // stay.
    auto cmds = cmd::split_commands("echo a^&b \"c&d\" & echo e || f | g");
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].text, "echo a&b \"c&d\" ");
    EXPECT_EQ(cmds[1].text, " echo e ");
    cmds = cmd::split_commands("x ^\"a & b^\"");
    EXPECT_EQ(cmds.size(), 2u) << "an escaped quote does not start a quoted part";
    cmds = cmd::split_commands("x 2>err >>log <in");
    ASSERT_EQ(cmds.size(), 1u);
    // A digit right before the sign belongs to the redirection, and the order of the line is kept.
    EXPECT_EQ(cmds[0].redirections, (std::vector<std::string>{"2>err", ">>log", "<in"}));
}

TEST(CmdModel, CommandTextAfterTheSwitch) {
    // cmd drops the first and the last quote when the text begins with one.
    auto r = cmd::read_cmd_line("cmd /C \"start \"\" x\"", test_env());
    EXPECT_EQ(r.command_text, "start \"\" x");
    r = cmd::read_cmd_line("cmd /c start", test_env());
    EXPECT_TRUE(r.has_c_switch);
    EXPECT_EQ(r.command_text, "start");
    // /K also runs a command but keeps cmd open, so it does not count as the switch, while /c in
    // small letters does.
    EXPECT_FALSE(cmd::read_cmd_line("cmd /K start", test_env()).has_c_switch);
}

TEST(CmdModel, StartOptionsAndTitle) {
    auto s = cmd::parse_start(" \"title\" /MIN /D C:\\ prog a b");
    ASSERT_TRUE(s.title.has_value());
    EXPECT_EQ(*s.title, "title");
    // /D takes the next word as its folder, so "C:\" belongs to the options and the program is the
    // first word after it.
    EXPECT_EQ(s.options, (std::vector<std::string>{"/MIN", "/D", "C:\\"}));
    EXPECT_EQ(s.program, "prog");
    EXPECT_EQ(s.parameters, "a b");
    s = cmd::parse_start(" \"\" \"C:\\Program Files\"\\x.exe  p");
    // Quoted and bare pieces that touch make one word, and the blanks before the parameters are
    // dropped.
    EXPECT_EQ(s.program, "C:\\Program Files\\x.exe");
    EXPECT_EQ(s.parameters, "p");
}

TEST(CrtSplit, RuntimeRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    };
    // Backslashes count only before a quote: three give one backslash and a literal quote, four
    // give two and a quote that opens or closes. Inside a quoted part, two quotes give one and the
    // part goes on, so the fifth row is a single argument.
    const Case cases[] = {
        {"\"abc\" d e", {"abc", "d", "e"}},
        {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {"a\"b\"\" c d", {"ab\" c d"}},
        {"\"\"", {""}},
        {"  ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(cmd::crt_split(c.line), c.args) << c.line;
    EXPECT_EQ(cmd::crt_split_command_line("\"C:\\a b\\reg.exe\" query \"HKCU\\x y\""),
              (std::vector<std::string>{"C:\\a b\\reg.exe", "query", "HKCU\\x y"}));
}

TEST(CrtSplit, QuotingRoundTrips) {
    const std::string cases[] = {"",   "plain", "a b", "a\"b", "a\\", "a\\\\\"", "\\\\server\\x y\\",
                                 "\t", "\"\"",  "\\\"", "x\\\\"};
    for (const auto& a : cases) {
        // The second argument shows that the first one ends where it should: a final backslash
        // left single before the closing quote would escape it and swallow "next".
        const auto l = win::program_launch("reg", {a, "next"});
        const auto back = cmd::crt_split_command_line(l.command_line);
        EXPECT_EQ(back, (std::vector<std::string>{"reg", a, "next"})) << l.command_line;
    }
    EXPECT_EQ(win::quote_crt_arg("plain"), "plain");
    // An empty argument needs its pair of quotes, or it would vanish from the line.
    EXPECT_EQ(win::quote_crt_arg(""), "\"\"");
}
