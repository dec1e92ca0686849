// The blocking form of a call that answers through a reply: the reply is
// called exactly once, on any thread, and the caller waits for it.
#pragma once

#include "command_result.h"

#include <future>
#include <memory>
#include <utility>

// start(reply) begins the call and hands it the reply to call once.
template <class Start>
CommandResult wait_for_reply(Start&& start) {
    auto answer = std::make_shared<std::promise<CommandResult>>();
    auto future = answer->get_future();
    std::forward<Start>(start)([answer](CommandResult r) { answer->set_value(std::move(r)); });
    return future.get();
}
