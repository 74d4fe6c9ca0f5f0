// The per-frame update of a creature model's animation: the two request slots, and the base
// locomotion state with its gait overlay and the character overlays whenever the main slot is
// empty.
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "simulator/core/GameObject.h"

namespace {

// Compared with the squared length of the velocity, so no square root is needed. The speed limit
// itself is 2^-8, or 0.00390625, and a creature at exactly that speed still counts as standing.
constexpr float kMovingSpeedSquared = 1.52587890625e-05f; // 2^-16
constexpr float kVictoryIdleSeconds = 5.0f;
constexpr float kSpecialIdleSeconds = 5.0f;
constexpr int32_t kLobbyClientState = 2;
constexpr int32_t kAttributeActionRateStop = 25;

} // namespace

// Order matters here: the main slot is settled first, because its result decides whether the base
// state may run in the same frame. The character overlays are updated whatever the slots do.
void AnimationStateMachine::Update(cCreatureAnimState& record, cGameObject* object)
{
    if (!record.creature || !object)
        return;
    if (record.mainPhase == cCreatureAnimState::kPhaseIdle)
        CatchUpMainSlot(record, object);
    if ((object->mActionFlag && object->mActionAssets[0] != 0) || object->mActionAssets[1] != 0)
    {
        // A negative speed is turned into a halt, so the tracks never receive a negative rate from
        // here. With speed 1.5 and the attribute at 0 the rate is 1.5; with the attribute at 1 it
        // is 0.
        const bool halted = mWorld.attribute(object, kAttributeActionRateStop) > 0.0f || record.speed < 0.0f;
        AnimTracks::SetRates(record, halted ? 0.0f : record.speed, 1.0f);
    }
    AnimTracks::SetInstanceFlag(record, !mWorld.locomotionFlag(object) && !record.instanceFlagOff);

    bool busy = false;
    // A new record has mainPending 0, which differs from kNoRequest, so its first update enters
    // the slot as a stop request and, if nothing plays, ends with kNoRequest below.
    if (record.mainCurrent != 0 || record.mainPending != cCreatureAnimState::kNoRequest)
    {
        busy = UpdateSlot(kSlotMain, record, object);
        if (!busy)
        {
            record.mainIndex = 0;
            record.mainCurrentMeta = 0;
            record.mainCurrent = 0;
            record.mainTrack = 0;
            record.mainPendingMeta = 0;
            record.mainPending = cCreatureAnimState::kNoRequest;
            // Forgetting the base state makes UpdateBaseState see a change right afterwards, so
            // locomotion starts again once the slot is empty.
            record.baseState = 0;
            record.mainCurrentFlag = false;
        }
    }
    if ((record.overlayCurrent != 0 || record.overlayPending != cCreatureAnimState::kNoRequest) &&
        !UpdateSlot(kSlotOverlay, record, object))
    {
        record.overlayIndex = 0;
        record.overlayCurrentMeta = 0;
        record.overlayCurrent = 0;
        record.overlayTrack = 0;
        record.overlayPendingMeta = 0;
        record.overlayPending = cCreatureAnimState::kNoRequest;
    }
    if (!busy)
        UpdateBaseState(record, object);
    UpdateCharacterOverlays(record, object);
}

