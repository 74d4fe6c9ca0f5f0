#pragma once
// The texture set a draw hands to the shader apply functions through shader-data id 525:
// up to eight textures, each with its sampler and the sampler options to set with it.
// A plain record: the material information's texture-set entry owns one and holds a use of
// each texture in it.

#include <cstdint>

class cTexture;

inline constexpr uint32_t kShaderDataTextureSet = 525;
inline constexpr uint32_t kTextureSetSlots = 8;

struct cMITextureSet
{
    // Option flags of a slot.
    static constexpr uint8_t kSetAddress = 0x1;     // address U, V, W = address mode
    static constexpr uint8_t kSetFilter = 0x2;      // minification, magnification = filter
    static constexpr uint8_t kSetMipFilter = 0x4;   // mip filter
    static constexpr uint8_t kSetExtraOption = 0x8; // the extra option (generated shaders)

    struct cSlot
    {
        uint32_t mSampler = 0;
        cTexture* mTexture = nullptr; // its raster is bound; null binds none
        uint8_t mOptions = 0;
        uint8_t mAddressMode = 0;
        uint8_t mFilter = 0;
        uint8_t mMipFilter = 0;
        uint8_t mExtraOption = 0;
    };

    uint32_t mCount = 0; // at most 8
    cSlot mSlots[kTextureSetSlots];

    // Fills the next slot (index mCount) with the stage and texture and returns its index.
    // The new texture gains a use and the replaced one gives one back, never its last.
    // -1, and the set unchanged, when all eight slots are taken.
    int32_t SetTexture(uint32_t stage, cTexture* texture);
    // Option bytes of a slot, each with its flag (flags are only ever added); slots of 8 and
    // above are ignored.
    void SetSlotState0(uint32_t slot, uint8_t addressMode);
    void SetSlotState1(uint32_t slot, uint8_t filter);
    void SetSlotState2(uint32_t slot, uint8_t mipFilter);
    void SetSlotState3(uint32_t slot, uint8_t option);
    // The count and the eight slots; each copied texture gains a use, each replaced one gives one back.
    void CopySlotsFrom(const cMITextureSet& other);
    // Gives back the use of every slot's texture and empties the set.
    void ReleaseTextures();
};
