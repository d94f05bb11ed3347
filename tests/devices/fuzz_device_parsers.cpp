// libFuzzer entry point for the packet splitter and the scale parser (built with clang only:
// configure with -DCMAKE_CXX_COMPILER=clang++ -DFLOORLINE_FUZZ=ON).
#include "ParserFuzz.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string failure = exerciseDeviceParsers(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "invariant broken: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
