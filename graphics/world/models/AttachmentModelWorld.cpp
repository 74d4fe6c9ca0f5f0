/*
 * Creates, places and removes attachment models by passing handles to the model world, which looks
 * each one up again on every call, so no record pointer is kept between calls.
 */
#include "graphics/world/models/AttachmentModelWorld.h"

#include "graphics/world/models/ModelWorld.h"

IAttachmentModels::Handle cAttachmentModelWorld::CreateModel(uint32_t instance, uint32_t group)
{
    const ModelHandle handle = mWorld.CreateModel(instance, group, 0);
    // A refused creation skips this and returns kNoModel.
    if (handle != kNoModel)
        mWorld.SetModelInScene(handle, true);
    return handle;
}

void cAttachmentModelWorld::PlaceModel(Handle model, const float position[3], const Matrix3& rotation)
{
    ModelRecord* record = mWorld.GetModel(model);
    if (!record)
        return;
    record->transform.SetPosition(position);
    record->transform.SetRotation(rotation);
}

void cAttachmentModelWorld::DestroyModel(Handle model)
{
    if (mWorld.GetModel(model))
        mWorld.DestroyModel(model, false);
}
