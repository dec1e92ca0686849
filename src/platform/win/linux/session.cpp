/*
 * Spreads one JSON fixture over the modules that make up the session, and puts the plain state
 * back by spreading an empty one. Loading a fixture or a file, and resetting, run the one-time
 * seeding from the environment first, so that a later ensure_seeded cannot overwrite what they
 * set. A failure partway ends in the plain state on either path; load_fixture then rethrows, while
 * the file path answers the message as text.
 */
#include "session.h"

#include "capture.h"

#include "clipboard.h"
#include "desktop.h"
#include "dwm.h"
#include "internal.h"
#include "media.h"
#include "processes.h"
#include "system_info.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace win::on_linux {

namespace {

std::once_flag SEEDED;

// Hands a section to each module, or that section's empty default when the fixture lacks it.
// Applying {} therefore still reaches every module, which is how the plain state is restored.
void apply(const json& fixture) {
    if (!fixture.is_object()) throw std::runtime_error("the fixture must be a JSON object");
    registry_load(fixture.value("registry", json::object()));
    known_folders_load(fixture.value("known_folders", json::object()));
    programs_load(fixture.value("programs", json::object()));
    clipboard_load(fixture.value("clipboard", json()));
    media_load(fixture.value("media", json()));
    system_load(fixture.value("system", json()));
    // The processes, their windows and the foreground window (processes.h).
    dwm_load(fixture.value("dwm_refuse", json()));
    processes_load(fixture.value("processes", json::array()), fixture.value("windows", json::array()),
                   fixture.value("foreground", json()));
    // Explorer's desktop; without the section, the plain run's.
    desktop_load(fixture.value("desktop", json()));
    // Progman's photograph and the displays' profiles (capture.h).
    capture_load(fixture.value("capture", json()));
}

std::optional<std::string> apply_file(const std::string& path) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("cannot open the file");
        std::stringstream ss;
        ss << in.rdbuf();
        apply(json::parse(ss.str()));
        return std::nullopt;
    } catch (const std::exception& e) {
        // Sections ahead of the faulty one may already be loaded by now, so all of them are loaded
        // again from the empty fixture.
        apply(json::object());
        return std::string(e.what());
    }
}

void seed_from_environment() {
    const char* path = std::getenv("OMBRELUNE_FIXTURE");
    if (!path || !*path) return;
    if (auto err = apply_file(path))
        std::fprintf(stderr, "ombrelune: OMBRELUNE_FIXTURE fixture %s ignored: %s\n", path, err->c_str());
}

}  // namespace

void ensure_seeded() { std::call_once(SEEDED, seed_from_environment); }

void load_fixture(const json& fixture) {
    ensure_seeded();
    try {
        apply(fixture);
    } catch (...) {
        apply(json::object());   // never half a fixture
        throw;
    }
}

std::optional<std::string> load_fixture_file(const std::string& path) {
    ensure_seeded();
    return apply_file(path);
}

void reset() {
    ensure_seeded();
    apply(json::object());
}

}  // namespace win::on_linux
