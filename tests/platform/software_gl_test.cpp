// Whether the GTK shell takes OpenGL for a software rasteriser: read from a
// device folder built for each case and the variables that force Mesa's
// software path.
#include "platform/gtk/software_gl.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

// Two table-driven tests build small trees of ordinary files under the temporary folder and pass
// the code under test a folder path with a lookup lambda in place of the real environment. The
// first checks the yes-or-no of shell::software_gl; the second checks the policy that
// shell::compositing picks from the same kind of folder plus one override. The folder names carry
// the process id, and each test removes its tree at the end.
TEST(SoftwareGl, DevicesAndVariablesDecide) {
    struct Case {
        const char* what;
        std::vector<std::string> nodes;   // a trailing slash makes a folder
        std::map<std::string, std::string> env;
        bool software;
    };
    const std::vector<Case> cases = {
        {"no device folder at all", {}, {}, true},
        {"an empty dri folder", {"dri/"}, {}, true},
        {"only unrelated devices", {"dri/by-path/", "null", "tty0"}, {}, true},
        {"a render node", {"dri/renderD128"}, {}, false},
        {"a display-only card (a boot framebuffer)", {"dri/card0"}, {}, true},
        {"a card and its render node", {"dri/card0", "dri/renderD128"}, {}, false},
        {"the proprietary driver's control node", {"nvidiactl"}, {}, false},
        {"software forced over a render node", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "1"}}, true},
        {"software switch set to 0", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", "0"}}, false},
        {"software switch empty", {"dri/renderD128"}, {{"LIBGL_ALWAYS_SOFTWARE", ""}}, false},
        {"gallium asked for llvmpipe", {"dri/renderD128"}, {{"GALLIUM_DRIVER", "llvmpipe"}}, true},
        {"gallium asked for a hardware driver", {"dri/renderD128"}, {{"GALLIUM_DRIVER", "radeonsi"}}, false},
    };
    const fs::path base = fs::temp_directory_path() / ("ombrelune-gl-" + std::to_string(::getpid()));
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a numbered folder of its own, so nodes made for one row cannot show up in
        // the next.
        const fs::path dev = base / std::to_string(n++);
        fs::create_directories(dev);
        for (const std::string& node : c.nodes) {
            if (node.back() == '/') fs::create_directories(dev / node);
            else {
                // A stream creates no folders, so "dri/card0" needs its "dri" made first.
                fs::create_directories((dev / node).parent_path());
                std::ofstream(dev / node).put('\0');
            }
        }
        // The case folder already exists, so a row without nodes points at a child that was never
        // created. The "dri/" row does have a node and keeps the real folder.
        const fs::path where = c.nodes.empty() ? dev / "absent" : dev;
        // Unset gives nullptr while set-but-empty gives "", a difference the "software switch
        // empty" row depends on.
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(shell::software_gl(where, env), c.software) << c.what;
    }
    fs::remove_all(base);
}

TEST(SoftwareGl, CompositingFollowsTheDeviceUnlessForced) {
    using shell::Compositing;
    struct Case {
        const char* what;
        bool render_node;
        const char* forced;   // OMBRELUNE_COMPOSITING, or nullptr
        Compositing expected;
    };
    const std::vector<Case> cases = {
        {"software rasteriser", false, nullptr, Compositing::never},
        {"graphics device", true, nullptr, Compositing::engine},
        {"forced on over the software rasteriser", false, "always", Compositing::always},
        {"forced off over a graphics device", true, "never", Compositing::never},
        {"an unknown word leaves the device's choice", false, "yes", Compositing::never},
    };
    const fs::path base = fs::temp_directory_path() / ("ombrelune-comp-" + std::to_string(::getpid()));
    fs::create_directories(base / "gpu" / "dri");
    std::ofstream(base / "gpu" / "dri" / "renderD128").put('\0');
    fs::create_directories(base / "cpu");
    for (const Case& c : cases) {
        auto env = [&](const char* name) -> const char* {
            // The comparison goes through string_view because == on two char pointers would
            // compare addresses. Other names read as unset.
            return std::string_view(name) == "OMBRELUNE_COMPOSITING" ? c.forced : nullptr;
        };
        EXPECT_EQ(shell::compositing(base / (c.render_node ? "gpu" : "cpu"), env), c.expected) << c.what;
    }
    fs::remove_all(base);
}
