/*
 * Prints the broken invariant and aborts; unlike an exception, no target's catch can swallow it.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz_entries.h"

void FuzzCheck(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}
