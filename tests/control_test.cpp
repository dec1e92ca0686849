// The control channel: requests by name, the Linux backend's handlers,
// and the socket itself.
#include "control.h"

#include "files.h"
#include "platform/win/platform.h"
#include "platform/win/fixture_env.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using testenv::TempDir;

namespace {

// Goes straight to handle_line without a socket, so these tests cover parsing and dispatch alone.
// An answer that is not valid JSON makes the parse throw, which fails the test.
json call(const std::string& line) { return json::parse(control::handle_line(line)); }

class Control : public testenv::LinuxLayerTest {
protected:
    // Runs before each test, after the base set-up, so the registry, programs and fixture commands
    // are already registered when a test sends its first request.
    void SetUp() override {
        LinuxLayerTest::SetUp();
        // The layer's handlers, as start-up registers them.
        win::register_control_handlers();
    }
};

// Returns a connected descriptor that the caller must close, or -1 when nothing accepts at the
// path.
int connect_to(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address starts zeroed and the copy stops one byte short of the array, so the path always
    // ends in a null byte.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads one byte at a time so that nothing after the newline is consumed: two answers waiting on
// one socket can then be read by two calls. It blocks until a newline, and on a closed connection
// or an error returns what has arrived so far.
std::string read_line(int fd) {
    std::string line;
    char c;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
    return line;
}

}  // namespace

TEST_F(Control, RequestsAndAnswers) {
    control::register_handler("test.echo", [](const json& args) { return args; });
    control::register_handler("test.fail", [](const json&) -> json { throw control::Error("refusé"); });
    struct Case {
        std::string request, answer;
    };
    // Answers are compared as whole text, so the order of the keys counts too. The id comes back
    // with its own type, number or string, and is null when the request has none; missing args
    // reach the handler as an empty object.
    const Case cases[] = {
        {R"({"id":1,"cmd":"test.echo","args":{"a":[1,2]}})", R"({"id":1,"ok":true,"result":{"a":[1,2]}})"},
        {R"({"cmd":"test.echo"})", R"({"id":null,"ok":true,"result":{}})"},
        {R"({"id":"x","cmd":"test.fail"})", R"({"id":"x","ok":false,"error":"refusé"})"},
        {R"({"id":2,"cmd":"nothing.here"})", R"({"id":2,"ok":false,"error":"unknown control command nothing.here"})"},
        {R"({"id":3})", R"({"id":3,"ok":false,"error":"the request has no \"cmd\" text"})"},
        {R"([1,2])", R"({"id":null,"ok":false,"error":"a request is a JSON object"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(control::handle_line(c.request), c.answer) << c.request;
    EXPECT_FALSE(call("{not json").at("ok").get<bool>());
    // Nested far too deep to parse: refused, the process goes on.
    const std::string deep = R"({"cmd":"test.echo","args":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_EQ(call(deep).at("error"), "a request is valid JSON text nested at most 512 deep");
}

TEST_F(Control, RegistryProgramsAndFolders) {
    auto a = call(R"({"cmd":"registry.set","args":{"key":"HKCU\\Control Panel\\Desktop","name":"WallPaper","data":"/w.jpg"}})");
    ASSERT_TRUE(a["ok"].get<bool>()) << a.dump();
    // The key and name are in lower case here but were set in mixed case, so lookup must ignore
    // case. The set gave no type, and REG_SZ is what it falls back to.
    a = call(R"({"cmd":"registry.read","args":{"key":"hkcu\\control panel\\desktop","name":"wallpaper"}})");
    EXPECT_EQ(a["result"], json::parse(R"({"type":"REG_SZ","data":"/w.jpg"})"));
    // Without a key the read returns the whole registry, with HKCU written out in full and the
    // case used by the set. The exact match also requires that no other value exists at this
    // point.
    a = call(R"({"cmd":"registry.read"})");
    EXPECT_EQ(a["result"], json::parse(R"({"HKEY_CURRENT_USER\\Control Panel\\Desktop":
                                           {"WallPaper":{"type":"REG_SZ","data":"/w.jpg"}}})"));
    // Text is not accepted as the data of a REG_DWORD.
    a = call(R"({"cmd":"registry.set","args":{"key":"HKCU\\K","name":"D","type":"REG_DWORD","data":"x"}})");
    EXPECT_FALSE(a["ok"].get<bool>());
    EXPECT_EQ(call(R"({"cmd":"registry.delete","args":{"key":"HKCU\\Control Panel\\Desktop","name":"WallPaper"}})")["result"],
              true);
    EXPECT_TRUE(call(R"({"cmd":"registry.read","args":{"key":"HKCU\\Control Panel\\Desktop","name":"WallPaper"}})")["result"]
                    .is_null());

    ASSERT_TRUE(commands::launch("https://example.org/?a&b", std::string("x y")).ok);
    a = call(R"({"cmd":"programs.started"})");
    // Stops the test here if the list is empty, before element 0 is used.
    ASSERT_EQ(a["result"].size(), 1u);
    EXPECT_EQ(a["result"][0]["program"], "cmd");
    // The address keeps its ampersand and "x y" its space, each as a single argument.
    EXPECT_EQ(a["result"][0]["args"], json::parse(R"(["/C","start","","https://example.org/?a&b","x y"])"));
    EXPECT_EQ(a["result"][0]["creation_flags"], 0x08000000);
    // The same launch seen from the Linux side: one open through gio, with only the address passed
    // on.
    a = call(R"({"cmd":"programs.effects"})");
    EXPECT_EQ(a["result"], json::parse(R"([{"kind":"open","argv":["gio","open","https://example.org/?a&b"]}])"));
    call(R"({"cmd":"programs.clear"})");
    EXPECT_TRUE(call(R"({"cmd":"programs.started"})")["result"].empty());

    call(R"({"cmd":"fixture.load","args":{"fixture":{"known_folders":{"Desktop":"/d","RoamingAppData":null}}}})");
    // A folder given as null stays in the answer as null instead of being dropped.
    EXPECT_EQ(call(R"({"cmd":"known_folders"})")["result"], json::parse(R"({"RoamingAppData":null,"Desktop":"/d"})"));
}

TEST_F(Control, ServesLinesOnTheSocket) {
    TempDir tmp;
    const std::string path = tmp.str() + "/control.sock";
    // An empty optional means the channel started; otherwise it holds the error.
    ASSERT_EQ(control::start(path), std::nullopt);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask removes the file type bits, leaving owner read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "only the owner may connect";
    EXPECT_TRUE(control::start(path).has_value()) << "one channel per process";

    const int a = connect_to(path), b = connect_to(path);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // Two requests in one write, one split across two writes, two clients.
    const std::string two = R"({"id":1,"cmd":"handlers"})" "\n" R"({"id":2,"cmd":"nope"})" "\n";
    ASSERT_EQ(::send(a, two.data(), two.size(), 0), static_cast<ssize_t>(two.size()));
    // The first 8 bytes of a request, with no newline. Client a's answers are read while b's line
    // is still incomplete, so one unfinished request must not hold up another client.
    ASSERT_EQ(::send(b, "{\"id\":3,", 8, 0), 8);
    EXPECT_EQ(json::parse(read_line(a))["id"], 1);
    EXPECT_EQ(json::parse(read_line(a))["error"], "unknown control command nope");
    // Completes the line begun above, and ends it with a carriage return as well as a newline,
    // which the channel must tolerate.
    ASSERT_EQ(::send(b, "\"cmd\":\"known_folders\"}\r\n", 24, 0), 24);
    const auto third = json::parse(read_line(b));
    EXPECT_EQ(third["id"], 3);
    EXPECT_TRUE(third["ok"].get<bool>());
    ::close(a);
    ::close(b);

    // Stopping must remove the socket file as well as end the listening.
    control::stop();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(connect_to(path), -1);
}

TEST_F(Control, NeverReplacesWhatIsNotItsSocket) {
    TempDir tmp;
    const std::string path = tmp.str() + "/not-a-socket";
    testenv::write_file(path, "keep me");
    const auto err = control::start(path);
    ASSERT_TRUE(err.has_value());
    EXPECT_EQ(testenv::read_file(path), "keep me");
    {
        testenv::ScopedEnv off("OMBRELUNE_CONTROL", std::nullopt);
        // The result is empty both when the channel is off and when it starts properly, so the
        // check for the socket file further down is what proves a real start.
        EXPECT_EQ(control::start_if_requested(), std::nullopt) << "off unless asked for";
    }
    testenv::ScopedEnv on("OMBRELUNE_CONTROL", tmp.str() + "/on.sock");
    EXPECT_EQ(control::start_if_requested(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(tmp.str() + "/on.sock"));
    // Needed because a process holds one channel at a time: left running, it would make a later
    // start fail.
    control::stop();
}
