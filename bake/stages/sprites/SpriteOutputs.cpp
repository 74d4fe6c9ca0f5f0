/*
 * Builds what a sprite bake keeps: the mip chain of a captured view, and the keys and half-extent
 * written to the model's property list. BuildSpriteMips runs the two chain steps in order:
 * BuildSpriteLevels makes and trims the uncompressed chain, then CompressSpriteLevel makes a new
 * level from each one left. SpriteKey is the single source of the sprite keys. A finished chain
 * leaves through the holder with one reference, which the caller must release.
 */
#include "bake/stages/sprites/SpriteOutputs.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/PropertyList.h"
#include "graphics/core/textures/DXTCompressor.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

namespace BakeSprites {
namespace {

// The list is changed only when the assignment succeeds; otherwise the property stays as it was.
void StoreKeys(cPropertyList& list, uint32_t id, const Zo::ResourceKey (&keys)[2])
{
    ZoVariant::Key stored[2];
    // The array element puts the instance first, then type and group, so the fields are copied by
    // name, not as a block.
    for (int i = 0; i < 2; ++i)
        stored[i] = {{keys[i].mInstance, keys[i].mType, keys[i].mGroup}};
    ZoVariant value;
    if (value.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap | kVariantFlagCopy, stored,
                     uint32_t(sizeof stored[0]), 2))
        list.SetProperty(id, value);
}

} // namespace

Zo::ResourceKey SpriteKey(const Zo::ResourceKey& model, const SpritePass& pass, bool sideAtlas)
{
    // Only the group's low half is replaced. With key byte 0x28 and the side atlas, low is 0x2801,
    // so group 0x12345678 becomes 0x12342801.
    const uint32_t low = (uint32_t(pass.mKeyByte) << 8) | (sideAtlas ? 1u : 0u);
    return {model.mInstance, kRasterType, (model.mGroup & 0xFFFF0000u) | low};
}

void WriteSpriteProperties(cPropertyList& list, const Zo::ResourceKey& model, float t)
{
    const Zo::ResourceKey tops[2] = {SpriteKey(model, kSpritePasses[0], false), SpriteKey(model, kSpritePasses[1], false)};
    const Zo::ResourceKey sides[2] = {SpriteKey(model, kSpritePasses[0], true), SpriteKey(model, kSpritePasses[1], true)};
    StoreKeys(list, kPropTopViews, tops);
    StoreKeys(list, kPropSideAtlases, sides);
    list.SetProperty(kPropHalfExtent, ZoVariant(t));
}

bool BuildSpriteLevels(OV::Graphics::cImageLevel* image, OV::Graphics::cMipChain** holder, size_t firstLevel)
{
    using namespace OV::Graphics;
    *holder = nullptr;
    cMipChain* chain = nullptr;
    if (!image || !BuildMipChain(image, &chain, 0, nullptr) || !chain) {
        if (chain)
            chain->Release();
        return false;
    }
    // The levels above the first kept are dropped before anything compresses them.
    if (firstLevel >= chain->mLevels.size()) {
        // A firstLevel equal to the level count is refused as well, since the trim would leave a
        // chain with no level.
        chain->Release();
        return false;
    }
    // Erasing takes out just the pointers, so the chain's reference on each dropped level is
    // released first.
    for (size_t i = 0; i < firstLevel; ++i)
        chain->mLevels[i]->Release();
    chain->mLevels.erase(chain->mLevels.begin(), chain->mLevels.begin() + std::ptrdiff_t(firstLevel));
    *holder = chain;
    return true;
}

OV::Graphics::cImageLevel* CompressSpriteLevel(OV::Graphics::cImageLevel* level, int32_t format, int32_t quality)
{
    using namespace OV::Graphics;
    cImageLevel* out = nullptr;
    if (!CompressImage(level, &out, format, quality, false, 0, nullptr)) {
        if (out)
            out->Release();
        // The empty level holds the slot, so the levels after it keep their index in the chain.
        out = cImageLevel::Create(0, 0, -1);
    }
    return out;
}

bool BuildSpriteMips(OV::Graphics::cImageLevel* image, int32_t format, int32_t quality,
                     OV::Graphics::cMipChain** holder, size_t firstLevel)
{
    using namespace OV::Graphics;
    *holder = nullptr;
    cMipChain* chain = nullptr;
    if (!BuildSpriteLevels(image, &chain, firstLevel))
        return false;
    // The reference from BuildSpriteLevels passes straight to the caller here.
    if (format < 0) {
        *holder = chain;
        return true;
    }
    cMipChain* compressed = cMipChain::Create();
    for (cImageLevel* level : chain->mLevels)
        compressed->mLevels.push_back(CompressSpriteLevel(level, format, quality)); // the chain takes the reference
    // The compressed levels are separate objects, so the source chain can go.
    chain->Release();
    *holder = compressed;
    return true;
}

} // namespace BakeSprites
