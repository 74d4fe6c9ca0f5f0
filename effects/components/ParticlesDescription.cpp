/*
 * Describes the stored form of a particle component and hooks it into the component type table.
 * One templated field walk, Transfer, serves both directions: the table's reader and writer are
 * instantiated from it, so the two cannot drift apart in field order. After a read it also fills
 * curves that came in empty. The resource listing works on a description already in memory and
 * picks each key's kind from the draw mode and flags. RegisterParticlesDescription has to run
 * before the table can read, write, list or create this component type.
 */
#include "effects/components/ParticlesDescription.h"

#include "effects/components/Particles.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/DescriptionTransfer.h"

namespace Plexa
{

namespace
{

template <class T>
void DefaultWhenEmpty(std::vector<T>& curve, const T& key)
{
    if (curve.empty())
        curve.push_back(key);
}

} // namespace

uint32_t ParticlesDescription::TileCount(uint8_t count)
{
    uint32_t power = 1;
    // Doubles while the next power still fits: 6 gives 1, 2, 4 and stops because 8 exceeds 6. For
    // 0 the loop never runs and 1 is returned; 255 gives 128.
    while (power * 2 <= count)
        power *= 2;
    return power;
}

// The order of these calls is the stored layout, so moving, adding or dropping one shifts every
// field after it and existing data no longer reads correctly.
template <class IO>
void ParticlesDescription::Transfer(IO& io, ParticlesDescription& d, uint32_t)
{
    uint32_t high = uint32_t(d.mFlags >> 32), low = uint32_t(d.mFlags);
    io.Masked(high, kHighWordKept);
    io.U32(low);
    // Only a read rebuilds the flags, from both halves: high 1 and low 1 give kHandOverAll with
    // kInject. The cast must come before the shift, since shifting a 32-bit value by 32 is
    // undefined.
    if constexpr (IO::kReading)
        d.mFlags = uint64_t(high) << 32 | low;
    io.Raw(d.mLife, 2);
    io.Float(d.mPreroll);
    io.Raw(d.mStartDelay, 2);
    io.Raw(d.mLoopDelay, 2);
    io.Raw(d.mEmitDirMin);
    io.Raw(d.mEmitDirMax);
    io.Raw(d.mSpeed, 2);
    io.Raw(d.mSourceBoxMin);
    io.Raw(d.mSourceBoxMax);
    io.Float(d.mSourceRadius);
    io.Floats(d.mRateCurve);
    io.Float(d.mLoopDuration);
    io.U16(d.mLoopCount);
    io.Float(d.mSpeedEmission);
    io.Floats(d.mSizeCurve);
    io.Float(d.mSizeVariation);
    io.Floats(d.mAspectCurve);
    io.Float(d.mAspectVariation);
    io.Float(d.mRotateVariation);
    io.Float(d.mRotateOffset);
    io.Floats(d.mRotateCurve);
    io.Floats(d.mAlphaCurve);
    io.Float(d.mAlphaVariation);
    io.Colors(d.mColorCurve);
    io.Raw(d.mColorVariation);
    io.Draw(d.mDrawSettings);
    io.U8(d.mPhysicsMode);
    io.U8(d.mParameterChannel);
    io.U8(d.mFramesU);
    io.U8(d.mFramesV);
    io.U8(d.mAlignMode);
    io.U8(d.mBaseFrame);
    io.U8(d.mFrameStep);
    io.U8(d.mRandomFrames);
    io.Float(d.mFrameRate);
    io.Raw(d.mForce);
    io.Float(d.mEnvironmentWeight1);
    io.Float(d.mEnvironmentWeight2);
    io.Float(d.mRadialSpeed);
    io.Raw(d.mRadialCentre);
    io.Float(d.mDrag);
    io.Float(d.mStretch);
    io.Float(d.mWarp);
    io.Waves(d.mWaves);
    for (uint8_t& value : d.mEdgeFade)
        io.U8(value);
    io.Colors(d.mLoopBoxColorCurve);
    io.Floats(d.mLoopBoxAlphaCurve);
    io.Surfaces(d.mSurfaces);
    io.Float(d.mMapBounce);
    io.Float(d.mMapRepelHeight);
    io.Float(d.mMapStrength);
    io.Float(d.mMapLookAhead);
    io.Float(d.mMapRepelVertical);
    io.Float(d.mMapFloor);
    io.Float(d.mMapKillChance);
    io.Raw(d.mMapValue, 2);
    io.U64(d.mCollideMapKey);
    io.U64(d.mEmitMapKey);
    io.U64(d.mColorMapKey);
    io.Walk(d.mWalk);
    io.Raw(d.mAttractorPoint);
    io.Attractor(d.mAttractor);
    io.PathKeys(d.mPathKeys);
    // The two loop box curves get no default here, so they can stay empty after a read.
    if constexpr (IO::kReading) {
        // The runtime reads key 0 of these curves.
        DefaultWhenEmpty(d.mRateCurve, 30.0f);
        DefaultWhenEmpty(d.mSizeCurve, 1.0f);
        DefaultWhenEmpty(d.mAspectCurve, 1.0f);
        DefaultWhenEmpty(d.mRotateCurve, 0.0f);
        DefaultWhenEmpty(d.mAlphaCurve, 1.0f);
        DefaultWhenEmpty(d.mColorCurve, Float3{1.0f, 1.0f, 1.0f});
    }
}

uint32_t ListParticlesResources(cEffectCollection&, const cDescription* description, ResourceListElement* cursor,
                                uint32_t room)
{
    // The cast also yields null for a null description, which therefore lists nothing.
    const auto* d = dynamic_cast<const ParticlesDescription*>(description);
    if (!d)
        return 0;
    ResourceListCursor out{cursor, room};
    uint32_t count = 0;
    auto add = [&](uint64_t key, uint32_t kind) {
        if (key != kNoResource)
            out.Add(key, kind, count);
    };
    const DrawSettings& draw = d->mDrawSettings;
    const bool material = draw.mDrawMode == DrawSettings::kMaterialMode;
    // With models the first key names the model, so the material or texture choice moves to the
    // second key. Without them the first key takes that choice and the second is a texture in
    // either mode.
    if (d->Has(ParticlesDescription::kModels)) {
        add(draw.mFirstKey, kParticleResourceModel);
        add(draw.mSecondKey, material ? kParticleResourceMaterial : kParticleResourceTexture);
    } else {
        add(draw.mFirstKey, material ? kParticleResourceMaterial : kParticleResourceTexture);
        add(draw.mSecondKey, kParticleResourceTexture);
    }
    // Keys are not compared with each other, so a surface or map used twice is passed on twice.
    for (const SurfaceReference& surface : d->mSurfaces)
        add(surface.mSurfaceKey, kParticleResourceSurface);
    add(d->mCollideMapKey, kParticleResourceMap);
    add(d->mEmitMapKey, kParticleResourceMap);
    add(d->mColorMapKey, kParticleResourceMap);
    return count;
}

void RegisterParticlesDescription()
{
    ComponentTypeRegistration& entry = ComponentTypes()[ParticlesDescription::kComponentType];
    entry.readDescription = &ReadTransferred<ParticlesDescription>;
    entry.writeDescription = &WriteTransferred<ParticlesDescription>;
    entry.listResources = &ListParticlesResources;
    entry.createInstanceInCollection = &CreateParticlesInstance;
    // Without a collection the instance gets -1, the value that stands for none.
    entry.createInstance = [](cDescription* description) { return CreateParticlesInstance(description, -1); };
    entry.initType = [](bool starting) {
        if (starting)
            InitParticlesModule();
    };
    entry.minVersion = ParticlesDescription::kMinVersion;
    entry.maxVersion = ParticlesDescription::kMaxVersion;
}

} // namespace Plexa
