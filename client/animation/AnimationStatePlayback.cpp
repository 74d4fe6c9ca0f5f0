// The requests and the per-slot playback of the animation state machine: how a requested state
// becomes the intro, main and outro tracks of a creature, and when a new request cuts in or
// waits for the state that plays.
#include "client/animation/AnimationStateMachine.h"
#include "client/animation/CreatureAnimState.h"

#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include "data/descriptors/level/AttributeRecords.h"
#include "gameplay/rules/CombatData.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "simulator/assets/AssetReader.h"

#include <algorithm>

namespace {

constexpr float kSmallestWeightSum = 1.52587890625e-05f; // 2^-16

float SimulatorRandom()
{
    return cGameSimulator::RandomFloat();
}

uint64_t SimulatorTimeMs()
{
    // Without a simulator the clock reads 0, and CatchUpMainSlot then sees no elapsed time.
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? simulator->GetTimeMs64() : 0;
}

bool NoId(const cGameObject*, uint32_t&)
{
    return false;
}

bool BlackboardCombatFlag(const cGameObject* object)
{
    return object && object->mAgentBlackboard && object->mAgentBlackboard->mbInCombat;
}

float AttributeValue(const cGameObject* object, int32_t index)
{
    // The sign check must come before the cast, which would turn -1 into a huge index.
    return object && object->mAttributeData && index >= 0 ? object->mAttributeData->GetValue(uint32_t(index)) : 0.0f;
}

float HitPoints(const cGameObject* object)
{
    return object ? Gameplay::GetHitPoints(object) : 0.0f;
}

// Whether the creature's motion is its locomotion's, so that its gaits step with it: an object
// with a locomotion component of its own, or a creature object, whose place the simulator's
// object updates move (the client's objects are moved by the server's updates and keep no
// locomotion component of their own).
bool CreatureLocomotionFlag(const cGameObject* object)
{
    if (!object)
        return false;
    if (object->mLocomotionData)
        return true;
    OV::tAssetReader<OV::Noun> noun(object->mNoun);
    return noun.Get() && noun.Get()->mIsCreature;
}

float SimulatorFrameSeconds()
{
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator ? float(simulator->GetFrameMs()) * 0.001f : 0.0f;
}

int32_t NoClientState()
{
    return 0;
}

} // namespace

AnimationWorld AnimationWorld::Default()
{
    // The list is positional and must follow the order of the struct's members. The morphology and
    // character callbacks have the same type, so swapping them would still compile.
    return AnimationWorld{SimulatorRandom,  SimulatorTimeMs,  NoId,        NoId,   NounCharacterAnimation,
                          BlackboardCombatFlag, AttributeValue, HitPoints, CreatureLocomotionFlag,
                          SimulatorFrameSeconds, NoClientState, 0, 0};
}

// The fields of one slot of a record.
struct AnimationStateMachine::SlotView
{
    // The members are references into the record, so an assignment through the view changes the
    // creature's record at once, and a view must not outlive its record.
    cCreatureAnimState& record;
    bool overlay;
    uint32_t& current;
    uint32_t& currentMeta;
    uint32_t& pending;
    uint32_t& pendingMeta;
    int32_t& phase;
    int32_t& index;
    uint32_t& track;

    static SlotView Of(cCreatureAnimState& r, Slot slot)
    {
        if (slot == kSlotOverlay)
            return SlotView{r,          true,           r.overlayCurrent, r.overlayCurrentMeta, r.overlayPending,
                            r.overlayPendingMeta, r.overlayPhase, r.overlayIndex, r.overlayTrack};
        return SlotView{r, false, r.mainCurrent, r.mainCurrentMeta, r.mainPending, r.mainPendingMeta, r.mainPhase,
                        r.mainIndex, r.mainTrack};
    }
    // The two flags belong to the main slot alone; an overlay view answers false, which keeps
    // overlays out of the wind-up rule in UpdateSlot.
    bool CurrentFlag() const { return !overlay && record.mainCurrentFlag; }
    bool PendingFlag() const { return !overlay && record.mainPendingFlag; }
};

