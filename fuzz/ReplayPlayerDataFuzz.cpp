// Fuzz target: a player's data from a replay's header, read for its persona name; a name read
// is written again and must read back the same.
#include "ai/replay/ReplayPlayerData.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 256)
        return 0;
    std::string name;
    if (!Navigation::ReadReplayPlayerName(data, uint32_t(size), name))
        return 0;
    const std::vector<uint8_t> again = Navigation::WriteReplayPlayerData(name);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    return 0;
}
