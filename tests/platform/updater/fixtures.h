// Throw-away signing keys and signed packages for the updater tests, made
// with the minisign tool in a temporary folder that goes with the fixture.
#pragma once

#include "base/base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace update_fixtures {

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

// Runs a shell command line made only of this fixture's own paths.
inline void sh(const std::string& cmd) {
    ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ombrelune-upd-XXXXXX").string();
        path = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A key pair in `dir` named `name`: sign with it, and its public-key file in Base64.
struct SigningKey {
    std::filesystem::path secret, pub;
    std::string public_base64;

    SigningKey(const std::filesystem::path& dir, const std::string& name)
        : secret(dir / (name + ".key")), pub(dir / (name + ".pub")) {
        sh("minisign -G -f -W -p '" + pub.string() + "' -s '" + secret.string() + "'");
        public_base64 = base64::encode(read_file(pub));
    }

    // The Base64 of the signature file of `file` (the legacy form when asked).
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trusted = "timestamp:1 file:package") const {
        const auto sig = file.string() + ".minisig";
        sh("minisign -S " + std::string(legacy ? "-l " : "") + "-s '" + secret.string() + "' -m '" + file.string() +
           "' -x '" + sig + "' -t '" + trusted + "'");
        return base64::encode(read_file(sig));
    }
};

}  // namespace update_fixtures
