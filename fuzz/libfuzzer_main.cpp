// The libFuzzer wrapper of one target; FUZZ_ENTRY names its entry function.
#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_ENTRY(FuzzInput(data, size));
    return 0;
}
