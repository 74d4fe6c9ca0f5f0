#pragma once
// What the effects renderer takes from the rest of the graphics system: materials (the
// effects resource cache's overrides first, then the material manager), textures by key,
// models through the resource cache, the custom single-model handlers and the message server.
// The program's form stands on the App service table; tests give their own.

#include "graphics/world/plexa/ISingleModelHandler.h"

#include <cstdint>


namespace tz::graphics {
struct Raster;
}

namespace Plexa {

class cEffectsModel;

using ISingleModelHandler = ::ISingleModelHandler;

class IEffectsRendererResources
{
public:
    virtual ~IEffectsRendererResources() = default;
    // A material and its information for a key (override map, then manager); null when none.
    virtual const void* FindMaterial(uint64_t key, const void** info) = 0;
    // A material of the manager by id; null when none.
    virtual const void* GetMaterial(uint32_t id) = 0;
    // A texture by key with one use taken; null when none.
    virtual void* AcquireTexture(uint64_t key) = 0;
    virtual void ReleaseTexture(void* texture) = 0;
    // The raster a texture of AcquireTexture draws with, or null.
    virtual tz::graphics::Raster* TextureRaster(void* texture) = 0;
    // A new model for the key with one reference; null when it cannot be loaded.
    virtual cEffectsModel* LoadModel(uint64_t key) = 0;
    virtual ISingleModelHandler* FindSingleModelHandler(uint64_t key) = 0;
    // Sends at once through the message server, the model as payload.
    virtual void SendModelMessage(uint32_t id, cEffectsModel* model) = 0;
    // The resource cache's own particle kind for a material (the base kind without one).
    virtual uint32_t DefaultParticleKind(uint64_t materialKey, uint32_t baseKind) = 0;
};

} // namespace Plexa
