// libFuzzer target: one input is one page message, as the web view hands it
// to the host. The fake shell routes it exactly as the real shell does
// (route_page_message: nesting bounded while parsing), and an invoke goes
// through dispatch_command with the Linux backend, so every command's
// argument decoding meets the input, and shell operations meet theirs.
// Commands whose bodies act outside the process (write files where told,
// start programs, fetch addresses, walk whole trees) are answered by the
// fuzzer itself: their arguments go through the same decoders as the others.
#include "base/json_text.h"
#include "bridge.h"
#include "platform/fake/fake_shell.h"
#include "platform/shell/page_json.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace {

const std::set<std::string> OUTSIDE = {
    "launch", "write_text_file", "fetch_text", "quick_action", "search_dir", "media_control", "inspect",
    "clipboard_set", "clipboard_clear",
};

shell::FakeShell* SHELL = nullptr;

void setup() {
    // The data folder and every other folder of the user in a scratch folder.
    char tmpl[] = "/tmp/ombrelune-fuzz-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) std::abort();
    const std::string root(dir);
    for (const char* var : {"APPDATA", "XDG_CONFIG_HOME", "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        ::setenv(var, root.c_str(), 1);
    ::unsetenv("OMBRELUNE_FIXTURE");
    SHELL = new shell::FakeShell();
    shell::set_app_shell(SHELL);
    SHELL->set_command_handler(dispatch_command);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The page parser reads every text as the reference parser of outside
    // text does: the same objects, in the same key order, the same refusals.
    auto msg = json_text::parse_bounded(text);
    if (msg && !msg->is_object()) msg.reset();
    std::string page_text = text;
    const auto page_msg = shell::parse_page_json(page_text);
    if (msg.has_value() != page_msg.has_value() || (msg && msg->dump() != page_msg->dump())) std::abort();
    if (msg) {
        const auto name = msg->find("name");
        if (name != msg->end() && name->is_string() && OUTSIDE.count(name->get<std::string>())) return 0;
    }
    auto call = SHELL->page_message("main", text);
    // A task answers from the loop; one that takes long is left to finish.
    SHELL->pump_until([&] { return call->answered(); }, std::chrono::milliseconds(2000));
    return 0;
}
