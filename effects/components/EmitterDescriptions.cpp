/*
 * Defines the stored form of the three emitter descriptions and puts their readers and writers
 * into the component table. Each Transfer is one field list for both directions, with the io
 * object deciding whether a field is read or written. The order, width and version test of the
 * calls are therefore the format itself: moving or retyping one changes what existing data means.
 */
#include "effects/components/EmitterDescriptions.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/DescriptionTransfer.h"

namespace Plexa
{

template <class IO>
void MetaParticlesDescription::Transfer(IO& io, MetaParticlesDescription& d, uint32_t version)
{
    // The 64-bit flags pass through two local words, high word first. The mask 0x1FF keeps bits 32
    // to 40 of mFlags, and only a read joins the words again, so writing leaves the description
    // unchanged.
    uint32_t high = uint32_t(d.mFlags >> 32), low = uint32_t(d.mFlags);
    io.Masked(high, 0x1FF);
    io.U32(low);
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
    io.I32(d.mLoopCount);
    io.Floats(d.mSizeCurve);
    io.U32(d.mValue2);
    for (std::vector<float>& curve : d.mRotationCurves)
        io.Floats(curve);
    for (uint32_t& value : d.mRotationValues)
        io.U32(value);
    io.Colors(d.mColorCurve);
    io.Raw(d.mColorVariation);
    io.Floats(d.mAlphaCurve);
    io.Float(d.mAlphaVariation);
    io.I32(d.mChildIndex);
    // Version 1 data has no such field, so a read leaves the child type as the object has it, 0 by
    // default.
    if (version >= 2)
        io.U32(d.mChildType);
    io.I32(d.mValue5);
    io.U8(d.mValue6);
    io.Raw(d.mForce);
    io.Raw(d.mVector7);
    for (uint32_t& value : d.mValues8)
        io.U32(value);
    io.Raw(d.mVector11);
    io.Float(d.mDrag);
    io.U32(d.mValue13);
    io.Waves(d.mWaves);
    for (uint8_t& value : d.mEdgeFade)
        io.U8(value);
    io.Colors(d.mLoopBoxColorCurve);
    io.Floats(d.mLoopBoxAlphaCurve);
    io.Surfaces(d.mSurfaces);
    for (float& value : d.mMap)
        io.Float(value);
    io.Raw(d.mMapValue, 2);
    io.U64(d.mCollideMapKey);
    io.U64(d.mEmitMapKey);
    io.U64(d.mColorMapKey);
    io.Walk(d.mWalks[0]);
    io.Walk(d.mWalks[1]);
    io.Raw(d.mVector14);
    for (uint32_t& value : d.mValues15)
        io.U32(value);
    io.Raw(d.mVector18);
    io.Attractor(d.mAttractor);
    io.PathKeys(d.mPathKeys);
    io.U32(d.mValue19);
}

// The version is unnamed because this type has a single one, 2, and so nothing to branch on.
template <class IO>
void FastParticlesDescription::Transfer(IO& io, FastParticlesDescription& d, uint32_t)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.Raw(d.mLife, 2);
    io.Float(d.mPreroll);
    io.Raw(d.mStartDelay, 2);
    io.Raw(d.mLoopDelay, 2);
    io.Raw(d.mEmitDirMin);
    io.Raw(d.mEmitDirMax);
    io.Raw(d.mSpeed, 2);
    io.Raw(d.mSourceBoxMin);
    io.Raw(d.mSourceBoxMax);
    io.Floats(d.mRateCurve);
    io.Float(d.mLoopDuration);
    // Two bytes here, where the meta particles store their loop count in four.
    io.U16(d.mLoopCount);
    io.U32(d.mValue1);
    io.Floats(d.mSizeCurve);
    io.Colors(d.mColorCurve);
    io.Floats(d.mAlphaCurve);
    io.Draw(d.mDrawSettings);
    io.U8(d.mByte2);
    io.U8(d.mByte3);
    io.Raw(d.mForce);
    io.Float(d.mEnvironmentWeight1);
    io.Float(d.mEnvironmentWeight2);
    io.Float(d.mRadialSpeed);
    io.Raw(d.mRadialCentre);
    io.Float(d.mDrag);
}

template <class IO>
void DistributeDescription::Transfer(IO& io, DistributeDescription& d, uint32_t version)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.I32(d.mEmitCount);
    io.I32(d.mChildIndex);
    io.U8(d.mChildType);
    io.U32(d.mValue2);
    io.U8(d.mByte3);
    io.Float(d.mValue4);
    io.U16(d.mValue5);
    io.Float(d.mValue1);
    // The nine matrix floats come before the offset, the reverse of the declarations. mUnstored is
    // absent from this list, so a read leaves it alone.
    io.Raw(d.mPlacementMatrix, 9);
    io.Raw(d.mPlacementOffset);
    io.Floats(d.mSizeCurve);
    io.Float(d.mSizeVariation);
    io.Floats(d.mPitchCurve);
    io.Floats(d.mRollCurve);
    io.Floats(d.mHeadingCurve);
    for (float& value : d.mRotationValues)
        io.Float(value);
    io.Colors(d.mColorCurve);
    io.Raw(d.mColorVariation);
    io.Floats(d.mAlphaCurve);
    io.Float(d.mAlphaVariation);
    io.Surfaces(d.mSurfaces);
    io.U64(d.mMapEmitKey);
    io.U64(d.mMapColorKey);
    io.U64(d.mMapPinKey);
    io.Raw(d.mValueRange, 2);
    io.Draw(d.mDrawSettings);
    io.U8(d.mByte6);
    io.U32(d.mMessageId);
    // Newer fields sit at the end, so older data simply stops sooner: version 3 has neither block,
    // version 4 the first, version 5 both. Fields not read keep the object's values, by default 0,
    // 1, 0 and an empty curve.
    if (version >= 4) {
        for (uint32_t& value : d.mValues7)
            io.U32(value);
        io.Floats(d.mCurve10);
    }
    if (version >= 5)
        io.U32(d.mValue11);
}

namespace
{

template <class D>
void Register()
{
    // D has to supply its type number, version range and Transfer. Only these four members of the
    // entry are set here; the rest of it is left as it was.
    ComponentTypeRegistration& entry = ComponentTypes()[D::kComponentType];
    entry.readDescription = &ReadTransferred<D>;
    entry.writeDescription = &WriteTransferred<D>;
    entry.minVersion = D::kMinVersion;
    entry.maxVersion = D::kMaxVersion;
}

} // namespace

// The Transfer templates are defined in this .cpp, so the readers and writers built on them are
// instantiated here.
void RegisterEmitterDescriptionTypes()
{
    Register<MetaParticlesDescription>();
    Register<FastParticlesDescription>();
    Register<DistributeDescription>();
}

} // namespace Plexa
