/*
 * Turns an https address into a text or an error message by running curl as a child process. A
 * call checks the address, then queues the run under its server's name. When its turn comes, the
 * address and the time left go to curl's standard input, and the exit status and output become the
 * answer. The reply is called by the run, by the queue when the turn comes too late, or at once
 * when the address is refused or queueing fails.
 */
#include "fetch.h"

#include "../base/blocking_reply.h"
#include "../platform/win/text.h"
#include "../runtime.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace services {

namespace {

constexpr const char* NOT_HTTPS = "Adresse https:// attendue";
constexpr const char* TOO_LARGE = "réponse trop volumineuse (plus de 20 Mo)";
constexpr const char* NO_ANSWER = "pas de réponse en 30 s";

// Scans forward only, because a white space character may take several bytes. For " a b" followed
// by a newline, begin is 1 and end moves to 2 after "a", then to 4 after "b"; the newline leaves
// it there, and the result is "a b".
std::string trim_white_space(const std::string& text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t n = win::white_space_length(text, begin);
        if (!n) break;
        begin += n;
    }
    // The end: the last position after which only white space follows.
    std::size_t end = begin, i = begin;
    while (i < text.size()) {
        const std::size_t n = win::white_space_length(text, i);
        if (n) {
            i += n;
            continue;
        }
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        end = i;
    }
    return text.substr(begin, end - begin);
}

}  // namespace

win::ProgramLaunch fetch_launch() {
    // curl honours -q only as the first argument. -S keeps the error text that -s would silence,
    // and fetch_answer hands that text on.
    return win::program_launch("curl.exe", {"-q", "-sSL", "--fail", "--proto", "=https", "--proto-redir", "=https",
                                            "--globoff", "--max-time", "20", "--config", "-"});
}

std::string fetch_server(const std::string& url) {
    std::size_t begin = url.compare(0, 8, "https://") == 0 ? 8 : 0;
    std::size_t end = url.find_first_of("/?#", begin);
    if (end == std::string::npos) end = url.size();
    const std::size_t at = url.rfind('@', end == 0 ? 0 : end - 1);
    if (at != std::string::npos && at >= begin) begin = at + 1;
    std::string out = url.substr(begin, end - begin);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string fetch_config(const std::string& url, std::chrono::milliseconds left) {
    std::string out = "url = \"";
    for (const char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\v': out += "\\v"; break;
        default:
            if (c < 0x20 || c == 0x7F) {
                // No escape of curl's configuration stands for these: written
                // percent-encoded, they stay inside the address.
                char hex[4];
                std::snprintf(hex, sizeof hex, "%%%02X", c);
                out += hex;
            } else {
                out += ch;
            }
        }
    }
    out += "\"\n";
    // A start within a quarter second of the call keeps the fixed limit.
    if (left <= std::chrono::milliseconds(FETCH_CLIENT_LIMIT) - std::chrono::milliseconds(250)) {
        char line[48];
        // With 12500 ms left the line reads "max-time = 12.500". It replaces the 20 of the fixed
        // arguments, since --config comes after it there and curl keeps the last value.
        std::snprintf(line, sizeof line, "max-time = %.3f\n", std::max<double>(0.0, left.count() / 1000.0));
        out += line;
    }
    return out;
}

CommandResult fetch_answer(const win::ProgramOutput& run) {
    using Status = win::ProgramOutput::Status;
    switch (run.status) {
    case Status::NotStarted: return CommandResult::failure(run.error);
    case Status::TimedOut: return CommandResult::failure(NO_ANSWER);
    case Status::TooLarge: return CommandResult::failure(TOO_LARGE);
    case Status::Finished: break;
    }
    if (run.exit_code == 0) return CommandResult::success(win::utf8_lossy(run.output));
    // An HTTP error ends here too, because --fail gives it a non-zero exit code.
    return CommandResult::failure(trim_white_space(win::utf8_lossy(run.error_output)));
}

}  // namespace services

namespace commands {

void fetch_text_then(const std::string& url, FetchReply reply) {
    if (url.size() < 8 || url.compare(0, 8, "https://") != 0) {
        reply(CommandResult::failure(services::NOT_HTTPS));
        return;
    }
    using namespace std::chrono;
    // The time limit counts from the call: the wait for a turn is part of it.
    const auto called = runtime::Clock::now();
    // Shared by the run and the expiry callback, of which the queue calls at most one.
    auto shared = std::make_shared<FetchReply>(std::move(reply));
    auto work = [shared, url, called] {
        const auto waited = duration_cast<milliseconds>(runtime::Clock::now() - called);
        const auto left = milliseconds(services::FETCH_CLIENT_LIMIT) - waited;
        win::RunOptions options;
        options.input = services::fetch_config(url, left);
        options.capture_error = true;
        options.output_cap = services::FETCH_OUTPUT_CAP;
        CommandResult answer = [&] {
            try {
                // After a wait of 5 s curl gets 15 s and the run 25 s, so curl normally stops
                // first and can still say why.
                return services::fetch_answer(
                    win::run_program(services::fetch_launch(), milliseconds(services::FETCH_TIME_LIMIT) - waited, options));
            } catch (const std::exception& e) {
                // Turned into an answer here because the network pool swallows exceptions, and the
                // caller would then get no reply.
                return CommandResult::failure(e.what());
            }
        }();
        (*shared)(std::move(answer));
    };
    try {
        runtime::post_network(services::fetch_server(url), called + services::FETCH_CLIENT_LIMIT - services::FETCH_LEAST_RUN,
                              std::move(work), [shared] { (*shared)(CommandResult::failure(services::FETCH_NO_TURN)); });
    } catch (const std::exception& e) {
        (*shared)(CommandResult::failure(e.what()));
    }
}

CommandResult fetch_text(const std::string& url) {
    return wait_for_reply([&](auto reply) { fetch_text_then(url, std::move(reply)); });
}

}  // namespace commands
