/*
 * Creates and releases the trigger volumes held in two members of a game object. Each create
 * function digs a trigger definition out of the noun or the marker and hands it to CreateInto,
 * which replaces what the member held; the destroy hooks empty the member again through Release.
 */
#include "simulator/components/TriggerComponent.h"

#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/DirectorRecords.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/components/TriggerVolume.h"
#include "simulator/core/GameObject.h"

namespace {

// Destroys by handle and then clears the member, since the record it points to may be reused for
// another volume.
void Release(cTriggerVolume*& slot)
{
    if (!slot)
        return;
    DestroyTriggerVolume(slot->mHandle);
    slot = nullptr;
}

// Replaces the volume in slot by one of the definition at the object; true when a definition
// was there (also when no volume resulted, as for a server-only one in a client).
bool CreateInto(cTriggerVolume*& slot, cGameObject& object, const OV::TriggerVolumeDef* def)
{
    if (!def)
        return false;
    Release(slot);
    slot = CreateTriggerVolume(object.mPosition, object.mOrientation, *def, &object, 0);
    return true;
}

const OV::SharedComponentData* ComponentDataOf(const void* marker)
{
    return marker ? &static_cast<const OV::cTarnMarker*>(marker)->mComponentData : nullptr;
}

} // namespace

void CreateNounTriggerVolume(cGameObject& object)
{
    // The definition is read through this reader, so it stays in scope until the volume is made.
    OV::tAssetReader<OV::Noun> reader(object.mNoun);
    CreateInto(object.mTriggerVolume, object, reader.Get() ? reader.Get()->mTriggerVolume.Get() : nullptr);
}

bool OnTriggerComponentCreated(cGameObject& object, const void* marker)
{
    const OV::SharedComponentData* data = ComponentDataOf(marker);
    const OV::TriggerVolumeComponentDef* component = data ? data->mTriggerComponent.Get() : nullptr;
    // Without a component definition CreateInto returns before releasing anything, so a volume
    // made from the noun stays in the shared member.
    return CreateInto(object.mTriggerVolume, object, component ? component->mTriggerVolume.Get() : nullptr);
}

void OnTriggerComponentDestroyed(cGameObject& object)
{
    Release(object.mTriggerVolume);
}

bool OnSpawnTriggerCreated(cGameObject& object, const void* marker)
{
    const OV::SharedComponentData* data = ComponentDataOf(marker);
    const OV::SpawnTriggerDef* spawn = data ? data->mSpawnTrigger.Get() : nullptr;
    return CreateInto(object.mSpawnTrigger, object, spawn ? spawn->mTriggerVolume.Get() : nullptr);
}

void OnSpawnTriggerDestroyed(cGameObject& object)
{
    Release(object.mSpawnTrigger);
}
