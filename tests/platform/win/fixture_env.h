// Test helpers for code that runs on the Linux backend of the Windows layer: a
// temporary folder, scoped environment variables and a fresh session whose
// programs' effects are recorded instead of carried out.
#pragma once

#include "platform/win/linux/programs.h"
#include "platform/win/linux/fixture/program_effects.h"
#include "platform/win/linux/fixture/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testenv {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "ombrelune-test-XXXXXX").string();
        if (!mkdtemp(t.data())) throw std::runtime_error("mkdtemp failed");
        path = t;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string str() const { return path.string(); }
};

// Sets (or unsets, with none) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* old = getenv(name_.c_str())) old_ = old;
        if (value) setenv(name_.c_str(), value->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_) setenv(name_.c_str(), old_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

inline void write_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// In one block copy: a character at a time, in a test file compiled without
// optimisation and under AddressSanitizer, 16 MiB took minutes.
inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// A fresh Linux backend for each test: empty registry, the known folders
// from the environment, program models as built in, effects recorded.
class LinuxLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::on_linux::reset();
        win::on_linux::reset_program_models();
        win::on_linux::clear_program_records();
        win::on_linux::set_effect_recorder([](const win::on_linux::Effect&) {});
    }
    void TearDown() override {
        win::on_linux::set_effect_recorder({});
        win::on_linux::reset_program_models();
        win::on_linux::reset();
    }
};

}  // namespace testenv
