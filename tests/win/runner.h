// A small test runner for the Windows build (GoogleTest is not built for
// mingw-w64 here). Tests register themselves with WT_TEST and check with the
// shared table's LC_EQ / LC_TRUE; the runner prints one line per test and the
// closing line "N passed, N failed", and exits non-zero on any failure.
#pragma once

#include "platform/win/layer_cases.h"

#include <string>
#include <vector>

namespace wt {

using Check = layer_cases::Check;
using TestFn = void (*)(Check&);

struct Test {
    const char* name;
    TestFn fn;
};

std::vector<Test>& registry();

struct Registrar {
    Registrar(const char* name, TestFn fn) { registry().push_back({name, fn}); }
};

// The folder of the running executable, where the helper programs are built.
std::wstring exe_dir();

}  // namespace wt

#define WT_TEST(name)                                       \
    static void wt_test_##name(::wt::Check& check);         \
    static ::wt::Registrar wt_reg_##name(#name, wt_test_##name); \
    static void wt_test_##name(::wt::Check& check)

// Ends the test at once when the condition fails (what follows needs it).
#define WT_REQUIRE(cond)                                      \
    do {                                                      \
        if (!(cond)) {                                        \
            check.fail(std::string("required: ") + #cond, __LINE__); \
            return;                                           \
        }                                                     \
    } while (0)

namespace wt {

// Runs one case of the shared table in this process against a fresh session
// of the Wine prefix (wine_session.cpp), prints its failures and the rows it
// left out, and answers one of these (the child's exit code):
constexpr int CASE_PASSED = 0;
constexpr int CASE_FAILED = 1;
constexpr int CASE_PASSED_WITH_ROWS_LEFT_OUT = 3;
int run_shared_case(const std::string& id);

// The layer's table, the commands' table and the bridge's, in that order.
const std::vector<layer_cases::Case>& shared_cases();

}  // namespace wt
