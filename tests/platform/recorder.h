// A responder that keeps every answer given to one shell operation, for the
// tests that check an operation answers exactly once and with what.
#pragma once

#include "platform/shell.h"

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace shell_tests {

class Recorder : public shell::Responder {
public:
    void respond(CommandResult r) override {
        std::lock_guard<std::mutex> lk(m);
        answers.push_back(std::move(r));
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lk(m);
        return answers.size();
    }
    CommandResult first() {
        std::lock_guard<std::mutex> lk(m);
        return answers.empty() ? CommandResult::failure("<no answer>") : answers.front();
    }
    std::mutex m;
    std::vector<CommandResult> answers;
};

}  // namespace shell_tests
