// Fuzz target of the chain records the game server sends for the planet screen: any bytes are
// read as a level record and as a chain record; a record is taken exactly when it is long
// enough, and reading never leaves the bytes.
#include "app/shell/states/PlanetScreen.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1024)
        return 0;
    // An exact-size copy, so a read past the end is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    cPlanetLevelInfo level;
    if (level.Read(bytes.data(), bytes.size()) != (size >= cPlanetLevelInfo::kSize))
        std::abort();
    (void)level.LevelIndex();
    cPlanetChainInfo chain;
    if (chain.Read(bytes.data(), bytes.size()) != (size >= cPlanetChainInfo::kSize))
        std::abort();
    return 0;
}
