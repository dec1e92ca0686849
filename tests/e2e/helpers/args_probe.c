/* Stands for a new version of the program in the update tests: writes the
   arguments it was started with, one per line, to the file named by
   UPDATE_ARGS_PROBE_OUT, then ends. */
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
    const char* out = getenv("UPDATE_ARGS_PROBE_OUT");
    if (!out || !*out) return 2;
    FILE* f = fopen(out, "w");
    if (!f) return 3;
    for (int i = 1; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
    return fclose(f) == 0 ? 0 : 4;
}