// Picks the base state for this frame, starts its track if something changed or ran out, then
// adjusts the gait overlay. It relies on Update having checked that the creature and object exist.
void AnimationStateMachine::UpdateBaseState(cCreatureAnimState& record, cGameObject* object)
{
    const bool inCombat = mWorld.inCombat(object);
    const OV::cOVVector3& v = object->mLinearVelocity;
    const bool moving = v.x * v.x + v.y * v.y + v.z * v.z > kMovingSpeedSquared;
    const float dt = mWorld.frameSeconds();

    if (inCombat)
    {
        record.sinceCombat = 0.0f;
        record.idleTime = 0.0f;
    }
    else
    {
        record.sinceCombat += dt;
        record.idleTime = moving ? 0.0f : record.idleTime + dt;
    }
    const uint32_t status = object->mStatusAnimation;
    // The first half catches a status that was playing and has been cleared, the second a status
    // that is not yet the base state.
    const bool statusChanged = (record.statusActive && status == 0) || (status != 0 && status != record.baseState);
    // These tests read the phase left by the previous frame, so they must come before the choice
    // below overwrites mainPhase.
    const bool motionChanged = (moving && record.mainPhase != cCreatureAnimState::kPhaseMoving) ||
                               (!moving && record.mainPhase == cCreatureAnimState::kPhaseMoving);
    // The stop state begins on the first frame without movement and is held until its track is
    // done. A mainTrack of 0 counts as done, so a stop that could not start does not hold the
    // creature.
    const bool stopping = (!moving && record.mainPhase == cCreatureAnimState::kPhaseMoving) ||
                          (record.mainPhase == cCreatureAnimState::kPhaseStopping &&
                           !AnimTracks::IsTrackDone(record, record.mainTrack));

    // Each later choice replaces this only with a non-zero id, so a missing entry falls back to
    // the idle state and then to this default.
    uint32_t chosen = mWorld.defaultBaseState;
    uint32_t gait = 0;
    if (const cCharacterAnimation* r = mWorld.characterAnimation(object))
    {
        gait = r->gaitOverlay;
        if (r->idleAnimState != 0)
            chosen = r->idleAnimState;
        // In this client state the lobby idle wins over movement, status and combat, and mainPhase
        // keeps its earlier value.
        if (mWorld.clientState() == kLobbyClientState && r->lobbyIdleAnimState != 0)
        {
            chosen = r->lobbyIdleAnimState;
        }
        else if (moving)
        {
            // Precedence while moving is the object's override, then the status, then the combat
            // move, then the ordinary move.
            if (object->mOverrideMoveIdleAnimationState != 0)
                chosen = object->mOverrideMoveIdleAnimationState;
            else if (status != 0)
                chosen = status;
            else if (inCombat && r->combatMoveAnimState != 0)
                chosen = r->combatMoveAnimState;
            else if (r->moveAnimState != 0)
                chosen = r->moveAnimState;
            record.mainPhase = cCreatureAnimState::kPhaseMoving;
        }
        else if (status != 0)
        {
            chosen = status;
            record.mainPhase = cCreatureAnimState::kPhaseStanding;
        }
        else if (stopping)
        {
            chosen = r->walkStopState != 0 ? r->walkStopState : mWorld.defaultWalkStopState;
            record.mainPhase = cCreatureAnimState::kPhaseStopping;
        }
        else if (inCombat)
        {
            if (r->combatIdleAnimState != 0)
                chosen = r->combatIdleAnimState;
            record.mainPhase = cCreatureAnimState::kPhaseStanding;
        }
        else
        {
            // Both timers run from the end of combat, but movement resets only idleTime. If a
            // creature walks for 2 seconds after combat and then stands, the victory idle can show
            // until sinceCombat reaches 5, the plain idle follows, and the special idle starts
            // once idleTime passes 5, at about 7 seconds.
            if (record.sinceCombat < kVictoryIdleSeconds && r->victoryIdleAnimState != 0)
                chosen = r->victoryIdleAnimState;
            else if (record.idleTime > kSpecialIdleSeconds && r->specialIdleAnimState != 0)
                chosen = r->specialIdleAnimState;
            record.mainPhase = cCreatureAnimState::kPhaseStanding;
        }
    }
    // False when an override or the lobby idle displaced the status, so clearing the status later
    // is not taken for the end of a playing one.
    record.statusActive = status != 0 && chosen == status;

    bool started = false;
    auto startBase = [&](const AnimEntry& entry) {
        // The result may be 0 when the animation is not found; the mainTrack test further down
        // then tries a repeating state again on the next frame.
        record.mainTrack = AnimTracks::StartBaseTrack(record, entry.animId, 0.0f, entry.blendIn, entry.blendOut);
        started = true;
    };
    const bool baseChanged = chosen != record.baseState;
    if (baseChanged)
    {
        record.baseState = chosen;
        record.mainIndex = -1; // a repeating list starts over at its first entry
        const AnimState* state = FindAnimState(chosen);
        if (state && !state->anims.empty())
        {
            // These three modes start a track only when the base state changes. Once it has run
            // out they are not started again, since the block below handles only the repeating
            // modes.
            switch (state->playbackMode)
            {
            case kAnimPlaybackOnceInOrder:
                startBase(state->anims[0]);
                break;
            case kAnimPlaybackOneByWeight:
                if (const AnimEntry* entry = ChooseWeightedEntry(*state, object))
                    startBase(*entry);
                break;
            case kAnimPlaybackCycle:
                if (const AnimEntry* entry = ChooseEntry(*state, record, object))
                    startBase(*entry);
                break;
            default:
                break; // modes 1 and 3 start below
            }
        }
    }
    // IsTrackDone also reports an endless track as done after one full pass. Without this guard a
    // repeating state would start a new track at that point instead of letting the endless one run
    // on.
    const bool endless =
        record.mainTrack != 0 && record.creature->IsTrackKnown(record.mainTrack) && record.creature->IsTrackEndless(record.mainTrack);
    // A new repeating base state starts here even while the previous one repeats without end.
    if (record.mainTrack == 0 || motionChanged || statusChanged || baseChanged ||
        (!endless && AnimTracks::IsTrackDone(record, record.mainTrack)))
    {
        const AnimState* state = FindAnimState(record.baseState);
        if (state && !state->anims.empty())
        {
            if (state->playbackMode == kAnimPlaybackRepeatInOrder)
            {
                // From -1 the addition wraps to 0, so a list of three plays entries 0, 1, 2 and
                // then 0 again. The non-empty check above keeps the modulo from dividing by zero.
                record.mainIndex = int32_t((size_t(record.mainIndex) + 1) % state->anims.size());
                startBase(state->anims[size_t(record.mainIndex)]);
            }
            else if (state->playbackMode == kAnimPlaybackRepeatByWeight)
            {
                if (const AnimEntry* entry = ChooseWeightedEntry(*state, object))
                    startBase(*entry);
            }
        }
    }

    // The gait overlay of moving creatures.
    ICreatureAnimTracks& creature = *record.creature;
    // Standing ends the gait overlay, and clearing its id lets the next movement start a fresh
    // one.
    if (!moving)
    {
        if (const uint32_t overlay = creature.GetGaitOverlayTrack(); overlay != 0)
        {
            creature.StopTrack(overlay);
            creature.SetGaitOverlayTrack(0);
        }
    }
    else if (object->mOverrideMoveIdleAnimationState == 0 && record.overlayCurrent == 0 &&
             creature.GetGaitOverlayTrack() == 0 && gait != 0)
    {
        const uint32_t current = creature.GetListCurrentTrack();
        const uint32_t playing = current != 0 ? creature.GetTrackAnimId(current) : 0;
        // The gait is an animation id, not a state id, so it can be compared with the playing
        // animation directly. If it already plays, no second track is laid over it; otherwise the
        // new overlay starts before the current track is stopped.
        if (playing == 0 || playing != gait)
        {
            const uint32_t overlay = AnimTracks::StartOverlayTrack(record, gait, 1.0f);
            creature.SetGaitOverlayTrack(overlay);
            if (playing != 0)
                creature.StopTrack(current);
        }
        if (creature.GetGaitBaseTrack() == 0 || started)
            creature.SetGaitBaseTrack(record.mainTrack);
    }
}

