#include "program.h"
#include "unpack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv,
                       {"unpackbsa", "Unpacks GLOBAL.BSA into the work tree GLOBAL beside it."},
                       RunUnpacker);
}