// Relies on the weights being the running sums that StoreState prepares, so it suits only the two
// weighted modes. An empty list gives null and leaves the object's variant as it was.
const AnimEntry* AnimationStateMachine::ChooseWeightedEntry(const AnimState& state, cGameObject* object)
{
    if (state.anims.empty())
        return nullptr;
    const float r = mWorld.randomFloat();
    // The last entry is the fallback when no sum exceeds the random number, as with all-zero
    // weights or a final sum rounded slightly below 1. The comparison is strict: with sums 0.25
    // and 1.0, a draw of exactly 0.25 takes the second entry.
    const AnimEntry* chosen = &state.anims.back();
    for (const AnimEntry& entry : state.anims)
    {
        if (entry.weight > r)
        {
            chosen = &entry;
            break;
        }
    }
    // Kept on the object so that CatchUpMainSlot can start the animation already drawn instead of
    // drawing another.
    if (object)
        object->mChosenVariant = cChosenAnimVariant{chosen->animId, chosen->blendIn, chosen->blendOut};
    return chosen;
}

// Gives the animation a state starts its main phase with. Both in-order modes begin at the first
// entry, and UpdateSlot steps through the rest. Null means there is nothing to start, and callers
// then leave the slot's track alone.
const AnimEntry* AnimationStateMachine::ChooseEntry(const AnimState& state, cCreatureAnimState& record,
                                                    cGameObject* object)
{
    switch (state.playbackMode)
    {
    case kAnimPlaybackOnceInOrder:
    case kAnimPlaybackRepeatInOrder:
        return state.anims.empty() ? nullptr : &state.anims[0];
    case kAnimPlaybackOneByWeight:
    case kAnimPlaybackRepeatByWeight:
        return ChooseWeightedEntry(state, object);
    case kAnimPlaybackCycle:
    {
        // An empty list starts nothing and keeps the stored position at 0.
        auto found = record.cycleIndex.find(state.id);
        uint32_t position = 0;
        // With three animations, the first entry into the state plays 0, later ones 1 and 2, and
        // then (2 + 1) % 3 returns to 0. The position is kept per creature record and moves once
        // per call.
        if (found != record.cycleIndex.end() && !state.anims.empty())
            position = uint32_t((found->second + 1) % state.anims.size());
        record.cycleIndex[state.id] = position;
        return state.anims.empty() ? nullptr : &state.anims[position];
    }
    default:
        return nullptr;
    }
}

// Picks the kind of track. An overlay uses just the animation and the state's overlay scale; start
// time, blends and cancelOthers are dropped. On the main slot, opening selects a base track, which
// takes no cancelOthers, and a follow-up within a state selects a main track.
uint32_t AnimationStateMachine::StartStateTrack(SlotView& slot, bool opening, uint32_t animId, const AnimState* state,
                                                float startTime, float blendIn, float blendOut, bool cancelOthers)
{
    if (slot.overlay)
        return AnimTracks::StartOverlayTrack(slot.record, animId, state ? state->overlayScale : 1.0f);
    if (opening)
        return AnimTracks::StartBaseTrack(slot.record, animId, startTime, blendIn, blendOut);
    return AnimTracks::StartMainTrack(slot.record, animId, startTime, blendIn, blendOut, cancelOthers);
}

// Turns the request into the playing state. Call it after the new track and phase are set, because
// it erases the pending fields. Pending goes back to kNoRequest and not to 0, since a pending 0 is
// a request to stop.
void AnimationStateMachine::PromotePending(SlotView& slot)
{
    slot.currentMeta = slot.pendingMeta;
    slot.current = slot.pending;
    slot.index = 0;
    slot.pendingMeta = 0;
    slot.pending = cCreatureAnimState::kNoRequest;
    if (!slot.overlay)
    {
        slot.record.mainCurrentFlag = slot.record.mainPendingFlag;
        slot.record.mainPendingFlag = false;
    }
}

// Begins a state at its first available part: the intro, else the main animations, else the outro.
// The outro branch needs no check of its own because StoreState refuses a state that lacks all
// three.
void AnimationStateMachine::EnterState(SlotView& slot, cGameObject* object, const AnimState& state)
{
    if (state.intro.animId != 0)
    {
        slot.track = StartStateTrack(slot, true, state.intro.animId, &state, 0.0f, state.intro.blendIn,
                                     state.intro.blendOut, true);
        slot.phase = cCreatureAnimState::kPhaseIntro;
    }
    else if (state.anims.empty())
    {
        slot.track = StartStateTrack(slot, true, state.outro.animId, &state, 0.0f, state.outro.blendIn,
                                     state.outro.blendOut, true);
        slot.phase = cCreatureAnimState::kPhaseOutro;
    }
    else
    {
        if (const AnimEntry* entry = ChooseEntry(state, slot.record, object))
            slot.track = StartStateTrack(slot, true, entry->animId, &state, 0.0f, entry->blendIn, entry->blendOut, true);
        slot.phase = cCreatureAnimState::kPhaseMain;
    }
    PromotePending(slot);
}

