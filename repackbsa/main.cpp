#include "program.h"
#include "repack_run.h"

int main(int argc, char** argv) {
    return ConsoleMain(argc, argv,
                       {"repackbsa", "Packs the work tree GLOBAL back into GLOBAL.BSA beside it."},
                       RunRepacker);
}
