#pragma once
// The bake stages as the block data manager reaches them: the start of a model's geometry
// bake, the creature request path, and the stage messages the manager receives on their
// behalf, and the sprite bake of a baked model. Until the stages exist no object is set: a model bake then cannot start and its
// request ends without a baked result.

#include "bake/BakeRequest.h"

#include <cstdint>

class cPropertyList;

namespace Zo::Messaging {
class IMessageRC;
}

namespace BlockData {

class IBakeStages
{
public:
    // Starts the geometry bake of the current entry's model; false when it cannot start.
    virtual bool StartModelBake(const Zo::ResourceKey& key, const Bake::BakeParams& params) = 0;
    // Takes a creature, flora or cell request; false when it refused it.
    virtual bool RequestCreatureBake(const Zo::ResourceKey& key, const Bake::BakeParams& params) = 0;
    // A stage message other than the completion; true when handled.
    virtual bool HandleStageMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) = 0;
    // Bakes the sprites of the model the list names into the list; the completion id (when
    // not 0) is posted when they are stored. False when the bake did not start.
    virtual bool BakeSprites(cPropertyList* list, uint32_t completionId) = 0;

protected:
    ~IBakeStages() = default;
};

} // namespace BlockData