// Works in three stages: drop a current state that no longer exists, act on a pending request that
// counts as a change, and otherwise move the playing state on when its track is done. A request
// may stay pending over many calls while an outro plays.
bool AnimationStateMachine::UpdateSlot(Slot which, cCreatureAnimState& record, cGameObject* object)
{
    SlotView slot = SlotView::Of(record, which);
    // A state that a reload removed counts as none from the next update on.
    if (slot.current != 0 && !FindAnimState(slot.current))
    {
        slot.current = 0;
        slot.currentMeta = 0;
        if (slot.pending == cCreatureAnimState::kNoRequest)
            return false;
    }
    const AnimState* current = FindAnimState(slot.current);
    const AnimState* pending = slot.pending == cCreatureAnimState::kNoRequest ? nullptr : FindAnimState(slot.pending);
    // The pending id names no stored state, for example one a meta entry refers to but no file
    // defines; neither the track nor the phase is touched.
    if (slot.pending != cCreatureAnimState::kNoRequest && slot.pending != 0 && !pending)
        return false;

    // Starts of the outro of a state as a follow-up (the outro step).
    auto startOutroFollowUp = [&](const AnimState* state) {
        if (!state || state->outro.animId == 0)
            return false;
        slot.track = StartStateTrack(slot, false, state->outro.animId, state, 0.0f, state->outro.blendIn,
                                     state->outro.blendOut, true);
        slot.phase = cCreatureAnimState::kPhaseOutro;
        return true;
    };
    auto startOutroOpening = [&](const AnimState& state) {
        slot.track = StartStateTrack(slot, true, state.outro.animId, &state, 0.0f, state.outro.blendIn,
                                     state.outro.blendOut, true);
        slot.phase = cCreatureAnimState::kPhaseOutro;
    };
    auto trackDone = [&] { return AnimTracks::IsTrackDone(record, slot.track); };
    // Without a creature or a track the answer is false, and trackDone alone decides.
    auto trackEndless = [&] { return record.creature && slot.track != 0 && record.creature->IsTrackEndless(slot.track); };

    // Asking again for the state that already plays is a change only if that state sets
    // shouldInterruptSelf; otherwise the request is passed over and playback runs on.
    const bool change = (slot.pending != cCreatureAnimState::kNoRequest && slot.pending != slot.current) ||
                        (pending && pending->shouldInterruptSelf);
    // A stop cuts the intro or main part short and plays the outro, if there is one. Pending stays
    // 0 meanwhile, so later updates come back here in the outro phase and report false once its
    // track is done.
    if (change && slot.pending == 0)
    {
        switch (slot.phase)
        {
        case cCreatureAnimState::kPhaseIntro:
        case cCreatureAnimState::kPhaseMain:
            if (current && current->outro.animId != 0)
            {
                startOutroOpening(*current);
                return true;
            }
            return false;
        case cCreatureAnimState::kPhaseOutro:
            return !trackDone();
        default:
            return false;
        }
    }
    if (change)
    {
        // Pending cannot be null here: kNoRequest makes no change, and a stop or an unknown id has
        // already returned.
        const AnimState& next = *pending;
        if (slot.CurrentFlag() && !slot.PendingFlag() && slot.pending == slot.current)
        {
            // A plain repeat of a flagged wind-up ends it through its outro instead of restarting it.
            if (next.outro.animId != 0 && !next.loop)
            {
                // During the main part the outro opens a new base track; during the intro it
                // follows as a main track that does not cancel the others. A slot already in its
                // outro keeps the track it has.
                if (slot.phase == cCreatureAnimState::kPhaseIntro || slot.phase == cCreatureAnimState::kPhaseMain)
                {
                    const bool opening = slot.phase == cCreatureAnimState::kPhaseMain;
                    slot.track = StartStateTrack(slot, opening, next.outro.animId, &next, 0.0f, next.outro.blendIn,
                                                 next.outro.blendOut, opening);
                }
                slot.phase = cCreatureAnimState::kPhaseOutro;
            }
            // Promoting also replaces the current flag with the unset pending one, so the next
            // plain repeat skips this branch. A looping wind-up, or one without an outro, only
            // loses its flag here and plays on.
            PromotePending(slot);
            return true;
        }
        // For a different state, it is the new state's shouldInterruptOthers that decides; the
        // playing state has no say in being interrupted.
        const bool interrupts = slot.pending == slot.current ? next.shouldInterruptSelf : next.shouldInterruptOthers;
        if (interrupts)
        {
            if (next.intro.animId != 0)
            {
                slot.track = StartStateTrack(slot, true, next.intro.animId, &next, 0.0f, next.intro.blendIn,
                                             next.intro.blendOut, true);
                slot.phase = cCreatureAnimState::kPhaseIntro;
            }
            else if (!next.anims.empty())
            {
                if (const AnimEntry* entry = ChooseEntry(next, record, object))
                    slot.track =
                        StartStateTrack(slot, true, entry->animId, &next, 0.0f, entry->blendIn, entry->blendOut, true);
                slot.phase = cCreatureAnimState::kPhaseMain;
            }
            else
            {
                startOutroOpening(next);
            }
            PromotePending(slot);
            return true;
        }
        // Reached only for a different state that does not interrupt. The intro or main part is
        // still cut at once, but the current state's outro plays first: the request stays pending,
        // and the outro case enters the new state when the track is done. Without an outro, the
        // new state starts right away.
        switch (slot.phase)
        {
        case cCreatureAnimState::kPhaseIntro:
        case cCreatureAnimState::kPhaseMain:
            if (current && current->outro.animId != 0)
                startOutroOpening(*current);
            else
                EnterState(slot, object, next);
            break;
        case cCreatureAnimState::kPhaseOutro:
            if (trackDone())
                EnterState(slot, object, next);
            break;
        // These phases give way at once, with no outro played and no wait for the track.
        case cCreatureAnimState::kPhaseStanding:
        case cCreatureAnimState::kPhaseMoving:
        case cCreatureAnimState::kPhaseStopping:
            EnterState(slot, object, next);
            break;
        default:
            break;
        }
        return true;
    }

    switch (slot.phase)
    {
    case cCreatureAnimState::kPhaseIntro:
        if (!trackDone())
            return true;
        // A plain wind-up skips its main animations and goes from intro to outro. It plays them
        // only when it loops or was requested with the interrupt flag. States that are not
        // wind-ups go on to their main part if they have one.
        if (current && !current->anims.empty() && (!current->isWarmup || current->loop || slot.CurrentFlag()))
        {
            if (const AnimEntry* entry = ChooseEntry(*current, record, object))
                slot.track =
                    StartStateTrack(slot, false, entry->animId, current, 0.0f, entry->blendIn, entry->blendOut, true);
            slot.phase = cCreatureAnimState::kPhaseMain;
            slot.index = 0;
            return true;
        }
        return startOutroFollowUp(current);
    case cCreatureAnimState::kPhaseMain:
    {
        // An endless track holds the main part until a request changes it, whatever the playback
        // mode.
        if (trackEndless() || !trackDone())
            return true;
        if (!current)
            return false;
        const AnimState& state = *current;
        auto startFollowUp = [&](const AnimEntry& entry) {
            slot.track = StartStateTrack(slot, false, entry.animId, &state, 0.0f, entry.blendIn, entry.blendOut, true);
        };
        switch (state.playbackMode)
        {
        // These two modes play one animation per entry into the state; the cycle position moves on
        // in ChooseEntry at the next entry.
        case kAnimPlaybackOneByWeight:
        case kAnimPlaybackCycle:
            return startOutroFollowUp(current);
        // Each repeat is a new draw, so the same animation may come up twice running, and the
        // object's variant is updated each time.
        case kAnimPlaybackRepeatByWeight:
            if (const AnimEntry* entry = ChooseWeightedEntry(state, object))
                startFollowUp(*entry);
            return true;
        case kAnimPlaybackOnceInOrder:
        case kAnimPlaybackRepeatInOrder:
            // With two animations, index 0 is followed by 1. When that ends, the once mode goes to
            // the outro, while the repeat mode sets the index back to 0 and does not reach the
            // outro by itself.
            if (size_t(slot.index) + 1 < state.anims.size())
            {
                ++slot.index;
                startFollowUp(state.anims[size_t(slot.index)]);
                return true;
            }
            if (state.playbackMode == kAnimPlaybackRepeatInOrder && !state.anims.empty())
            {
                slot.index = 0;
                startFollowUp(state.anims[0]);
                return true;
            }
            return startOutroFollowUp(current);
        default:
            return true;
        }
    }
    case cCreatureAnimState::kPhaseOutro:
        return trackEndless() || !trackDone();
    default:
        return true;
    }
}

