// Window work from a task: handed to the shell's main loop and waited for.
#pragma once

#include "../platform/shell.h"

#include <future>
#include <memory>
#include <type_traits>

namespace windows {

// Runs fn on the main loop and waits for its result.
template <class F>
auto on_main(shell::Shell& sh, F fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto done = std::make_shared<std::promise<R>>();
    auto result = done->get_future();
    sh.run_on_main([done, fn = std::move(fn)]() mutable {
        if constexpr (std::is_void_v<R>) {
            fn();
            done->set_value();
        } else {
            done->set_value(fn());
        }
    });
    return result.get();
}

}  // namespace windows
