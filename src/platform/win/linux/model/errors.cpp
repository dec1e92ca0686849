/*
 * Keeps the last error code of each thread, and a mutex-guarded set of step names that decides
 * which capture steps fail.
 */
#include "errors.h"

#include "../../handles.h"

#include <mutex>

namespace win {

namespace {

// Each thread has its own copy, so a failure on one cannot overwrite the code another is about to
// read.
thread_local DWORD LAST_ERROR = ERROR_SUCCESS;

std::mutex FAULTS_MUTEX;
std::set<std::string> FAULTS;

}  // namespace

DWORD GetLastError() { return LAST_ERROR; }

namespace on_linux {

void set_last_error(DWORD code) { LAST_ERROR = code; }

bool capture_step_fails(CaptureStep step) {
    std::lock_guard lock(FAULTS_MUTEX);
    switch (step) {
        case CaptureStep::WindowRect: return FAULTS.count("rect") != 0;
        case CaptureStep::Print: return FAULTS.count("print") != 0;
        case CaptureStep::DIBits: return FAULTS.count("dibits") != 0;
    }
    return false;
}

void set_capture_faults(std::set<std::string> steps) {
    std::lock_guard lock(FAULTS_MUTEX);
    FAULTS = std::move(steps);
}

}  // namespace on_linux

}  // namespace win