bool AnimationStateMachine::IsEligible(const MetaAnimEntry& entry, const cGameObject* object) const
{
    uint32_t id = 0;
    switch (entry.matchKind)
    {
    case kAnimMatchAlways:
        return true;
    case kAnimMatchMorphology:
        // The world must report an id hashed in the same way as NameId, since it is compared with
        // the hash of the whole name. The default world reports none, so morphology and character
        // entries do not match under it.
        return object && mWorld.morphologyId(object, id) && id == entry.matchHash;
    case kAnimMatchCharacter:
        return object && mWorld.characterId(object, id) && id == entry.matchHash;
    default:
        return false;
    }
}

// Draws among the entries eligible right now. The sums are built on copies of the weights, so the
// stored definition stays as loaded. The entry list must not be empty.
const MetaAnimEntry* AnimationStateMachine::ChooseMetaEntryByWeight(const MetaAnimState& meta, const cGameObject* object)
{
    struct Candidate
    {
        const MetaAnimEntry* entry;
        float weight;
    };
    tInlineVector<Candidate, MetaAnimState::kEntriesInPlace> eligible;
    float sum = 0.0f;
    for (const MetaAnimEntry& entry : meta.entries)
    {
        if (IsEligible(entry, object))
        {
            eligible.push_back(Candidate{&entry, entry.weight});
            sum += entry.weight;
        }
    }
    // With nothing eligible, the last entry is used even though its own match rule fails, which
    // makes it the place for a general fallback.
    if (eligible.empty())
        return &meta.entries.back();
    if (eligible.size() == 1)
        return eligible[0].entry;
    if (sum < kSmallestWeightSum)
        sum = 1.0f;
    // Weights 1, 3 and 4, with the last entry not eligible, become 0.25 and 0.75 and then the sums
    // 0.25 and 1.0. The excluded weight has no effect on the odds of the others.
    for (Candidate& candidate : eligible)
        candidate.weight /= sum;
    std::stable_sort(eligible.begin(), eligible.end(),
                     [](const Candidate& a, const Candidate& b) { return a.weight < b.weight; });
    float running = 0.0f;
    for (Candidate& candidate : eligible)
    {
        running += candidate.weight;
        candidate.weight = running;
    }
    const float r = mWorld.randomFloat();
    for (const Candidate& candidate : eligible)
        if (candidate.weight > r)
            return candidate.entry;
    return eligible.back().entry;
}

