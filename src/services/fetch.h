// fetch_text: a text fetched over HTTPS by the system's command-line client.
//
// curl.exe is started with a fixed argument list and reads the address from
// its standard input as a configuration line, so the address (which may hold
// a secret, such as a private calendar's) shows in no process list and can
// never be read as an option. The arguments make HTTP errors failures
// (--fail), keep every hop on HTTPS, read "{}" and "[]" literally, and ignore
// the user's own curl configuration (-q). The run waits on the network pool.
#pragma once

#include "../base/command_result.h"
#include "../platform/win/programs.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace services {

inline constexpr std::size_t FETCH_OUTPUT_CAP = 20'000'000;
inline constexpr std::chrono::seconds FETCH_TIME_LIMIT{30};

// The curl.exe launch, with its fixed arguments.
win::ProgramLaunch fetch_launch();

// The configuration line curl reads the address from: url = "…" with "\",
// '"' and control characters escaped, so that nothing in the address ends
// the quoted text or starts another option.
std::string fetch_config(const std::string& url);

// The answer for one finished (or failed) run of the client.
CommandResult fetch_answer(const win::ProgramOutput& run);

}  // namespace services

namespace commands {

using FetchReply = std::function<void(CommandResult)>;

// Answers through reply from the network pool (or at once for a refused address).
void fetch_text_then(const std::string& url, FetchReply reply);

// The same, waited for (tests).
CommandResult fetch_text(const std::string& url);

}  // namespace commands
