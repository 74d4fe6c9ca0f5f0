/*
 * Carries out the track operations that the state machine asks for, on the creature interface held
 * in the record. The start functions look the animation up first, then create, set up and play a
 * track, and return its id, with 0 meaning that nothing was started. Callers keep that id and pass
 * it to IsTrackDone to learn when to move on. The remaining functions check for a creature and
 * forward to it.
 */
#include "client/animation/CreatureAnimState.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"

// Gives back the two held references. The creature pointer is not released here, so the record
// does not own it.
cCreatureAnimState::~cCreatureAnimState()
{
    if (attachment)
        attachment->Release();
    if (secondAttachment)
        secondAttachment->Release();
}

namespace AnimTracks {
namespace {

// Without a current lookup every animation counts as unknown, so the start functions return 0.
const cCreatureAnimation* FindAnimation(uint32_t animId)
{
    ICreatureAnimLookup* manager = CurrentCreatureAnimLookup();
    return manager ? manager->FindAnimation(animId) : nullptr;
}

// Shared by the main and base tracks, which differ only in kind. A negative blend time leaves the
// track's own value in place, while 0 is set explicitly.
uint32_t StartTimedTrack(ICreatureAnimTracks& creature, uint32_t animId, int32_t kind, float startTime, float blendIn,
                         float blendOut)
{
    const uint32_t track = creature.CreateTrack(animId);
    if (track == 0)
        return 0;
    creature.SetTrackKind(track, kind);
    if (blendIn >= 0.0f)
        creature.SetTrackBlendIn(track, blendIn);
    if (blendOut >= 0.0f)
        creature.SetTrackBlendOut(track, blendOut);
    creature.PlayTrack(track);
    creature.SetTrackTag(track, animId);
    creature.ClearTrackFlags(track);
    creature.SetTrackStartTime(track, startTime);
    return track;
}

} // namespace

uint32_t StartMainTrack(cCreatureAnimState& record, uint32_t animId, float startTime, float blendIn, float blendOut,
                        bool cancelOthers)
{
    if (!record.creature || !FindAnimation(animId))
        return 0;
    // Done only after the animation was found, so an unknown id leaves the playing tracks alone,
    // and before the new track exists, so that one is not stopped too.
    if (cancelOthers)
        record.creature->StopOtherTracks();
    return StartTimedTrack(*record.creature, animId, ICreatureAnimTracks::kTrackMain, startTime, blendIn, blendOut);
}

uint32_t StartBaseTrack(cCreatureAnimState& record, uint32_t animId, float startTime, float blendIn, float blendOut)
{
    if (!record.creature || !FindAnimation(animId))
        return 0;
    return StartTimedTrack(*record.creature, animId, ICreatureAnimTracks::kTrackBase, startTime, blendIn, blendOut);
}

// Unlike the timed tracks, an overlay gets a weight but no blend or start times, and it is
// registered with the creature as an overlay.
uint32_t StartOverlayTrack(cCreatureAnimState& record, uint32_t animId, float weight)
{
    if (!record.creature || !FindAnimation(animId))
        return 0;
    ICreatureAnimTracks& creature = *record.creature;
    const uint32_t track = creature.CreateTrack(animId);
    if (track == 0)
        return 0;
    creature.SetTrackKind(track, ICreatureAnimTracks::kTrackOverlay);
    creature.PlayTrack(track);
    creature.SetTrackWeight(track, weight);
    creature.SetTrackTag(track, animId);
    creature.ClearTrackFlags(track);
    creature.RegisterOverlayTrack(track);
    return track;
}

// A track that is 0 or no longer known counts as done, so a caller does not wait for it; one that
// has not started yet does not. An endless track is done after its first full pass: false at a
// played fraction of 0.4, true from 1.0.
bool IsTrackDone(cCreatureAnimState& record, uint32_t track)
{
    if (track == 0)
        return true;
    if (!record.creature)
        return false;
    ICreatureAnimTracks& creature = *record.creature;
    if (!creature.IsTrackKnown(track))
        return true;
    if (!creature.HasTrackStarted(track))
        return false;
    return creature.HasTrackEnded(track) || creature.IsCurrentMainTrack(track) ||
           (creature.IsTrackEndless(track) && creature.GetPlayedFraction(track) >= 1.0f);
}

float GetAnimDuration(cCreatureAnimState& record, uint32_t animId)
{
    if (!record.creature)
        return 0.0f;
    const cCreatureAnimation* animation = FindAnimation(animId);
    return animation ? animation->mDuration : 0.0f;
}

void SetModelPosition(cCreatureAnimState& record, const float point[3])
{
    if (!record.creature)
        return;
    record.creature->SetPlacementMode(2);
    record.creature->SetPosition(point);
}

void AttachModel(cCreatureAnimState& record, ICreatureAnimTracks* other, int32_t slot)
{
    // Any negative slot is passed on as -1, so -5 and -1 mean the same.
    if (record.creature && other)
        record.creature->AttachModel(other, slot < 0 ? -1 : slot);
}

void SetRates(cCreatureAnimState& record, float rate, float scale)
{
    if (record.creature)
        record.creature->SetRates(rate, scale);
}

void SetInstanceFlag(cCreatureAnimState& record, bool flag)
{
    if (record.creature)
        record.creature->SetInstanceFlag(flag);
}

bool GetBoneTransform(cCreatureAnimState& record, uint32_t boneId, float out[16], uint32_t flags)
{
    // Without a creature the result is false and out is left unwritten, so check the result before
    // using the matrix.
    return record.creature && record.creature->GetBoneTransform(boneId, out, flags);
}

void Park(cCreatureAnimState& record)
{
    if (!record.creature)
        return;
    static constexpr float kParked[3] = {0.0f, -10.0f, 0.0f};
    // SetModelPosition sets mode 2 again, so placing the model later ends the parking.
    record.creature->SetPlacementMode(1);
    record.creature->SetPosition(kParked);
    record.creature->ReleaseAttachedChild();
}

} // namespace AnimTracks