// Both outputs stay untouched when the id names no meta state; CatchUpMainSlot detects failure by
// its meta id still being 0.
void AnimationStateMachine::ResolveMetaState(uint32_t metaId, cCreatureAnimState& record, const cGameObject* object,
                                             uint32_t& pendingMeta, uint32_t& pending)
{
    const MetaAnimState* meta = FindMetaAnimState(metaId);
    if (!meta || meta->entries.empty())
        return;
    const size_t count = meta->entries.size();
    const MetaAnimEntry* chosen = nullptr;
    if (meta->playbackMode == kAnimPlaybackOneByWeight)
    {
        chosen = ChooseMetaEntryByWeight(*meta, object);
    }
    else if (meta->playbackMode == kAnimPlaybackCycle)
    {
        auto found = record.cycleIndex.find(metaId);
        size_t start = found == record.cycleIndex.end() ? 0 : size_t(found->second) + 1;
        if (start >= count)
            start = 0; // past the end: the search starts over and wraps no further
        size_t position = count - 1; // none eligible: the last entry
        // With three entries and stored position 0, the search tries 1, 2 and then 0, so the entry
        // used last time is tried last and may repeat if it alone is eligible.
        for (size_t step = 0; step < count; ++step)
        {
            const size_t at = (start + step) % count;
            if (IsEligible(meta->entries[at], object))
            {
                position = at;
                break;
            }
        }
        // States and meta states share this map; their ids do not clash because the two Store
        // methods refuse an id already in either table.
        record.cycleIndex[metaId] = uint32_t(position);
        chosen = &meta->entries[position];
    }
    else
    {
        // Every other mode takes the first eligible entry in file order, so specific entries must
        // stand before general ones.
        chosen = &meta->entries.back();
        for (const MetaAnimEntry& entry : meta->entries)
        {
            if (IsEligible(entry, object))
            {
                chosen = &entry;
                break;
            }
        }
    }
    pendingMeta = metaId;
    pending = chosen->stateId;
}

