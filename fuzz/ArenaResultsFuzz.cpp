// Fuzz target of the arena results record reader: the first byte is the local player's index,
// the rest any record the game server might send, of any length. The reader answers only for
// a complete record and reads inside it.
#include "app/shell/states/ArenaResultsRecord.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    // A copy of exactly the record's bytes, so a read past them is caught.
    const std::vector<uint8_t> record(data + 1, data + size);
    cArenaPlayerNumbers numbers;
    const bool found = FindArenaPlayerNumbers(record.data(), record.size(), data[0], numbers);
    if (found && (record.size() < kArenaResultsRecordBytes || numbers.mIndex != data[0]))
        std::abort();
    return 0;
}
