// The Windows build's tests run under GoogleTest, built for mingw-w64 from the
// installed source. Tests register themselves with WT_TEST (a test of the
// suite "Wine") and check with the shared table's LC_EQ / LC_TRUE; the runner
// adds the shared cases, prints the closing line "N passed, N failed", and
// exits non-zero on any failure.
#pragma once

#include "platform/win/layer_cases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wt {

using Check = layer_cases::Check;
using TestFn = void (*)(Check&);

// Runs a test's checks and reports each failure to GoogleTest.
void run_checks(TestFn fn);

// The folder of the running executable, where the helper programs are built.
std::wstring exe_dir();

}  // namespace wt

#define WT_TEST(name)                               \
    static void wt_test_##name(::wt::Check& check); \
    TEST(Wine, name) { ::wt::run_checks(wt_test_##name); } \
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