// Only records what is wanted; UpdateSlot acts on it later, and a newer request replaces one still
// waiting. The id is looked up as a state first and as a meta state after that.
void AnimationStateMachine::Request(SlotView& slot, uint32_t id, bool force)
{
    if (id == 0)
    {
        if (slot.current != 0)
        {
            slot.pendingMeta = 0;
            slot.pending = 0;
        }
        return;
    }
    if (FindAnimState(id))
    {
        slot.pendingMeta = 0;
        slot.pending = id;
        return;
    }
    if (id == slot.currentMeta)
    {
        const AnimState* current = FindAnimState(slot.current);
        // Repeating the current meta state keeps the state it last chose instead of choosing
        // again, so repeated requests do not make the creature switch. A current state that
        // interrupts itself gets a new choice, unless force is set.
        if (!current || !current->shouldInterruptSelf || force)
        {
            slot.pendingMeta = id;
            slot.pending = slot.current;
            return;
        }
    }
    ResolveMetaState(id, slot.record, slot.record.object, slot.pendingMeta, slot.pending);
}

void AnimationStateMachine::RequestState(cCreatureAnimState& record, uint32_t id, bool interrupt, float speed)
{
    SlotView slot = SlotView::Of(record, kSlotMain);
    if (id == 0 && slot.current == 0)
        return;
    // The current flag serves as force: repeating a flagged meta state then asks for the very
    // state that plays, which is what UpdateSlot's wind-up rule needs to end it.
    Request(slot, id, record.mainCurrentFlag);
    record.mainPendingFlag = interrupt;
    record.speed = speed;
}

void AnimationStateMachine::RequestOverlayState(cCreatureAnimState& record, uint32_t id)
{
    SlotView slot = SlotView::Of(record, kSlotOverlay);
    if (id == 0 && slot.current == 0)
        return;
    Request(slot, id, false);
    record.mainPendingFlag = false;
}

