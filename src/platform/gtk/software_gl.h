#pragma once
// Whether OpenGL on this machine would run on the processor. WebKit composes
// its pages with OpenGL; with no graphics device (a virtual X server, a
// machine without a GPU driver) Mesa falls back to its software rasteriser,
// and composing a frame there costs far more than painting it directly.
// Asking the driver itself (a context and GL_RENDERER) takes 100 ms or more
// at start-up, so the answer is read from the device nodes and the variables
// that force Mesa's software path.
#include <filesystem>
#include <string>
#include <string_view>

namespace shell {

/// `env` reads one environment variable (nullptr when unset); `dev` is the
/// device folder (/dev).
template <typename GetEnv>
bool software_gl(const std::filesystem::path& dev, GetEnv&& env) {
    const char* forced = env("LIBGL_ALWAYS_SOFTWARE");
    if (forced && *forced && std::string_view(forced) != "0" && std::string_view(forced) != "false") return true;
    if (const char* g = env("GALLIUM_DRIVER")) {
        const std::string_view d(g);
        if (d == "llvmpipe" || d == "softpipe" || d == "swrast") return true;
    }
    std::error_code ec;
    if (std::filesystem::exists(dev / "nvidiactl", ec)) return false;
    for (std::filesystem::directory_iterator it(dev / "dri", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // A card without a render node is a display-only driver (a boot
        // framebuffer): Mesa renders on the processor there too.
        if (name.rfind("renderD", 0) == 0) return false;
    }
    return true;
}

/// How pages are composed: painted directly without composited layers, always
/// through composited layers, or as the engine decides.
enum class Compositing { never, always, engine };

/// The pages' composition: OMBRELUNE_COMPOSITING "never" or "always" when
/// set (to measure one against the other on the same machine), else never on
/// a software rasteriser and the engine's choice on a graphics device.
template <typename GetEnv>
Compositing compositing(const std::filesystem::path& dev, GetEnv&& env) {
    if (const char* forced = env("OMBRELUNE_COMPOSITING")) {
        const std::string_view f(forced);
        if (f == "never") return Compositing::never;
        if (f == "always") return Compositing::always;
    }
    return software_gl(dev, env) ? Compositing::never : Compositing::engine;
}

}  // namespace shell
