// Fuzz target: the object and player messages as the game message handlers read them. The first
// byte picks the message: an object update (the object's delta and its effect slots), an object
// create (the create record, then the object's delta from the same context), a player message,
// or one delta of an event, director, combatant, interactable or attribute record. Payloads are heap
// copies of exactly the remaining bytes; records are heap records of their exact size.
#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/replication/DeltaReader.h"
#include "fuzz/FuzzReplicatedAssets.h"
#include "simulator/replication/ObjectDeltaReaders.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool sReady = (OV::InitTypeDescriptors(), true);
    (void)sReady;
    if (size == 0 || size > 8192)
        return 0;
    std::vector<uint8_t> payload(data + 1, data + size);
    const OV::cDeltaPayload message{payload.data(), payload.size()};
    cFuzzReplicatedAssets assets;
    switch (data[0] % 9)
    {
    case 0: {
        auto object = std::make_unique<cGameObject>();
        OV::ReadGameObjectDelta(message, *object, 0, &assets);
        break;
    }
    case 1: {
        auto create = std::make_unique<cGameObjectCreateData>();
        cGameObjectCreateData::Init(*create);
        OV::cDeltaReadContext context{message.mData, message.mSize, 0};
        auto object = std::make_unique<cGameObject>();
        if (OV::ReadGameObjectCreateData(message, context, *create, &assets))
            OV::ReadGameObjectDelta(message, *object, context.mPosition, &assets);
        break;
    }
    case 2: {
        auto player = std::make_unique<cSimPlayer>();
        OV::ReadPlayerDelta(message, *player, &assets);
        break;
    }
    case 3: {
        auto record = std::make_unique<OV::ServerEvent>();
        OV::ReadServerEventDelta(message, *record, 0, &assets);
        break;
    }
    case 4: {
        auto record = std::make_unique<OV::CombatEvent>();
        OV::ReadCombatEventDelta(message, *record, 0, &assets);
        break;
    }
    case 5: {
        auto record = std::make_unique<OV::cAIDirector>();
        OV::ReadAIDirectorDelta(message, *record, 0);
        break;
    }
    case 6: {
        auto record = std::make_unique<OV::cCombatantData>();
        OV::ReadCombatantDataDelta(message, *record, 0, &assets);
        break;
    }
    case 8: {
        auto record = std::make_unique<cAttributeData>();
        OV::ReadAttributeDataDelta(message, *record, 0);
        break;
    }
    default: {
        auto record = std::make_unique<OV::cInteractableData>();
        OV::ReadInteractableDataDelta(message, *record, 0, &assets);
        break;
    }
    }
    return 0;
}
