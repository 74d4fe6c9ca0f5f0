// Aggregates: sounds of one template that play as one through the leader's voice. The leader
// places the voice at the loudness-weighted mean of its members and attenuates it by the
// nearest audible one.
#include "audio/game/layer/Sound.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/Playlist.h"
#include "audio/game/layer/Voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio
{

namespace
{

constexpr uint32_t kPitch = 0x71BC3009;
constexpr float kPitchTolerance = 0.2f;

// With linked set, reads the value of the sound's own pitch source, because mPitch follows that
// source only through RefreshLinks. A sound without such a source falls back to mPitch.
float PitchOf(const Sound& sound, bool linked)
{
    if (linked)
        if (const IFloatSource* source = sound.LinkedSource(kPitch))
            return source->GetValue();
    return sound.Pitch();
}

} // namespace

bool Sound::CanJoin(IListedSound* other)
{
    auto* leader = dynamic_cast<Sound*>(other);
    // The null test covers both a null argument and a listed sound of another class. Requiring a
    // leader without a parent keeps aggregates one level deep.
    if ((mFlags & kFinished) || leader == nullptr || leader == this || !(leader->mFlags & kStarted) ||
        !leader->mAggregatable || leader->mParent != nullptr || leader->mTemplateId != mTemplateId)
        return false;
    const bool linked = mSystem.FindAggregation(kPitch) != 0;
    // Pitches 1.0 and 1.15 may share a voice, 1.0 and 1.25 may not.
    return std::fabs(PitchOf(*this, linked) - PitchOf(*leader, linked)) <= kPitchTolerance;
}

void Sound::SetParent(Sound* parent)
{
    // The new parent is referenced before the old one is released, so setting the same parent
    // again cannot drop its last reference in between.
    if (parent)
        parent->AddRef();
    Sound* old = mParent;
    mParent = parent;
    if (old)
        old->Release();
}

void Sound::AddChild(Sound* child)
{
    if (child == nullptr || child == this)
        return;
    // This reference belongs to the child list; SetParent takes the one in the other direction.
    // RemoveChild gives both back.
    child->AddRef();
    child->SetParent(this);
    mChildren.push_back(child);
}

void Sound::RemoveChild(Sound* child)
{
    const auto at = std::find(mChildren.begin(), mChildren.end(), child);
    if (at == mChildren.end())
        return;
    *at = mChildren.back(); // the last child takes its place
    mChildren.pop_back();
    // May release the last reference to this sound, so only the child is touched afterwards.
    child->SetParent(nullptr);
    child->Release();
}

void Sound::LeaveParent()
{
    if (mParent == nullptr)
        return;
    // Keeps this sound alive while RemoveChild drops the list's reference, which may be the last
    // one.
    AddRef();
    mParent->RemoveChild(this);
    if (!(mFlags & kStarted))
    {
        // The reference a started sound holds to itself until Cleanup.
        AddRef();
        mFlags |= kStarted;
    }
    if (!(mFlags & kRegistered))
    {
        mSystem.AddUpdatable(this);
        mFlags |= kRegistered;
    }
    Release();
}

void Sound::StopChildren()
{
    std::vector<Sound*> children;
    // The list is emptied first, so nothing that Finish sets off finds these children in it. The
    // local list keeps their references until each is released.
    children.swap(mChildren);
    for (Sound* child : children)
    {
        child->SetParent(nullptr);
        child->Finish(3, true);
        child->Release();
    }
}

void Sound::PromoteChild()
{
    if (mChildren.empty())
        return;
    Sound* next = mChildren.back(); // this list's reference, handed on below
    mChildren.pop_back();
    // Each of these calls also gives back one reference to this sound.
    for (Sound* child : mChildren)
        child->SetParent(next);
    next->TakeOverVoice(this);
    next->Release();
}

void Sound::TakeOverVoice(Sound* old)
{
    // Gives back this sound's reference to old, which is still read below, so something else must
    // keep old alive until the end.
    SetParent(nullptr);
    if (mVoice)
        mVoice->Release();
    // The voice moves with its reference: old's pointer is cleared instead of the count being
    // changed. The playlist below moves the same way.
    mVoice = old->mVoice;
    old->mVoice = nullptr;
    if (mPlaylist)
        mPlaylist->Release();
    mPlaylist = old->mPlaylist;
    old->mPlaylist = nullptr;
    mPauses = old->mPauses;
    // The member list moves with its references; PromoteChild has already set the members' parent
    // to this sound.
    mChildren.swap(old->mChildren);
    if (mVoice)
        mVoice->SetPropertySource(mProperties);
    mFlags = (mFlags & ~kVoicePlaying) | (old->mFlags & kVoicePlaying);
    if (!(mFlags & kRegistered))
    {
        mSystem.AddUpdatable(this);
        mFlags |= kRegistered;
    }
    // Back to the value of a sound that has sent no gain yet, since the last gain came from old.
    mLastGainSent = -1.0f;
}

void Sound::MergeInto(Sound* leader)
{
    if (leader == nullptr || leader == this)
        return;
    // Guards this sound while it gives up its voice, updates and members, until the leader's list
    // holds a reference.
    AddRef();
    if (mVoice)
    {
        mVoice->Stop();
        mVoice->SetPropertySource(nullptr);
        IVoice* voice = mVoice;
        mVoice = nullptr;
        voice->Release();
    }
    mFlags &= ~kVoicePlaying;
    if (mFlags & kRegistered)
    {
        mFlags &= ~kRegistered;
        mSystem.RemoveUpdatable(this);
    }
    std::vector<Sound*> children;
    children.swap(mChildren);
    for (Sound* child : children)
    {
        child->SetParent(nullptr);
        // AddChild takes a new reference before the one from the old list is released, so the
        // child survives the move.
        leader->AddChild(child);
        child->Release();
    }
    leader->AddChild(this);
    Release();
}

void Sound::UpdateAggregate(float step, const float listener[3])
{
    // The leader's position and zero loudness remain the result when no member is audible.
    std::memcpy(mAggregatePosition, mPosition, sizeof mAggregatePosition);
    mAggregateGain = mAggregateAttenuation = mAggregateSpeed = 0.0f;
    if (!(mFlags & kVoicePlaying))
    {
        // Before its voice plays the leader stands alone: an aggregate of no loudness would
        // end a one-shot as inaudible before it ever started.
        const float dx = mPosition[0] - listener[0], dy = mPosition[1] - listener[1], dz = mPosition[2] - listener[2];
        mAggregateGain = mGain;
        mAggregateSpeed = mSpeed;
        mAggregateAttenuation = AttenuationCurve(std::sqrt(dx * dx + dy * dy + dz * dz), mRolloff, mMinDistance,
                                                 mMaxDistance, mAttenuationScale);
        return;
    }
    std::vector<Sound*> members;
    members.reserve(mChildren.size() + 1);
    members.push_back(this);
    members.insert(members.end(), mChildren.begin(), mChildren.end());
    std::vector<Sound*> finished;
    double weights = 0.0, position[3] = {0.0, 0.0, 0.0}, gain = 0.0, speed = 0.0, scale = 0.0;
    float nearest = 1000000.0f;
    for (Sound* member : members)
    {
        // Only the children are advanced here; the leader's envelope is merely evaluated.
        if (member != this)
        {
            member->mEnvelope.Advance(step);
            member->mEnvelope.Evaluate();
            // Finished or paused members are collected and cleaned up after the loop, because
            // members holds plain pointers without references. They still count in this frame's
            // mean.
            if (((member->mFlags & kStopping) && member->mEnvelope.Stage() >= 6) || member->mPauses.IsPaused(-1))
                finished.push_back(member);
            member->RefreshLinks(false);
        }
        const float memberGain = member->mEnvelope.Evaluate() * member->mGain;
        const float dx = member->mPosition[0] - listener[0], dy = member->mPosition[1] - listener[1],
                    dz = member->mPosition[2] - listener[2];
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float attenuation = member->AttenuationCurve(distance, member->mRolloff, member->mMinDistance,
                                                           member->mMaxDistance, member->mAttenuationScale);
        const float loudness = attenuation * memberGain;
        // Written as negated comparisons so that a NaN distance or loudness also skips the member,
        // keeping it out of the sums.
        if (!(distance < member->mMaxDistance * member->mAttenuationScale) || !(loudness >= 1e-6f))
            continue;
        const double ratio = double(distance) / double(loudness);
        // The weight is the square of loudness over distance. Two members of loudness 0.5 at
        // distances 10 and 20 have ratios 20 and 40 and weights 0.0025 and 0.000625, so the nearer
        // one gets 80 percent. The small term keeps the weight finite at distance zero.
        const double weight = 1.0 / (ratio * ratio + 1e-12);
        weights += weight;
        for (int axis = 0; axis < 3; ++axis)
            position[axis] += weight * member->mPosition[axis];
        gain += weight * memberGain;
        speed += weight * member->mSpeed;
        scale += weight * member->mAttenuationScale;
        nearest = std::min(nearest, distance);
    }
    if (weights > 0.0)
    {
        for (int axis = 0; axis < 3; ++axis)
            mAggregatePosition[axis] = float(position[axis] / weights);
        mAggregateGain = float(gain / weights);
        mAggregateSpeed = float(speed / weights);
        // The nearest distance goes through the leader's own rolloff and range, with only the
        // scale averaged, so distant members do not make a close one quieter.
        mAggregateAttenuation =
            AttenuationCurve(nearest, mRolloff, mMinDistance, mMaxDistance, float(scale / weights));
    }
    for (Sound* member : finished)
        member->Cleanup();
}

} // namespace Audio
