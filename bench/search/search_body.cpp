// One search_dir over a folder, as the page's command runs it, for the search
// benchmark: prints the number of entries found and the milliseconds the
// search took.
//   bench_search FOLDER QUERY
#include "services/search.h"

#include <chrono>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_search FOLDER QUERY\n");
        return 2;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const auto r = commands::search_dir(argv[1], argv[2], {}, false);
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - t0;
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    std::printf("{\"found\":%zu,\"ms\":%.3f}\n", r.value.size(), ms.count());
    return 0;
}
