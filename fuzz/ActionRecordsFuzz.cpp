// Fuzz target: recorded or echoed action records read and applied to a scripted match. A
// record that reads must store back to the same bytes (the two unwritten header bytes as
// zeros), and applying any input must stay inside the record.
#include "client/actions/ActionRecord.h"
#include "client/tests/support/FakeActionWorld.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    ActionRecord::cRecord record;
    if (ActionRecord::Load(data, size, record))
    {
        uint8_t stored[ActionRecord::kHeaderSize + ActionRecord::kMaxPayload];
        const size_t length = ActionRecord::Store(record, stored);
        if (length != ActionRecord::kHeaderSize + ActionRecord::PayloadSize(data[0]) || stored[2] != 0 || stored[3] != 0 ||
            std::memcmp(stored, data, 2) != 0 || std::memcmp(stored + 4, data + 4, length - 4) != 0)
            __builtin_trap();
    }
    FakeActionWorld world;
    for (uint32_t slot = 0; slot < 9; ++slot)
        world.Ability(0x1000u + slot);
    world.Ability(cActionRequests::kLocalAbilityId);
    world.mRequests.ApplyActionEvent(data, size);
    return 0;
}
