// faulty_program heap-buffer-overflow | abort
// Makes the fault it is named, from test code calling library code, for the checks of the
// checked build in CMakeLists.txt here. Exits with 2 on any other argument.

#include "testing/buildcheck/FaultyCode.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "heap-buffer-overflow") == 0)
        return QmBuildCheck::OverrunHeapBuffer(std::strlen(argv[1])); // overrun called here
    if (argc == 2 && std::strcmp(argv[1], "abort") == 0)
        QmBuildCheck::AbortHere(); // abort called here
    std::fprintf(stderr, "usage: faulty_program heap-buffer-overflow | abort\n");
    return 2;
}
