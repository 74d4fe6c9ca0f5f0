#pragma once
// A material: up to sixteen compiled render states (state 0 is the base state; a pass entry
// names the state a render pass adds), the textures stored apart from those states, and
// whether the material was really loaded. Records live in the material manager for its
// whole life; ids stay valid.

#include "graphics/core/materials/MaterialRecords.h"

#include <cstdint>
#include <string>
#include <vector>

class cTexture;

namespace tz::graphics {
struct RenderStateBlock;
}

namespace Materials {

class IMaterialContainer;

inline constexpr uint32_t kNoMaterial = 0xFFFFFFFFu;

// A texture that belongs in a state at a render-state index (a texture stage).
struct cMaterialTextureBinding
{
    cTexture* mTexture = nullptr; // held through TexturePtrAssign
    uint16_t mStateNumber = 0;
    uint16_t mRenderStateIndex = 0;
};

struct cMaterial
{
    cMaterialPass mPasses[kMaterialStates];
    tz::graphics::RenderStateBlock* mStates[kMaterialStates] = {};
    uint32_t mUseCount = 1; // raised by one while the material waits for textures
    uint32_t mId = kNoMaterial;
    IMaterialContainer* mContainer = nullptr; // counted; a dynamic material's source
    std::vector<cMaterialTextureBinding> mBindings;
    uint8_t mLoaded = 0;
    std::string mName;
};

} // namespace Materials
