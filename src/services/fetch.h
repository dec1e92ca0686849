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
// The client's own limit for the whole fetch, counted from the call: a fetch
// that waited its turn gets what is left of it (FETCH_CLIENT_LIMIT minus the
// wait), and one still waiting when less than FETCH_LEAST_RUN is left is
// answered FETCH_NO_TURN without running. The client is ended
// FETCH_TIME_LIMIT − FETCH_CLIENT_LIMIT after its own limit if it has not.
inline constexpr std::chrono::seconds FETCH_CLIENT_LIMIT{20};
inline constexpr std::chrono::seconds FETCH_LEAST_RUN{1};
inline constexpr std::chrono::seconds FETCH_TIME_LIMIT{30};
inline constexpr const char* FETCH_NO_TURN =
    "pas de réponse en 20 s : trop de téléchargements en cours";

// The server an address names, as its fetches queue under it: the host and
// port after "https://", without user information, in lower case.
std::string fetch_server(const std::string& url);

// The curl.exe launch, with its fixed arguments.
win::ProgramLaunch fetch_launch();

// The configuration line curl reads the address from: url = "…" with "\",
// '"' and control characters escaped, so that nothing in the address ends
// the quoted text or starts another option.
// A fetch that waited its turn (a quarter second or more) also gets a
// "max-time = …" line with what is left of the client's limit, in seconds.
std::string fetch_config(const std::string& url,
                         std::chrono::milliseconds left = std::chrono::milliseconds(FETCH_CLIENT_LIMIT));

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
