// The executable's entry: the GTK shell under the common start-up.
#include "platform/gtk/gtk_shell.h"
#include "startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    static std::unique_ptr<shell::Shell> SHELL;
    RunOptions options;
    options.make_shell = [argc, argv]() -> shell::Shell& {
        SHELL = shell::make_gtk_shell(argc, argv);
        return *SHELL;
    };
    int code = run(options);
    // End here without running static destructors: task workers that are still
    // busy are dropped with the process, as a running task is never waited for.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
