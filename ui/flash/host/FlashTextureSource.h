#pragma once
// The image loader's game textures in the running program: the texture manager's, loaded now
// when found but not yet loaded, handed over as their Direct3D texture and size.

#include "ui/flash/host/FlashImageLoader.h"

class cTextureManager;

class cTextureManagerSource final : public IFlashTextureSource
{
public:
    // The graphics system's texture manager (null: no textures are found).
    explicit cTextureManagerSource(cTextureManager* manager) : mpManager(manager) {}
    bool FindTexture(uint32_t instance, uint32_t group, cFlashGameTexture& out) override;

private:
    cTextureManager* mpManager;
};
