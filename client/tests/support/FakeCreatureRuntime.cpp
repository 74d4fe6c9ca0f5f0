/*
 * Keeps animation tracks in a map keyed by handle and moves them on only when Advance is called.
 * The manager and the factory each install themselves globally on construction and put the earlier
 * one back on destruction, so nested ones must be destroyed in reverse order. CreateTrack looks
 * the animation up in the manager once and copies its duration and play mode into the track. After
 * that the setters, PlayTrack and Advance change the track and the queries read it. Setters ignore
 * an unknown handle, and queries answer it with false or zero.
 */
#include "client/tests/support/FakeCreatureRuntime.h"

#include "graphics/core/textures/MaterialInfo.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <algorithm>
#include <cstring>

cFakeCreature::~cFakeCreature()
{
    if (mMaterialInfo)
        mMaterialInfo->Release();
}

void cFakeCreature::SetModelMaterialInfo(cMaterialInfo* info)
{
    zostl::IntrusivePtrAssign(mMaterialInfo, info);
}

cFakeCreatureFactory::cFakeCreatureFactory(cFakeAnimManager& manager)
    : mManager(manager), mPrevious(CreatureFactorySlot())
{
    CreatureFactorySlot() = this;
}

cFakeCreatureFactory::~cFakeCreatureFactory()
{
    CreatureFactorySlot() = mPrevious;
}

ICreatureAnimTracks* cFakeCreatureFactory::CreateCreature(uint32_t instance, uint32_t group, const float position[3],
                                                        const float rotation[4], float scale)
{
    if (!mKnown.empty() && std::find(mKnown.begin(), mKnown.end(), instance) == mKnown.end())
        return nullptr;
    // The factory owns the creature through mCreatures; Release only lowers a count and deletes
    // nothing. The pointers returned here and kept in mMade therefore stay valid until the factory
    // is destroyed, however the counts stand.
    mCreatures.push_back(std::make_unique<cFakeCreature>(mManager));
    cFakeCreature* creature = mCreatures.back().get();
    creature->AddRef(); // the caller's
    creature->mControlRanges = mControlRanges;
    Made made{instance, group, {position[0], position[1], position[2]},
              {rotation[0], rotation[1], rotation[2], rotation[3]}, scale, creature};
    mMade.push_back(made);
    return creature;
}

cFakeAnimManager::cFakeAnimManager() : mpPrevious(CurrentCreatureAnimLookup())
{
    InstallCreatureAnimLookup(this);
}

cFakeAnimManager::~cFakeAnimManager()
{
    InstallCreatureAnimLookup(mpPrevious);
}

void cFakeAnimManager::Add(uint32_t animId, float duration, int32_t playMode)
{
    // Adding an id again replaces its entry, but tracks already created keep the duration and mode
    // they copied.
    mAnimations[animId] = cCreatureAnimation{animId, duration, playMode};
}

const cCreatureAnimation* cFakeAnimManager::FindAnimation(uint32_t animId)
{
    auto found = mAnimations.find(animId);
    return found == mAnimations.end() ? nullptr : &found->second;
}

cFakeCreature::Track* cFakeCreature::Find(uint32_t track)
{
    auto found = mTracks.find(track);
    return found == mTracks.end() ? nullptr : &found->second;
}

const cFakeCreature::Track* cFakeCreature::Latest(int32_t kind) const
{
    // Handles rise in creation order and the map iterates by key, so the last match is the newest
    // created: with tracks 1 and 3 both playing, 3 is returned even if 1 was played later. Ended
    // tracks still count.
    const Track* latest = nullptr;
    for (const auto& [handle, track] : mTracks)
        if (track.kind == kind && track.playing)
            latest = &track;
    return latest;
}

std::vector<uint32_t> cFakeCreature::PlayingAnims() const
{
    std::vector<uint32_t> anims;
    for (const auto& [handle, track] : mTracks)
        if (track.playing && !track.ended)
            anims.push_back(track.animId);
    return anims;
}

void cFakeCreature::Advance(float seconds)
{
    for (auto& [handle, track] : mTracks)
    {
        if (!track.playing || track.ended)
            continue;
        // Set here and not in PlayTrack, so HasTrackStarted stays false until the first Advance
        // after playing.
        track.started = true;
        track.time += seconds;
        // With duration 1.0 and start time 0.75, Advance(0.25) reaches exactly 1.0 and the track
        // finishes in this step.
        if (track.endless || track.time < track.duration)
            continue;
        // A holding main animation keeps its last pose as the creature's current main track.
        if (track.kind == kTrackMain && track.holding)
            mCurrentMain = handle;
        else
            track.ended = true;
    }
}

