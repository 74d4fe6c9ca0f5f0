/*
 * Works out the position, scale and tilt of a loot model, and counts the two effects-model
 * messages. The two parts share no state: the placement depends only on its arguments, and the
 * handler changes only its own counter.
 */
#include "graphics/objects/hub/LootModelMessageHandler.h"

#include <algorithm>
#include <cmath>

void ComputeLootPlacement(const float boxMin[3], const float boxMax[3], const LootEffectEntry& entry, float block[8])
{
    float diagonal = 0.0f;
    for (int i = 0; i < 3; ++i)
        diagonal += (boxMax[i] - boxMin[i]) * (boxMax[i] - boxMin[i]);
    diagonal = std::sqrt(diagonal);
    float scale = 0.0f;
    if (entry.mFlags & LootEffectEntry::kFlagExplicitScale)
        scale = entry.mScale * entry.mSize;
    else
    {
        // For a diagonal of 4, size 1 gives 0.1875 + 0.25 = 0.4375, inside the limits 0.25 and
        // 0.5. Size 2 gives 0.875 and is cut to 0.5.
        const float relative = diagonal > 0.0f ? entry.mSize / diagonal : entry.mSize;
        scale = 0.75f * relative + 0.25f * entry.mSize;
        if (diagonal > 0.0f)
            scale = std::min(std::max(scale, 1.0f / diagonal), 2.0f / diagonal);
    }
    if (entry.mFlags & LootEffectEntry::kFlagExplicitPivot)
        std::copy(entry.mPivot, entry.mPivot + 3, block);
    else
    {
        block[0] = 0.5f * (boxMin[0] + boxMax[0]);
        block[1] = 0.5f * (boxMin[1] + boxMax[1]);
        block[2] = boxMin[2];
    }
    block[3] = scale;
    // The tilt is in radians, and neither flag affects it.
    block[4] = std::cos(entry.mTilt);
    block[5] = std::sin(entry.mTilt);
    block[6] = 0.0f;
    block[7] = entry.mTilt;
}

bool cLootModelMessageHandler::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC*)
{
    // The effects model reaches its loot entry through the object graphics' attachments;
    // until those exist the messages are only counted.
    if (messageId == kMessageEffectsModelOwner || messageId == kMessageEffectsModelLoaded)
        ++mHandled;
    return false;
}