// Acts only on a change between on and off. characterOverlaysOn is set before the record is looked
// up, so the tracks are started once per switch-on and not retried each frame.
void AnimationStateMachine::UpdateCharacterOverlays(cCreatureAnimState& record, cGameObject* object)
{
    if (record.characterOverlaysEnabled && mWorld.hitPoints(object) > 0.0f)
    {
        if (record.characterOverlaysOn)
            return;
        record.characterOverlaysOn = true;
        const cCharacterAnimation* r = mWorld.characterAnimation(object);
        for (int i = 0; r && i < 3; ++i)
        {
            const AnimState* state = r->overlayAnimStates[i] ? FindAnimState(r->overlayAnimStates[i]) : nullptr;
            // Only the first entry of each state is used, with the state's overlayScale as the
            // track weight.
            if (state && !state->anims.empty())
                record.characterOverlayTracks[i] =
                    AnimTracks::StartOverlayTrack(record, state->anims[0].animId, state->overlayScale);
        }
        return;
    }
    if (!record.characterOverlaysOn)
        return;
    record.characterOverlaysOn = false;
    for (uint32_t& track : record.characterOverlayTracks)
    {
        if (track != 0)
            record.creature->StopTrack(track);
        // Cleared so that a later switch-off cannot stop a track id left over from this round.
        track = 0;
    }
}
