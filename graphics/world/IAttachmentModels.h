#pragma once
// The model world's operations that creature attachment entries use: an entry that carries a
// model creates it in the model world, holds it by its generation-checked handle, places it at
// its block every frame and destroys it when the entry goes. The owner of the creatures' model
// world installs its operations while that world lives; without them no entry gets a model.

#include <cstdint>

struct Matrix3;

class IAttachmentModels
{
public:
    // The handle form of the model world (0 is no model).
    using Handle = uint64_t;

    virtual ~IAttachmentModels() = default;
    // A new model of the key (instance id, group id), placed in the scene; 0 when none.
    virtual Handle CreateModel(uint32_t instance, uint32_t group) = 0;
    // Moves the model (position and rotation, each counted as a change); a stale handle is
    // ignored.
    virtual void PlaceModel(Handle model, const float position[3], const Matrix3& rotation) = 0;
    // Destroys the model; a stale handle is ignored.
    virtual void DestroyModel(Handle model) = 0;
};

namespace detail {
inline IAttachmentModels*& AttachmentModelsSlot()
{
    static IAttachmentModels* models = nullptr;
    return models;
}
} // namespace detail

// The installed model operations, or null without a model world for creatures.
inline IAttachmentModels* GetAttachmentModels()
{
    return detail::AttachmentModelsSlot();
}
// Installs them (null removes them); the caller keeps ownership.
inline void SetAttachmentModels(IAttachmentModels* models)
{
    detail::AttachmentModelsSlot() = models;
}
