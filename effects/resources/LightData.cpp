/*
 * Converts a light description to and from its binary record and enters both converters, with the
 * script command hook, in the component table. Fields are stored back to back without tags, so the
 * reader's path for version 4 and the writer must visit the same fields in the same order and
 * widths. A field added to one side alone would shift everything that follows it.
 */
#include "effects/resources/LightData.h"

#include "effects/ComponentRegistry.h"
#include "effects/resources/LightDescription.h"

namespace Plexa
{

cDescription* ReadLightData(cStreamReader& in, uint32_t version)
{
    auto* light = new LightData;
    light->AddRef();
    // Bits other than sustain and animated are dropped: a stored 0x7 becomes 0x3.
    light->mFlags = in.U32() & (LightData::kFlagSustain | LightData::kFlagAnimated);
    light->mLightType = in.U8();
    light->mLife = in.Float();
    light->mRepeat = in.U16();
    in.Colors(light->mColors);
    in.Floats(light->mStrengths);
    in.Floats(light->mSizes);
    if (version < 4) {
        // Older records carry the penumbra (the inner radius factor) alone.
        light->mPenumbra = in.Float();
        // One status test after the last read covers all the fields before it. On failure the
        // reference taken above is given up here, since the caller gets only null. On success the
        // fields an older record lacks keep their class defaults, such as white colours and an
        // attenuation of zeros.
        if (!in.Ok()) {
            light->Release();
            return nullptr;
        }
        return light;
    }
    in.Raw(light->mDiffuseColor.data(), 3);
    in.Raw(light->mSpecularColor.data(), 3);
    in.Raw(light->mBaseColor.data(), 3);
    light->mRange = in.Float();
    in.Raw(light->mAttenuation.data(), 3);
    light->mSpotWidth = in.Float();
    light->mPenumbra = in.Float();
    light->mFalloff = in.Float();
    light->mTexture = in.U64();
    light->mTileU = in.U8();
    light->mTileV = in.U8();
    light->mStartFrame = in.U8();
    light->mFrameCount = in.U8();
    light->mRandomFrame = in.U8();
    light->mFrameSpeed = in.Float();
    if (!in.Ok()) {
        light->Release();
        return nullptr;
    }
    return light;
}

bool WriteLightData(const cDescription& description, cStreamWriter& out)
{
    // The type is tested before the first write, so a description of another kind returns false
    // with nothing added to the stream.
    const auto* light = dynamic_cast<const LightData*>(&description);
    if (!light)
        return false;
    out.U32(light->mFlags);
    out.U8(light->mLightType);
    out.Float(light->mLife);
    out.U16(light->mRepeat);
    out.Colors(light->mColors);
    out.Floats(light->mStrengths);
    out.Floats(light->mSizes);
    out.Raw(light->mDiffuseColor.data(), 3);
    out.Raw(light->mSpecularColor.data(), 3);
    out.Raw(light->mBaseColor.data(), 3);
    out.Float(light->mRange);
    out.Raw(light->mAttenuation.data(), 3);
    out.Float(light->mSpotWidth);
    out.Float(light->mPenumbra);
    out.Float(light->mFalloff);
    out.U64(light->mTexture);
    out.U8(light->mTileU);
    out.U8(light->mTileV);
    out.U8(light->mStartFrame);
    out.U8(light->mFrameCount);
    out.U8(light->mRandomFrame);
    out.Float(light->mFrameSpeed);
    return out.Ok();
}

void RegisterLightDescriptionType()
{
    ComponentTypeRegistration& entry = ComponentTypes()[LightData::kComponentType];
    entry.readDescription = &ReadLightData;
    entry.writeDescription = &WriteLightData;
    entry.minVersion = entry.maxVersion = LightData::kVersion;
    entry.registerCommands = &RegisterLightCommands;
}

} // namespace Plexa
