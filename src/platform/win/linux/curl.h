// The Linux backend's "curl.exe": the real curl program of this machine, run with the
// arguments the command line carries (split by the C runtime's rules, as the
// Windows program splits them). Its standard input is the one the caller hands
// the run; its standard output and error come back whole. Ending the modelled
// process (time limit) or passing the caller's output cap kills the real one.
#pragma once

#include "programs.h"

#include <string>

namespace win::on_linux {

// The program run in place of curl.exe: CURL_PROGRAM from the environment (a
// test's stand-in) when set, else "curl" found in PATH.
std::string curl_program();

ProgramResult curl_model(const ProgramLaunch& launch);

}  // namespace win::on_linux