uint32_t cFakeCreature::CreateTrack(uint32_t animId)
{
    const cCreatureAnimation* animation = mManager.FindAnimation(animId);
    if (!animation)
        return 0;
    // Taken only after the lookup succeeds; handles start at 1, which leaves 0 free to mean no
    // track.
    const uint32_t handle = mNextHandle++;
    Track& track = mTracks[handle];
    track.animId = animId;
    track.duration = animation->mDuration;
    track.endless = animation->mPlayMode == cCreatureAnimation::kPlayRepeating;
    track.holding = animation->mPlayMode == cCreatureAnimation::kPlayHolding;
    return handle;
}

void cFakeCreature::SetTrackKind(uint32_t track, int32_t kind)
{
    if (Track* t = Find(track))
        t->kind = kind;
}

void cFakeCreature::SetTrackBlendIn(uint32_t track, float seconds)
{
    if (Track* t = Find(track))
        t->blendIn = seconds;
}

void cFakeCreature::SetTrackBlendOut(uint32_t track, float seconds)
{
    if (Track* t = Find(track))
        t->blendOut = seconds;
}

void cFakeCreature::PlayTrack(uint32_t track)
{
    Track* t = Find(track);
    if (!t)
        return;
    // The ended flag is left as it is, so playing an ended track again does not restart it.
    t->playing = true;
}

void cFakeCreature::SetTrackTag(uint32_t track, uint32_t animId)
{
    if (Track* t = Find(track))
        t->tag = animId;
}

void cFakeCreature::ClearTrackFlags(uint32_t track)
{
    if (Track* t = Find(track))
        t->flags = 0;
}

void cFakeCreature::SetTrackStartTime(uint32_t track, float seconds)
{
    if (Track* t = Find(track))
        t->time = seconds;
}

void cFakeCreature::SetTrackWeight(uint32_t track, float weight)
{
    if (Track* t = Find(track))
        t->weight = weight;
}

void cFakeCreature::StopOtherTracks()
{
    // mCurrentMain is 0 until a holding main animation reaches its end, and no handle is 0, so
    // until then every playing track is ended. Tracks created but not yet played are left alone.
    for (auto& [handle, track] : mTracks)
        if (handle != mCurrentMain && track.playing)
            track.ended = true;
}

void cFakeCreature::RegisterOverlayTrack(uint32_t track)
{
    if (Track* t = Find(track))
        t->registered = true;
    if (mGaitOverlayTrack != 0)
        StopTrack(mGaitOverlayTrack);
    mGaitOverlayTrack = 0;
    mGaitOverlayPlaying = false;
}

bool cFakeCreature::IsTrackKnown(uint32_t track)
{
    return Find(track) != nullptr;
}

bool cFakeCreature::HasTrackStarted(uint32_t track)
{
    const Track* t = Find(track);
    return t && t->started;
}

bool cFakeCreature::HasTrackEnded(uint32_t track)
{
    const Track* t = Find(track);
    return t && t->ended;
}

bool cFakeCreature::IsCurrentMainTrack(uint32_t track)
{
    // Zero is refused first, because mCurrentMain is also 0 while no main track is held.
    return track != 0 && track == mCurrentMain;
}

bool cFakeCreature::IsTrackEndless(uint32_t track)
{
    const Track* t = Find(track);
    return t && t->endless;
}

float cFakeCreature::GetPlayedFraction(uint32_t track)
{
    const Track* t = Find(track);
    // Not capped at 1: an endless track of duration 2 at time 5 gives 2.5. A zero duration gives 0
    // instead of dividing.
    return t && t->duration > 0.0f ? t->time / t->duration : 0.0f;
}

void cFakeCreature::SetPosition(const float position[3])
{
    std::memcpy(mPosition, position, sizeof mPosition);
}

void cFakeCreature::AttachModel(ICreatureAnimTracks* other, int32_t slot)
{
    mpChild = other;
    mAttachSlot = slot;
}

void cFakeCreature::SetRates(float rate, float scale)
{
    mRate = rate;
    mRateScale = scale;
}

bool cFakeCreature::GetBoneTransform(uint32_t boneId, float out[16], uint32_t)
{
    const bool placed = boneId < mBonePlaces.size();
    if (boneId != 0x746F6F72u && !placed)
        return false;
    // Indices 0, 5, 10 and 15 form the diagonal, so this writes the identity; a listed place then
    // goes into 12 to 14.
    for (int i = 0; i < 16; ++i)
        out[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    if (placed)
        for (size_t k = 0; k < 3; ++k)
            out[12 + k] = mBonePlaces[boneId][k];
    return true;
}

uint32_t cFakeCreature::GetTrackAnimId(uint32_t track)
{
    const Track* t = Find(track);
    return t ? t->animId : 0;
}

void cFakeCreature::StopTrack(uint32_t track)
{
    if (Track* t = Find(track))
        t->ended = true;
}

uint32_t cFakeCreature::GetListCurrentTrack()
{
    uint32_t current = 0;
    for (const auto& [handle, track] : mTracks)
        if (track.playing && !track.ended && track.kind != kTrackOverlay)
            current = handle;
    return current;
}
