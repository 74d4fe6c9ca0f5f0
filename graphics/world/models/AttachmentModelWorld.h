#pragma once
// cAttachmentModelWorld: the model operations of creature attachment entries over one model
// world. Models are made with creation flags 0 and put in the scene; a stale handle or one of
// another world is refused by the world and so ignored here. Main thread only.

#include "graphics/world/IAttachmentModels.h"

class cModelWorld;

class cAttachmentModelWorld final : public IAttachmentModels
{
public:
    // The world is not held: its owner keeps it alive while these operations are installed.
    explicit cAttachmentModelWorld(cModelWorld& world) : mWorld(world) {}

    Handle CreateModel(uint32_t instance, uint32_t group) override;
    void PlaceModel(Handle model, const float position[3], const Matrix3& rotation) override;
    void DestroyModel(Handle model) override;

private:
    cModelWorld& mWorld;
};
