/*
 * Decides whether and how a sound may start, in two steps that share a PlayRequest.
 * FillPlayRequest gathers distance, volume, polyphony and sample kind from the property list and
 * the audio system; CheckVoiceLimits then weighs those numbers against the limits. The second step
 * relies on the fields set by the first and must follow it.
 */
#include "audio/game/layer/PlayRequest.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/Curve.h"
#include "audio/game/layer/PropertyList.h"
#include "audio/game/layer/SampleMapText.h"
#include "audio/game/layer/SampleResource.h"

#include <cmath>

namespace Audio
{

namespace
{

constexpr uint32_t kIs3d = 0x12D2A4D4;
constexpr uint32_t kIsLooped = 0x6DD08218;
constexpr uint32_t kIsVirtual = 0xBA134192;
constexpr uint32_t kMaxDistance = 0x03593710;
constexpr uint32_t kMinDistance = 0x0F616B72;
constexpr uint32_t kListener = 0xED1F36D5;
constexpr uint32_t kRolloff = 0x2406A047;
constexpr uint32_t kGain = 0x25DF0108;
constexpr uint32_t kAttenuation = 0x1E4DB1EB;
constexpr uint32_t kPriority = 0x393F7F7D;
constexpr uint32_t kChannelValue = 0xD9EC19D6;
constexpr uint32_t kPolyphonyMode = 0x07F28ACC;
constexpr uint32_t kPolyphony = 0xBAF7F4F9;
constexpr uint32_t kSoundType = 0x51997DB2;
constexpr uint32_t kSamples = 0x701ED91E;

template <typename T, typename Get>
T Read(const IPropertyList& list, uint32_t id, T fallback, Get get)
{
    T value = fallback;
    // The fallback is returned whenever the getter reports failure, whatever it may have left in
    // value.
    return (list.*get)(id, value) ? value : fallback;
}

} // namespace

bool FillPlayRequest(AudioSystem& system, PlayRequest& request, uint32_t soundId, uint32_t handle,
                     const IPropertyList& list, const float* position)
{
    request.mSoundId = soundId;
    request.mHandle = handle;
    list.GetBool(kIs3d, request.mIs3d);
    list.GetBool(kIsLooped, request.mLooped);
    list.GetBool(kIsVirtual, request.mVirtual);
    if (request.mIs3d)
    {
        // A 3D sound cannot start without both distances and a position; the request is then only
        // partly filled and must not be used.
        if (!list.GetFloat(kMaxDistance, request.mMaxDistance) || !list.GetFloat(kMinDistance, request.mMinDistance) ||
            position == nullptr)
            return false;
        const uint32_t listener = Read<uint32_t>(list, kListener, 0, &IPropertyList::GetUInt32);
        const float* at = system.GetAudioListenerPosition(listener);
        // An unknown listener falls back to listener 0.
        if (at == nullptr)
            at = system.GetAudioListenerPosition(0);
        const float dx = position[0] - at[0], dy = position[1] - at[1], dz = position[2] - at[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Only one-shot sounds are dropped by distance. A looped one beyond the maximum goes on
        // with attenuation 0, thus start volume 0, unless its rolloff is 0.
        if (!request.mLooped && distance > request.mMaxDistance)
            return false; // too far to be heard
        const float rolloff = Read<float>(list, kRolloff, 1.0f, &IPropertyList::GetFloat);
        const float gain = Read<float>(list, kGain, 1.0f, &IPropertyList::GetFloat);
        float attenuation = 0.0f;
        // Within the minimum distance, or with a rolloff of 0, the sound has full attenuation
        // value 1 and the curve is not read.
        if (distance < request.mMinDistance || rolloff == 0.0f)
            attenuation = 1.0f;
        else if (distance <= request.mMaxDistance)
        {
            Curve curve;
            curve.LoadFromProperty(&list, kAttenuation);
            const float range = request.mMaxDistance - request.mMinDistance;
            // The curve is read over 0 to 1 between the two distances: with minimum 2, maximum 10
            // and distance 6 it is evaluated at (6 - 2) / 8 = 0.5. Equal distances would divide by
            // zero and use 0 instead.
            attenuation = curve.Evaluate(range > 0.0f ? (distance - request.mMinDistance) / range : 0.0f);
        }
        request.mStartVolume = attenuation * gain;
    }
    request.mPriority = Read<float>(list, kPriority, 1.0f, &IPropertyList::GetFloat);
    request.mChannelValue = Read<int32_t>(list, kChannelValue, 1, &IPropertyList::GetInt32);
    uint32_t mode = PlayRequest::kBlock;
    // The mode may be stored as a name id or as a plain number, tried in that order; with neither,
    // blocking applies.
    if (list.GetNameId(kPolyphonyMode, mode) || list.GetUInt32(kPolyphonyMode, mode))
        request.mPolyphonyMode = mode;
    else
        request.mPolyphonyMode = PlayRequest::kBlock;
    // Adding 0 is used to read the number of playing instances of this sound.
    request.mPlayingInstances = uint32_t(system.AddInstanceCount(soundId, 0));
    request.mPolyphony = Read<uint32_t>(list, kPolyphony, 2, &IPropertyList::GetUInt32);
    list.GetInt32(kSoundType, request.mSoundType);
    uint32_t sampleId = 0;
    // Without a usable sample key the sound's own id doubles as the sample id.
    request.mSampleId = list.GetKeyInstance(kSamples, sampleId) && sampleId != 0 ? sampleId : soundId;

    // Stays -1 when a map is listed but cannot be loaded; CheckVoiceLimits then answers
    // kNoCategory for a sound that is not virtual.
    request.mSampleKind = -1;
    const Zo::ResourceKey mapKey{request.mSampleId, kSampleMapType, kAudioResourceGroup};
    int32_t mapKind = -1;
    // A package entry for the map key tells that the id names a sample map. Without one the kind
    // is asked for directly; with one it comes from the remembered map kinds, and the map is
    // loaded only when its kind is not known yet.
    if (system.FindPackageOfResource(mapKey) == nullptr)
        request.mSampleKind = system.GetSampleKind(request.mSampleId);
    else if (system.Samples().FindMapKind(request.mSampleId, mapKind))
        request.mSampleKind = mapKind;
    else if (SampleMap map; LoadSampleMap(mapKey, map, &system)) {
        request.mSampleKind = map.mKind;
        system.Samples().SetMapKind(request.mSampleId, map.mKind);
    }
    return true;
}

int32_t CheckVoiceLimits(AudioSystem& system, PlayRequest& request)
{
    // Virtual sounds pass before any limit is looked at, so their category count and limit are not
    // filled in.
    if (request.mVirtual)
        return kMayPlay;
    int category = -1;
    // Sample kinds fall into two categories, each with its own counter and limit; the index must
    // fit mCategoryLimits.
    switch (request.mSampleKind)
    {
    case 0:
    case 4:
        category = 0;
        break;
    case 1:
    case 5:
    case 6:
    case 7:
        category = 1;
        break;
    default:
        return kNoCategory;
    }
    request.mCategoryCount = system.CategoryCounter(uint32_t(category));
    request.mCategoryLimit = uint32_t(system.Settings().mCategoryLimits[category]);
    // Both limits must have room, and reaching one is already too many: with polyphony 2, a third
    // instance fails while two are playing.
    if (request.mPlayingInstances < request.mPolyphony && request.mCategoryCount < request.mCategoryLimit)
        return kMayPlay;
    // Tested before the polyphony mode, so a looped sound gets this answer even when its mode is
    // to block.
    if (request.mLooped)
        return kLimitReachedLooped;
    if (request.mPlayingInstances >= request.mPolyphony && request.mPolyphonyMode == PlayRequest::kBlock)
        return kPolyphonyBlocked;
    // Left for one-shot sounds whose category is full while polyphony has room, or whose polyphony
    // is used up in a mode other than blocking.
    return kLimitReached;
}

} // namespace Audio
