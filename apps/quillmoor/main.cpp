#include <cstdio>

namespace {
constexpr const char* kVersionText = "5.2.0.44";
}

int main(int, char**)
{
    std::printf("%s\n", kVersionText);
    return 0;
}
