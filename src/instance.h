// One running copy per data folder. The first copy holds an exclusive lock on
// a file of the data folder for its whole life and writes there the address
// where it listens (an abstract Unix socket, answered only for the same
// user); a later copy finds the lock taken, reads the address, sends its
// request ("show": bring the board forward) and ends. The system drops the
// lock with the process, however it ends, so a copy that died leaves nothing
// to clean up; the lock's descriptor is not inherited by the programs the
// host starts, nor by the new image of a restart.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace instance {

// The lock file in the data folder; it holds the running copy's address.
inline constexpr const char* LOCK_FILE = "ombrelune.lock";

// The requests a later copy sends: bring the board forward, or only say
// that it came (a log-on start while the program already runs).
inline constexpr const char* SHOW = "show";
inline constexpr const char* HELLO = "hello";

struct Claim {
    enum class Kind {
        First,       // this process holds the guard: serve() answers the later copies
        Running,     // another copy holds it: the request was sent (error empty) or could not be
        Unguarded,   // no guard could be taken (error says why): the program runs without one
    };
    Kind kind = Kind::Unguarded;
    std::string error;
};

// Takes the guard of the data folder `folder` (which must exist), or, when
// another copy holds it, sends it `request` and waits up to `patience` for
// its answer (a copy still starting answers once its board exists).
Claim claim(const std::string& folder, const std::string& request, std::chrono::milliseconds patience);

// After a First claim: answers the later copies on a thread of its own for
// the life of the process; each "show" calls on_show (on that thread) before
// the answer goes back.
void serve(std::function<void()> on_show);

}  // namespace instance
