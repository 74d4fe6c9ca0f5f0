/*
 * Defines the stored layout of seven description types and enters their readers and writers in the
 * component table. Each Transfer names the fields once, and the IO type passed in decides whether
 * they are read or written, so the two directions cannot drift apart. The order of the calls is
 * the format itself: moving, adding or removing one changes what existing data means.
 */
#include "effects/components/SmallDescriptions.h"

#include "effects/ComponentRegistry.h"
#include "effects/components/DescriptionTransfer.h"

namespace Plexa
{

// The version goes unused in these functions because each type here accepts a single version.
// Widening a type's range would need branches on it.
template <class IO>
void DecalDescription::Transfer(IO& io, DecalDescription& d, uint32_t)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.U8(d.mDecalType);
    io.U8(d.mByte1);
    io.Draw(d.mDrawSettings);
    io.Float(d.mLife);
    io.Floats(d.mRotateCurve);
    io.Floats(d.mSizeCurve);
    io.Floats(d.mAlphaCurve);
    io.Colors(d.mColorCurve);
    io.Floats(d.mAspectCurve);
    io.Float(d.mAlphaVariation);
    io.Float(d.mSizeVariation);
    io.Float(d.mRotateVariation);
    io.Float(d.mValue2);
    io.Raw(d.mValues34, 2);
    io.U64(d.mColorMapKey);
}

template <class IO>
void SequenceDescription::Transfer(IO& io, SequenceDescription& d, uint32_t)
{
    // The 12 is the size of a stored step: two 4-byte floats and a 4-byte index.
    io.List(d.mSteps, 12, SequenceStep{}, [&](SequenceStep& step) {
        io.Raw(step.mDuration, 2);
        io.I32(step.mEffectIndex);
    });
    io.Masked(d.mFlags, kFlagsKept);
}

template <class IO>
void ShakeDescription::Transfer(IO& io, ShakeDescription& d, uint32_t)
{
    io.Masked(d.mWorldDistance, 0x1);
    io.Float(d.mLength);
    io.Float(d.mValue1);
    io.Floats(d.mAmplitudeCurve);
    io.Floats(d.mFrequencyCurve);
    io.Float(d.mShakeAspect);
    io.U8(d.mTable);
    io.Float(d.mDistanceFalloff);
}

template <class IO>
void CameraDescription::Transfer(IO& io, CameraDescription& d, uint32_t)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.U16(d.mValue1);
    io.Float(d.mLife);
    // The curves carry no tag of their own, so the array order alone tells heading from pitch and
    // the rest.
    for (std::vector<float>& curve : d.mCurves)
        io.Floats(curve);
    io.U64(d.mCameraId);
    io.U16(d.mValue2);
}

template <class IO>
void ScreenDescription::Transfer(IO& io, ScreenDescription& d, uint32_t)
{
    io.U8(d.mMode);
    io.Masked(d.mFlags, kFlagsKept);
    io.Colors(d.mColorCurve);
    io.Floats(d.mStrengthCurve);
    io.Floats(d.mDistanceCurve);
    io.Float(d.mLength);
    io.Float(d.mDelay);
    io.Float(d.mDistanceFalloff);
    io.Float(d.mDistance);
    io.U64(d.mTextureId);
    io.U16(d.mValue5);
    // A filter ends in a byte list of its own, so its stored size varies; the fields before that
    // list take 1 + 1 + 8 bytes.
    io.List(d.mFilters, 14, ScreenFilter{}, [&](ScreenFilter& filter) {
        io.U8(filter.mKind);
        io.U8(filter.mByte);
        io.U64(filter.mTextureId);
        io.List(filter.mParameters, 1, uint8_t(0), [&](uint8_t& byte) { io.U8(byte); });
    });
    io.List(d.mPairs, 8, std::pair<uint32_t, uint32_t>(0, 256), [&](std::pair<uint32_t, uint32_t>& pair) {
        io.U32(pair.first);
        io.U32(pair.second);
    });
    io.Floats(d.mCurve3);
    io.Colors(d.mColorList);
    io.List(d.mPoints, 8, std::array<float, 2>{}, [&](std::array<float, 2>& point) { io.Raw(point.data(), 2); });
    io.List(d.mTextures, 8, uint64_t(0), [&](uint64_t& id) { io.U64(id); });
}

template <class IO>
void GameDescription::Transfer(IO& io, GameDescription& d, uint32_t)
{
    io.Masked(d.mFlags, kFlagsKept);
    io.U32(d.mMessageId);
    for (uint32_t& parameter : d.mParameters)
        io.U32(parameter);
    io.Text(d.mText);
    if constexpr (IO::kReading)
        if (io.In().Left() == 0)
            return; // a text that runs to the end of the stream: no life follows, it stays 0
    // Writing always gets here, so a record that was read without a life is written back with one
    // of 0.
    io.Float(d.mLife);
}

namespace
{

// The sound description's fields (the record is declared in the shared interface).
struct SoundFields
{
    static constexpr uint32_t kComponentType = SoundDescription::kComponentType;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    template <class IO>
    static void Transfer(IO& io, SoundDescription& d, uint32_t)
    {
        io.Masked(d.mFlags, SoundDescription::kFlagsKept);
        io.U64(d.mSoundId);
        io.U32(d.mOwnerId);
        io.Float(d.mUpdateInterval);
        // Carried as a plain 32-bit word; the sound's run-time object reinterprets its bits as a
        // float duration, so it must pass through unchanged.
        io.U32(d.mValue3);
        io.U32(d.mValue4);
    }
};

// D is the description that gets created and F supplies the type number, the versions and
// Transfer. They are the same class except for sound, whose record is declared elsewhere and gets
// its field list from SoundFields.
template <class D, class F = D>
void Register()
{
    // Only the reader, writer and versions are set. The creators and resource listers in the same
    // entry come from the run-time registrations, so neither overwrites the other.
    ComponentTypeRegistration& entry = ComponentTypes()[F::kComponentType];
    entry.readDescription = &ReadTransferred<D, F>;
    entry.writeDescription = &WriteTransferred<D, F>;
    entry.minVersion = F::kMinVersion;
    entry.maxVersion = F::kMaxVersion;
}

} // namespace

// The Transfer templates are defined in this source file, so the registrations here are also what
// instantiates them for reading and writing.
void RegisterSmallDescriptionTypes()
{
    Register<DecalDescription>();
    Register<SequenceDescription>();
    Register<SoundDescription, SoundFields>();
    Register<ShakeDescription>();
    Register<CameraDescription>();
    Register<ScreenDescription>();
    Register<GameDescription>();
}

} // namespace Plexa