// Works out which part of the network state should be playing by now. The elapsed time is measured
// against intro, main animations and outro in turn, with consumed holding the length of the parts
// already passed. If the time lies beyond them all, no track is started.
void AnimationStateMachine::CatchUpMainSlot(cCreatureAnimState& record, cGameObject* object)
{
    record.mainPending = cCreatureAnimState::kNoRequest;
    record.sinceCombat = 5.0f;
    if (!object || object->mLastAnimationState == 0)
        return;
    uint32_t id = object->mLastAnimationState;
    if (!FindAnimState(id))
    {
        uint32_t meta = 0;
        uint32_t chosen = 0;
        ResolveMetaState(id, record, object, meta, chosen);
        if (meta == 0)
            return;
        record.mainCurrentMeta = id;
        id = chosen;
    }
    const AnimState* state = FindAnimState(id);
    if (!state)
        return;

    const uint64_t now = mWorld.timeMs();
    const uint64_t since = object->mLastAnimationPlayTimeMs;
    // The comparison prevents the unsigned subtraction from wrapping when the play time lies ahead
    // of the local clock; elapsed is then 0.
    const float elapsed = now > since ? float(now - since) * 0.001f : 0.0f;
    float consumed = 0.0f;
    auto start = [&](uint32_t animId, float time, float blendIn, float blendOut, int32_t phase) {
        record.mainTrack = AnimTracks::StartMainTrack(record, animId, time, blendIn, blendOut, true);
        record.mainCurrent = state->id;
        record.mainPhase = phase;
    };

    if (state->intro.animId != 0)
    {
        const float duration = AnimTracks::GetAnimDuration(record, state->intro.animId);
        if (duration > elapsed)
        {
            start(state->intro.animId, elapsed, state->intro.blendIn, state->intro.blendOut,
                  cCreatureAnimState::kPhaseIntro);
            return;
        }
        // With a 1 s intro and a 2 s main animation, an elapsed time of 2.5 s passes the intro,
        // and the animation starts at 1.5 s.
        consumed = duration;
    }

    // Starts the entry when the elapsed time lies inside it (by the animation's play mode);
    // false when the entry is used up and the time goes on past it.
    auto judge = [&](uint32_t animId, float blendIn, float blendOut) {
        ICreatureAnimLookup* manager = CurrentCreatureAnimLookup();
        const cCreatureAnimation* animation =
            record.creature && manager ? manager->FindAnimation(animId) : nullptr;
        const float duration = animation ? animation->mDuration : 0.0f;
        const int32_t playMode = animation ? animation->mPlayMode : 0;
        if (playMode == cCreatureAnimation::kPlayRepeating)
        {
            // A repeating animation has no end to measure against, so it starts from its beginning
            // whatever the elapsed time.
            start(animId, 0.0f, blendIn, blendOut, cCreatureAnimState::kPhaseMain);
            return true;
        }
        if (playMode == cCreatureAnimation::kPlayHolding)
        {
            const float into = elapsed - consumed;
            // A holding animation also stops the search. Its start time is capped at its length: 4
            // s into a 2 s animation starts it at 2 s.
            start(animId, into < duration ? into : duration, blendIn, blendOut, cCreatureAnimState::kPhaseMain);
            return true;
        }
        if (elapsed < consumed + duration)
        {
            start(animId, elapsed - consumed, blendIn, blendOut, cCreatureAnimState::kPhaseMain);
            return true;
        }
        consumed += duration;
        return false;
    };
    auto variant = [&]() -> cChosenAnimVariant {
        // Uses the draw recorded on the object and makes a new one only if there is none.
        if (object->mChosenVariant.mAnimId == 0)
            ChooseWeightedEntry(*state, object);
        return object->mChosenVariant;
    };

    if (!state->anims.empty())
    {
        switch (state->playbackMode)
        {
        case kAnimPlaybackOnceInOrder:
            // Each rejected entry adds its length to consumed, so the next one is judged from
            // where that one ended.
            for (const AnimEntry& entry : state->anims)
                if (judge(entry.animId, entry.blendIn, entry.blendOut))
                    return;
            break;
        case kAnimPlaybackRepeatInOrder:
            // The repeat mode does not work out which animation of the round is due; it begins
            // with the first.
            start(state->anims[0].animId, 0.0f, state->anims[0].blendIn, -1.0f, cCreatureAnimState::kPhaseMain);
            return;
        case kAnimPlaybackOneByWeight:
        {
            const cChosenAnimVariant chosen = variant();
            if (judge(chosen.mAnimId, chosen.mBlendIn, -1.0f))
                return;
            break;
        }
        case kAnimPlaybackRepeatByWeight:
        {
            const cChosenAnimVariant chosen = variant();
            start(chosen.mAnimId, 0.0f, chosen.mBlendIn, -1.0f, cCreatureAnimState::kPhaseMain);
            return;
        }
        case kAnimPlaybackCycle:
        {
            auto found = record.cycleIndex.find(state->id);
            uint32_t position = 0;
            if (found != record.cycleIndex.end())
                position = uint32_t(found->second % state->anims.size());
            // The stored position is reused without moving on, unlike in ChooseEntry, because this
            // resumes a state instead of entering it anew. The modulo keeps a position saved for a
            // longer list in range.
            record.cycleIndex[state->id] = position;
            const AnimEntry& entry = state->anims[position];
            if (judge(entry.animId, entry.blendIn, -1.0f))
                return;
            break;
        }
        default:
            return;
        }
    }

    if (state->outro.animId != 0)
    {
        const float duration = AnimTracks::GetAnimDuration(record, state->outro.animId);
        // If intro and main part took 3 s and the outro lasts 0.5 s, an elapsed time of 3.2 s
        // starts it at 0.2 s, while at 3.5 s the state is over and nothing starts.
        if (elapsed < consumed + duration)
            start(state->outro.animId, elapsed - consumed, state->outro.blendIn, -1.0f,
                  cCreatureAnimState::kPhaseOutro);
    }
}
