#include "bake/model/CreatureRigDescription.h"

#include "skinner/SkinPartData.h"

static_assert(sizeof(Skinner::SkinPartRecord) == kModelBlockRecordSize, "a rig record is a model block record");
static_assert(sizeof(Skinner::SkinAttachPoint) == kModelAttachmentRecordSize,
              "an attach point is a model attachment record");

CreatureModelDescription DescribeCreatureRig(const Skinner::cSkinPartData& rig, const Zo::ResourceKey& key)
{
    CreatureModelDescription description;
    description.instanceId = key.mInstance;
    description.groupId = key.mGroup;
    description.modelTypeId = rig.mHeader[0];
    // The data flags go as they stand: bit 0 (the torso stands clear of the ground) is the rig's
    // "ignore gait" until its finishing step finds feet to walk on.
    description.flags = rig.mDataFlags;
    description.blockRecords = {reinterpret_cast<const uint8_t*>(rig.mRecords.data()),
                                rig.mRecords.size() * sizeof(Skinner::SkinPartRecord)};
    description.attachmentRecords = {reinterpret_cast<const uint8_t*>(rig.mAttachPoints.data()),
                                     rig.mAttachPoints.size() * sizeof(Skinner::SkinAttachPoint)};
    description.capabilityIds = rig.mCapabilityCodes;
    description.capabilityLevels = rig.mCapabilityLevels;
    description.deformIds = rig.mDeformIds;
    description.deformAmounts = rig.mDeformValues;
    description.deformWeights = rig.mDeformWeights;
    return description;
}
