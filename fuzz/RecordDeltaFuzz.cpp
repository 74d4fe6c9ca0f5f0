// Fuzz target: a received record delta of any registered replicated type (the first byte picks
// the type), read into a heap record of exactly the type's size from a heap copy of exactly the
// remaining bytes, so that a read or write past either is caught.
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/LocomotionData.h"
#include "data/descriptors/tables/LocomotionRecords.h"
#include "data/descriptors/tables/LootComponent.h"
#include "simulator/replication/DeltaReader.h"
#include "fuzz/FuzzReplicatedAssets.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sReady = (OV::InitTypeDescriptors(), true);
    (void)sReady;
    if (size == 0 || size > 4096)
        return 0;
    const OV::TypeDescriptor* const kTypes[] = {&OV::gcAgentBlackboardType, &OV::gcAttributeDataType,
                                                &OV::gcLootDataType, &OV::gProjectileParamsType,
                                                &OV::gcLobParamsType, &OV::gcLocomotionDataType};
    const OV::TypeDescriptor& type = *kTypes[data[0] % std::size(kTypes)];
    std::vector<uint8_t> record(type.mSize);
    std::vector<uint8_t> payload(data + 1, data + size);
    cFuzzReplicatedAssets assets;
    OV::cDeltaReadContext context{payload.data(), payload.size(), 0};
    // Read deltas one after another while they succeed, as a message of several would be.
    while (OV::ReadRecordDelta(record.data(), context, type, nullptr, &assets) && context.Remaining() > 0)
    {
    }
    return 0;
}
