/*
 * Runs the events that an animation player's keys fired and keeps the sounds and effects they
 * started in the body's running table. RunPlayerEvents first lets a cBodyEventHost bring the
 * player's running entries up to date, then walks the fired keys and their binding records and
 * lets RunEvent call back into the host. The host reads bodies through BodyView snapshots that
 * live as long as it does. Entries own a voice handle or an effect reference, and
 * StopEventInstance gives these up before an entry is dropped. DetectBodyFootSteps is a separate
 * path that builds a view of its own for each call.
 */
#include "animation/procedural/events/PlayerEvents.h"

#include "animation/procedural/events/AnimEvents.h"
#include "animation/procedural/events/AnimSoundEffects.h"
#include "animation/procedural/events/CreatureSounds.h"
#include "animation/procedural/events/EventPlacement.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/maths/AnimMaths.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/rigs/BlockSelection.h"
#include "animation/runtime/bodies/ChannelApplication.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/assets/RandomHelpers.h"
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/MessageEvents.h"
#include "effects/IEffectsWorld.h"
#include "graphics/core/maths/Transform.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ProceduralAnim::Events {

namespace {

constexpr uint8_t kBindingDisabled = 1u << 2;
// Either bit is enough to keep an entry running when StopPlayerEventInstances ends its player; the
// other stop paths ignore them.
constexpr uint32_t kOutlivesPlayer = (1u << 5) | (1u << 23);
constexpr uint32_t kEffectAnchor = 1u << 16;
constexpr uint32_t kEffectScale = 1u << 21;
constexpr uint8_t kNoArgument = 255;

// The row-major rotation of a quaternion, as the effect calls take it.
void RotationRows(const float q[4], float out[9])
{
    // Row and column are swapped while copying, so the element for row 0, column 1 is read from
    // index 3 and written to index 1.
    const Matrix3 m = CreatureAnim::QuaternionToMatrix(q);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[row * 3 + column] = m.m[column * 3 + row];
}

// Sounds start with the audio system's start-sound event; voices come from its two pools.
class cEventAudio final : public ICreatureAudio
{
public:
    // The audio system is held by reference and not owned, so it must outlive this adapter.
    explicit cEventAudio(Audio::AudioSystem& audio) : mAudio(audio) {}
    uint32_t VoiceHandle(bool tracked) override
    {
        // Tracked sounds draw from the reserved pool, the rest from the ordinary one. PlaySound
        // asks for tracked voices because it stores them; the foot steps do not, since nobody
        // keeps their handle.
        return tracked ? mAudio.AllocateReservedHandle() : mAudio.AllocateVoiceHandle();
    }
    void StartSound(const char* name, uint32_t handle, const float position[3],
                    std::span<const SoundParameter> parameters) override
    {
        // The fields added between BeginEvent and SendEvent make up one event, so nothing else may
        // begin an event in between.
        mAudio.BeginEvent(Audio::EventIds::kStartSound);
        mAudio.AddString(Audio::RecordIds::kSoundName, name);
        mAudio.AddInt(Audio::RecordIds::kHandle, int32_t(handle));
        mAudio.AddFloat(Audio::RecordIds::kPositionX, position[0]);
        mAudio.AddFloat(Audio::RecordIds::kPositionY, position[1]);
        mAudio.AddFloat(Audio::RecordIds::kPositionZ, position[2]);
        mAudio.AddInt(Audio::RecordIds::kSoundId, 0);
        for (const SoundParameter& p : parameters)
        {
            if (p.isFloat)
                mAudio.AddFloat(p.id, p.f);
            else
                mAudio.AddInt(p.id, p.i);
        }
        mAudio.SendEvent();
    }
    void ForceVoice(uint32_t handle) override { ForceAnimVoice(handle); }

private:
    Audio::AudioSystem& mAudio;
};

// Foot-step effects: made in the world, sized, and left to run.
class cEventEffects final : public ICreatureEffects
{
public:
    explicit cEventEffects(IEffectsWorld* world) : mWorld(world) {}
    bool CreateEffect(uint32_t id, const float position[3], const float orientation[4], float size) override
    {
        float rotation[9];
        RotationRows(orientation, rotation);
        IEffectInstance* effect = nullptr;
        if (!CreateAnimEffect(mWorld, id, position, rotation, &effect))
            return false;
        SetAnimEffectFloat1(effect, size);
        // CreateAnimEffect handed over a reference. It is given back once the size is set, and the
        // effect runs on without an owner.
        effect->Release();
        return true;
    }

private:
    IEffectsWorld* mWorld;
};

// Stops and drops the table's entries that match.
template <typename Matches>
void StopEntriesWhere(RunningAnimEvents& table, Matches matches)
{
    // Each match is stopped while its entry still exists, since the handle and the reference are
    // stored in it. The iterator that erase returns replaces the old one, so the step forward
    // happens only for entries that stay.
    for (auto it = table.begin(); it != table.end();)
    {
        if (matches(**it))
        {
            StopEventInstance(**it);
            it = table.erase(it);
        }
        else
            ++it;
    }
}

// The rig marks an absent sound with all bits set, while the voice test in PlayCreatureSound
// compares with 0; without this mapping every part would seem to have a mouth sound.
uint32_t RigSoundId(uint32_t id)
{
    return id == 0xFFFFFFFFu ? 0 : id;
}

// What placement and the sounds read of a body.
struct BodyView
{
    // The placement and sound parts hold spans into the two vectors here, so the vectors must not
    // be resized after BuildView, and a copied view would still point into the original.
    std::vector<PlacementJoint> placementJoints;
    std::vector<SoundJoint> soundJoints;
    PlacementInstance placement;
    SoundInstance sound;
};

// Takes a snapshot of a body. Poses and joints are copied, but the ground and callback closures
// keep a reference to the body, so the view must not outlive it. The locomotion controller and the
// ground-crossing fields are left at their defaults; DetectBodyFootSteps fills them in.
void BuildView(cCreatureInstance& body, BodyView& view)
{
    PlacementInstance& p = view.placement;
    std::memcpy(p.position, body.position, sizeof(p.position));
    std::memcpy(p.orientation, body.orientation, sizeof(p.orientation));
    p.scale = body.scale;
    std::memcpy(p.motion, body.localVelocity, sizeof(p.motion));
    // Mode 2 makes PlaceEventTarget refuse types 5 to 8 that come without a target while the body
    // is linked to another.
    p.linkMode = body.GetLinkedBody() ? 2 : 0;
    p.spherical = body.ground.spherical != 0;
    // Left empty without a callback, in which case a ground snap falls back on the plane z = 0.
    // The query mode is dropped, so both snap options get the same height.
    if (body.ground.callback)
        p.ground = [&body](const float point[3], float normal[3], int32_t) { return body.GroundQuery(point, normal); };
    const cCreatureRig* rig = body.GetRig();
    if (rig)
    {
        std::memcpy(p.bodyBoxMin, rig->boundsOrigin, sizeof(p.bodyBoxMin));
        std::memcpy(p.bodySize, rig->boundsExtent, sizeof(p.bodySize));
        p.creatureSize = rig->boundsDiagonal > 0 ? rig->boundsDiagonal : 1.0f;
    }
    // Both vectors reach their final size before the spans are taken further down.
    view.placementJoints.resize(body.joints.size());
    view.soundJoints.resize(body.joints.size());
    for (size_t i = 0; i < body.joints.size(); ++i)
    {
        const CreatureJoint& joint = body.joints[i];
        PlacementJoint& pj = view.placementJoints[i];
        SoundJoint& sj = view.soundJoints[i];
        std::memcpy(pj.position, joint.position, sizeof(pj.position));
        std::memcpy(pj.motion, joint.velocity, sizeof(pj.motion));
        std::memcpy(pj.orientation, joint.rotation, sizeof(pj.orientation));
        std::memcpy(sj.position, joint.position, sizeof(sj.position));
        sj.plantWeight = joint.groundWeight;
        // A joint without a block keeps the defaults: half-extents of 0.5 and no sound ids.
        if (const RigBlock* block = joint.block)
        {
            std::memcpy(pj.restPosition, block->position, sizeof(pj.restPosition));
            // The fallback works per axis, so (0.3, 0, 0.2) becomes (0.3, 0.5, 0.2) and the part's
            // size cannot collapse to zero. The sound joint copies the corrected values.
            for (int axis = 0; axis < 3; ++axis)
                pj.halfExtents[axis] = block->halfExtents[axis] > 0 ? block->halfExtents[axis] : 0.5f;
            std::memcpy(pj.partOrigin, block->originOffset, sizeof(pj.partOrigin));
            std::memcpy(pj.effectsOrigin, block->effectsOrigin, sizeof(pj.effectsOrigin));
            std::memcpy(sj.halfExtents, pj.halfExtents, sizeof(sj.halfExtents));
            sj.footSoundId = RigSoundId(block->soundIdFoot);
            sj.mouthSoundId = RigSoundId(block->soundIdMouth);
            sj.legReach = block->reach;
        }
    }
    p.joints = view.placementJoints;

    SoundInstance& s = view.sound;
    s.scale = body.scale;
    std::memcpy(s.position, body.position, sizeof(s.position));
    std::memcpy(s.orientation, body.orientation, sizeof(s.orientation));
    std::memcpy(s.previousPosition, body.previousPosition, sizeof(s.previousPosition));
    std::memcpy(s.previousOrientation, body.previousOrientation, sizeof(s.previousOrientation));
    std::memcpy(s.planarVelocity, body.planarVelocity, sizeof(s.planarVelocity));
    s.turnRate = body.turnRate;
    s.motionMeasure = body.motionMeasure;
    s.footSteps = body.stepEvents != 0;
    s.epic = body.epicGaits != 0;
    s.firstStateFlag = body.switches[0];
    s.creatureSize = p.creatureSize;
    // Without a rig the reference is 0, which PlayCreatureSound turns into a reach ratio of 0.
    s.referenceLegReach = rig ? rig->averageFootPathLength : 0.0f;
    s.joints = view.soundJoints;
    s.spherical = p.spherical;
    // The game takes a foot step over through the body's callback.
    if (CreatureStepCallback callback = body.eventCallback)
        s.callback = [callback, &body](int32_t joint, float value, int32_t crossing, uint32_t& effect,
                                       int32_t& footValue) {
            return callback(&body, joint, value, 1, crossing, &effect, &footValue);
        };
}

// Carries out what RunEvent decides, on behalf of one player on one body. It lives for a single
// RunPlayerEvents call and holds references to both, so neither may go away while events run.
class cBodyEventHost final : public IEventHost
{
public:
    cBodyEventHost(IEffectsWorld* effects, cCreatureInstance& body, cAnimInstance& player)
        : mEffectsWorld(effects), mBody(body), mPlayer(player), mEffects(effects)
    {
        // The audio system is looked up once. When there is none, mAudio stays empty, PlaySound
        // answers false and foot steps still make their dust.
        if (Audio::AudioSystem* audio = Audio::AudioSystem::Get())
            mAudio.emplace(*audio);
    }

    // Some callbacks, such as SelectGait and PostMessage, are not given the event but need its
    // text. The caller sets it before RunEvent and clears it afterwards.
    void SetCurrent(const AnimEventView* event) { mCurrent = event; }

    const PlacementInstance* Placement(const void* instance) override
    {
        // An instance that is neither the body nor its linked body gives null, which placement
        // reads as no target.
        BodyView* view = View(instance);
        return view ? &view->placement : nullptr;
    }
    int32_t JointSelector() override { return mBody.values[1]; }

    bool PlaySound(const AnimEventView& event, uint32_t, const PlacedEvent& at, bool forced) override
    {
        const char* name = NameOf(event);
        BodyView* view = View(at.instance);
        if (!name || !mAudio)
            return false;
        // The -1 makes a foot sound use the locomotion speed. The view may be null; names that are
        // neither voice nor foot sounds still play then.
        const uint32_t voice = PlayCreatureSound(Sounds(), view ? &view->sound : nullptr, name, at.joint,
                                                 at.position, true, forced, -1.0f, 0);
        if (voice == 0)
            return false;
        // The entry is made only after a voice was obtained, so a sound that did not start leaves
        // nothing in the table.
        RunningAnimEvent& entry = AddEntry(event, at);
        entry.voice = voice;
        return true;
    }

    bool CreateEffect(const AnimEventView& event, const PlacedEvent& at) override
    {
        float rotation[9];
        RotationRows(at.orientation, rotation);
        IEffectInstance* effect = nullptr;
        if (!CreateAnimEffect(mEffectsWorld, event.Id(), at.position, rotation, &effect))
            return false;
        SetAnimEffectFloat1(effect, at.scale);
        const uint32_t flags = event.Flags();
        // The size always goes out as a float parameter; with this flag it is also written into
        // the transform's scale.
        if (flags & kEffectScale)
        {
            Transform transform;
            effect->GetTransform(transform);
            transform.SetScale(at.scale);
            effect->SetTransform(transform);
        }
        // The effect receives the address of the body's live position, not a copy, so it follows
        // the body without further calls. That pointer has to be taken back before the body goes
        // away.
        if (flags & kEffectAnchor)
            SetAnimEffectPointer5(effect, mBody.position);
        RunningAnimEvent& entry = AddEntry(event, at);
        entry.effect = effect; // the entry keeps the reference
        if (at.hasScope)
        {
            entry.scopeInstance = at.scopeInstance;
            entry.scopeJoint = at.scopeJoint;
            std::memcpy(entry.randomPoint, at.randomPoint, sizeof(entry.randomPoint));
            // The scope point is computed before the effect is given its address. The address
            // stays valid while the table grows or shrinks, because each entry is allocated on its
            // own and the table holds only pointers.
            PlaceScope(event, at, entry.scopePosition);
            SetAnimEffectPointer9(effect, entry.scopePosition);
            SetAnimEffectFloat10(effect, 1.0f);
        }
        return true;
    }

    bool AppendOutput(uint32_t id, int32_t joint, uint32_t parameter1) override
    {
        // The output table belongs to the body. A record must have room for three 32-bit words, 12
        // bytes, and a full table turns the event away instead of overwriting one.
        if (!mBody.eventTable || !mBody.eventCount || mBody.eventRecordSize < 12 ||
            *mBody.eventCount >= mBody.eventCapacity || *mBody.eventCount < 0)
            return false;
        // With 2 records of 16 bytes in the table, the new one starts at byte 32. Bytes past the
        // first 12 keep their old content.
        uint8_t* record = static_cast<uint8_t*>(mBody.eventTable) + size_t(*mBody.eventCount) * size_t(mBody.eventRecordSize);
        const int32_t words[3] = {int32_t(id), joint, int32_t(parameter1)};
        std::memcpy(record, words, sizeof(words));
        ++*mBody.eventCount;
        return true;
    }

    void PushImpulse(const void* instance, int32_t joint, const float force[3], float last) override
    {
        cCreatureInstance* target = Body(instance);
        // The hit needs a known body and a valid joint; otherwise the event has no result.
        if (target && joint >= 0 && size_t(joint) < target->joints.size())
            target->ApplyHit(joint, force, 0, false, last);
    }

    void StopEventInstances(uint32_t tag, bool all) override
    {
        // Without the all flag only this player's entries match, so another player on the same
        // body keeps its instances even under an equal tag.
        StopEntriesWhere(mBody.runningEvents, [&](const RunningAnimEvent& entry) {
            return entry.tag == tag && (all || entry.playerId == mPlayer.instanceSerial);
        });
    }

    void SetEventInstanceValue(uint32_t tag, bool all, uint32_t value) override
    {
        // Only the stored word changes here; FollowRunningEvents reads it in a later call.
        for (auto& entry : mBody.runningEvents)
            if (entry->tag == tag && (all || entry->playerId == mPlayer.instanceSerial))
                entry->parameter1 = value;
    }

    void SetAudioProperty(uint32_t id, float value) override { SetAnimAudioProperty(id, value); }

    void FootStep(const void* instance, int32_t joint, float value) override
    {
        // The step shares the view's gate with every other foot sound this host plays on that
        // body, so only the first of them is heard, though each can still make dust.
        BodyView* view = View(instance);
        if (view)
            Events::FootStep(Sounds(), &mEffects, view->sound, joint, value);
    }

    void SelectGait(uint32_t, int32_t slot, float weight) override
    {
        // The event's text names the gait; an event without text selects nothing.
        if (const char* name = mCurrent ? NameOf(*mCurrent) : nullptr)
            mBody.SetGaitVariantWeight(name, slot, weight);
    }

    void PostMessage(const uint32_t words[6]) override
    {
        Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
        if (!server)
            return;
        auto* message = new OV::MessageBasicRC(words[0], 6);
        // All six words are written first, and the two pointer slots are then laid over words 1
        // and 2. Reversing the order would overwrite the pointers with the plain words.
        for (uint32_t i = 0; i < 6; ++i)
            message->SetUInt32(i, words[i]);
        // The slots are pointer-wide: the name is the event's text, the owner what the body
        // hands its ground queries as their user data.
        message->SetPointer(1, const_cast<char*>(mCurrent ? NameOf(*mCurrent) : nullptr));
        message->SetPointer(2, mBody.ground.userData);
        // This reference keeps the message alive across Send; the Release afterwards gives up our
        // share.
        message->AddRef();
        server->Send(words[0], message);
        message->Release();
    }

    void Callback(uint32_t id, float parameter1, float parameter2) override
    {
        if (mBody.gameplayCallback)
            mBody.gameplayCallback(&mBody, id, parameter1, parameter2);
    }

    // The joint's weighted channel value: its value sum over its weight.
    bool ChannelValue(const void* instance, int32_t joint, uint32_t key, float& value) override
    {
        // A null instance stands for the body itself, whereas an unknown one fails.
        const cCreatureInstance* body = instance ? Body(instance) : &mBody;
        if (!body || body->joints.empty())
            return false;
        // A joint out of range falls back on joint 0, which exists because empty bodies were
        // turned away above.
        const size_t index = joint >= 0 && size_t(joint) < body->joints.size() ? size_t(joint) : 0;
        const DeformChannelList& channels = body->joints[index].sums.contacts;
        const int32_t found = channels.Find(key);
        if (found < 0 || found >= channels.count)
            return false;
        const DeformChannel& channel = channels.entries[found];
        // An amount of 1.5 with weight 0.5 reads as 3. The small addend keeps a zero weight from
        // dividing by zero.
        value = channel.amount / (channel.weight + 1e-8f);
        return true;
    }

    // The player's running sounds that ended are let go; its other running sounds and effects
    // are placed again where their place targets now are (with the random point they drew).
    void FollowRunningEvents()
    {
        RunningAnimEvents& table = mBody.runningEvents;
        for (auto it = table.begin(); it != table.end();)
        {
            RunningAnimEvent& entry = **it;
            // The table is shared by all players on the body, and each player moves only its own
            // entries.
            if (entry.playerId != mPlayer.instanceSerial)
            {
                ++it;
                continue;
            }
            // The voice ended by itself, so it needs no stop, only its handle given back before
            // the entry goes. Effect entries have voice 0 and are not removed in this loop.
            if (entry.voice != 0 && !IsAnimVoiceLive(entry.voice))
            {
                ReleaseAnimVoice(entry.voice);
                it = table.erase(it);
                continue;
            }
            float position[3] = {0, 0, 0}, motion[3] = {0, 0, 0};
            PlacementOutputs outputs;
            outputs.position = position;
            outputs.motion = motion;
            outputs.randomPoint = entry.randomPoint;
            const float parameter1 = GetEventParameter(entry.flags, 0, entry.parameter1, 1.0f, nullptr);
            // Randomise is off, so the stored point is used again and the sound or effect does not
            // jump about its target. If the target can no longer be placed, the last position
            // stays.
            if (PlaceEventTarget(false, entry.flags, entry.targetWords[0], &parameter1, Placement(&mBody),
                                 Placement(entry.instances[0]), entry.joints[0], outputs, entry.position, nullptr))
            {
                std::memcpy(entry.position, position, sizeof(entry.position));
                if (entry.voice != 0)
                    SetAnimVoicePosition(entry.voice, position);
                // The null rotation leaves the effect with the one it was created with; only the
                // position follows.
                if (entry.effect)
                    SetAnimEffectTransform(entry.effect, position, nullptr);
            }
            ++it;
        }
    }

private:
    ICreatureAudio* Sounds() { return mAudio ? &*mAudio : nullptr; }

    // An empty text is answered as null as well, so callers need a single test for an event
    // without a name. The text is looked up in the player's current animation.
    const char* NameOf(const AnimEventView& event) const
    {
        const cAnimation* animation = mPlayer.animation;
        if (!animation)
            return nullptr;
        const char* name = animation->EventString(*reinterpret_cast<const AnimEvent*>(event.Bytes()));
        return name && name[0] ? name : nullptr;
    }

    // Event targets arrive as untyped pointers. They are only compared with the two bodies the
    // host knows and never cast, so a foreign pointer is not followed.
    cCreatureInstance* Body(const void* instance) const
    {
        if (instance == &mBody)
            return &mBody;
        if (instance && instance == mBody.GetLinkedBody())
            return mBody.GetLinkedBody();
        return nullptr;
    }

    BodyView* View(const void* instance)
    {
        cCreatureInstance* body = Body(instance);
        if (!body)
            return nullptr;
        // The lookup inserts an empty slot the first time, and the view is built into it. Later
        // calls get the same snapshot, including its foot-step gate, even if an event has changed
        // the body since.
        std::unique_ptr<BodyView>& view = mViews[body];
        if (!view)
        {
            view = std::make_unique<BodyView>();
            BuildView(*body, *view);
        }
        return view.get();
    }

    void PlaceScope(const AnimEventView& event, const PlacedEvent& at, float out[3])
    {
        float motion[3] = {0, 0, 0};
        float randomPoint[3];
        // Placement works on a copy because at is constant and the random point is an in-out
        // value.
        std::memcpy(randomPoint, at.randomPoint, sizeof(randomPoint));
        PlacementOutputs outputs;
        outputs.position = out;
        outputs.motion = motion;
        outputs.randomPoint = randomPoint;
        // The event's own position is put in first, so a scope target that cannot be placed leaves
        // the effect's scope there; the result is not checked.
        std::memcpy(out, at.position, 3 * sizeof(float));
        PlaceEventTarget(false, event.Flags(), event.TargetWord(3), nullptr, Placement(&mBody),
                         Placement(at.scopeInstance), at.scopeJoint, outputs, at.position, at.secondPoint);
    }

    // Records what is needed to find, move and stop the instance later. The reference it returns
    // stays valid when the table grows, since it refers to the separately allocated entry.
    RunningAnimEvent& AddEntry(const AnimEventView& event, const PlacedEvent& at)
    {
        auto entry = std::make_unique<RunningAnimEvent>();
        entry->playerId = mPlayer.instanceSerial;
        entry->flags = event.Flags();
        entry->tag = event.InstanceTag();
        for (int32_t i = 0; i < 3; ++i)
            entry->targetWords[i] = event.TargetWord(i);
        entry->parameter1 = event.Parameter1();
        // All three slots receive the one instance and joint the event was placed on;
        // FollowRunningEvents reads slot 0.
        for (int32_t i = 0; i < 3; ++i)
        {
            entry->instances[i] = at.instance;
            entry->joints[i] = at.joint;
        }
        std::memcpy(entry->position, at.position, sizeof(entry->position));
        std::memcpy(entry->randomPoint, at.randomPoint, sizeof(entry->randomPoint));
        mBody.runningEvents.push_back(std::move(entry));
        return *mBody.runningEvents.back();
    }

    IEffectsWorld* mEffectsWorld;
    cCreatureInstance& mBody;
    cAnimInstance& mPlayer;
    std::optional<cEventAudio> mAudio;
    cEventEffects mEffects;
    // Set only while RunEvent is working on an event, null in between.
    const AnimEventView* mCurrent = nullptr;
    std::map<const cCreatureInstance*, std::unique_ptr<BodyView>> mViews;
};

// The byte 255 means that no argument was bound. The caller picks the substitute: 0 for the first
// argument, -1 for the second, which keeps it distinct from block 0.
int32_t BindingArgument(uint8_t value, int32_t none)
{
    return value == kNoArgument ? none : int32_t(value);
}

} // namespace

// Call it even when no key fired: a body with running entries still needs them moved and its ended
// voices released. The kind mask and level are passed on to RunEventList through the context.
void RunPlayerEvents(IEffectsWorld* effects, cCreatureInstance& body, cAnimInstance& player, uint32_t kindMask,
                     float level)
{
    cAnimation* animation = player.animation;
    const cAnimBinding* binding = player.binding;
    if (!animation || (body.runningEvents.empty() && (!binding || player.firedEvents.empty())))
        return;
    cBodyEventHost host(effects, body, player);
    // This runs before the new events, so an entry started in this call is not placed a second
    // time.
    if (!body.runningEvents.empty())
        host.FollowRunningEvents();
    if (!binding || player.firedEvents.empty())
        return;
    // The player's pass index becomes one bit, which is matched against each binding record's pass
    // mask. An index with no bit runs nothing.
    const uint64_t layerBit = BindingPassBit(player.passIndex);
    const uint32_t eventCount = animation->Header().eventCount;
    const uint8_t* events = reinterpret_cast<const uint8_t*>(animation->Events());
    if (!layerBit || !events || eventCount == 0)
        return;
    const std::span<const uint8_t> all(events, size_t(eventCount) * kAnimEventSize);

    EventListContext context;
    context.kindMask = kindMask;
    context.level = level;
    context.caseValue = body.values[0];
    cCreatureRig* rig = body.GetRig();
    // Rig conditions count as false for a body without a rig.
    context.predicates = [rig](uint32_t mask, uint32_t values) { return rig && EvaluateRigConditions(*rig, mask, values); };
    context.random = [] { return ProgramRandomFloat(); };

    EventTargetSource source;
    source.instance = &body;
    source.linkedInstance = body.GetLinkedBody();
    source.linkMode = source.linkedInstance ? 2 : 0;
    // Answers the number of joints written to out, which must have room for kMaxTargetJoints. Only
    // the body and its linked body are searched; any other instance has no joints.
    source.findJoints = [&body](const void* instance, const uint32_t key[2], int32_t* out) -> int32_t {
        const cCreatureInstance* target = instance == &body ? &body : body.GetLinkedBody();
        if (!target || instance != target || !target->GetRig())
            return 0;
        const BlockSelector selector{key[0], key[1], 0, 0};
        return SelectBlocks(out, kMaxTargetJoints, *target->GetRig(), selector, false, false);
    };
    // The index is reversed on the way in: which = 0 reads switches[2] and which = 2 reads
    // switches[0]. It must lie between 0 and 2.
    source.stateByte = [&body](const void* instance, int32_t which) {
        const cCreatureInstance* target = instance == &body ? &body : body.GetLinkedBody();
        if (!target || instance != target)
            return false;
        // The state bytes are kept first, epic, third.
        return target->switches[2 - which] != 0;
    };
    // The body's view is built here or was already built while following, so all events of this
    // call are placed from one snapshot.
    const PlacementInstance* own = host.Placement(&body);

    // The list may grow while events run (a key is never crossed twice in one frame).
    const std::vector<FiredEvent> fired = player.firedEvents;
    for (const FiredEvent& key : fired)
    {
        // Channel, key and first event are checked in turn, so a key that does not fit the current
        // animation is skipped without touching its data.
        if (key.channelIndex >= animation->ChannelCount())
            continue;
        const AnimChannel& channel = animation->Channel(key.channelIndex);
        const AnimComponent* info = animation->InfoComponent(channel);
        if (!info || key.keyIndex >= channel.keyCount)
            continue;
        const AnimInfoValue& value = ComponentValue<AnimInfoValue>(animation->Key(channel, key.keyIndex), *info);
        if (value.firstEvent >= eventCount)
            continue;
        // The slice starts at the key's first event and runs to the end of the table; eventCount
        // limits the list. With firstEvent 3 it begins 3 * kAnimEventSize bytes in.
        const std::span<const uint8_t> slice = all.subspan(size_t(value.firstEvent) * kAnimEventSize);
        // Counts only the records that pass the filter below, so RunEvent sees 0, 1, 2 for the
        // matching records whatever their place in the binding.
        int32_t used = 0;
        for (const BindingRecord& record : binding->records)
        {
            if (!(record.passMask & layerBit) || record.channel != key.channelIndex ||
                (record.recordFlags & kBindingDisabled))
                continue;
            // The key is stamped with the player's cycle only when a record accepts it; a key
            // without a matching record keeps its old stamp.
            if (player.channelStates && key.channelIndex < player.ChannelCount())
            {
                std::vector<uint32_t>& cycles = player.channelStates[key.channelIndex].firedCycle;
                if (key.keyIndex < cycles.size())
                    cycles[key.keyIndex] = player.cycle;
            }
            const int32_t argA = BindingArgument(record.block, 0);
            const int32_t argB = BindingArgument(record.secondaryBlock, -1);
            const int32_t index = used++;
            // The whole event list runs once per matching record, each time with that record's own
            // two block arguments.
            RunEventList(slice, value.eventCount, context, [&](const AnimEventView& event) {
                host.SetCurrent(&event);
                RunEvent(event, source, own, argA, argB, index, host);
                host.SetCurrent(nullptr);
            });
        }
    }
}

// Gives up whatever the entry owns and clears the fields, so a second call on the same entry does
// nothing.
void StopEventInstance(RunningAnimEvent& entry)
{
    if (entry.voice != 0)
    {
        // The voice is stopped at once and released only then, because the stop still needs the
        // handle.
        StopAnimVoice(entry.voice, false);
        ReleaseAnimVoice(entry.voice);
        entry.voice = 0;
    }
    if (entry.effect)
    {
        // The points it follows (the body's anchor, the entry's scope position) go with the
        // entry: the effect lets them go before it plays out.
        SetAnimEffectPointer5(entry.effect, nullptr);
        SetAnimEffectPointer9(entry.effect, nullptr);
        StopAnimEffect(entry.effect, false);
        entry.effect->Release();
        entry.effect = nullptr;
    }
}

void StopPlayerEventInstances(cCreatureInstance& body, uint32_t playerId)
{
    // Entries carrying either kOutlivesPlayer bit stay in the table under the ended player's id.
    StopEntriesWhere(body.runningEvents, [playerId](const RunningAnimEvent& entry) {
        return entry.playerId == playerId && !(entry.flags & kOutlivesPlayer);
    });
}

void DetectBodyFootSteps(IEffectsWorld* effects, cCreatureInstance& body, const cLocomotionController& controller)
{
    // A body that stands still or takes no steps steps nowhere: its view is not built (this
    // runs each frame for every stepping body in sight).
    if (!(body.motionMeasure > 0.001f) || !body.stepEvents)
        return;
    Audio::AudioSystem* system = Audio::AudioSystem::Get();
    std::optional<cEventAudio> audio;
    if (system)
        audio.emplace(*system);
    cEventEffects made(effects);
    // A fresh view has an open gate, so one call gives at most one default foot sound for the
    // body, however many feet land.
    BodyView view;
    BuildView(body, view);
    // The sound code reads the feet and the speed through this pointer, so the controller only has
    // to live until this call returns.
    view.sound.locomotion = &controller;
    view.sound.groundCrossing = body.ground.callback != nullptr;
    // Only the height is wanted for the crossing test; the normal goes into a local and is
    // dropped.
    if (body.ground.callback)
        view.sound.ground = [&body](const float point[3]) {
            float normal[3];
            return body.GroundQuery(point, normal);
        };
    DetectFootSteps(audio ? &*audio : nullptr, &made, view.sound);
}

void StopBodyEventInstances(cCreatureInstance& body)
{
    // The table is emptied before anything is stopped, so code that looks at the body meanwhile
    // finds no half-stopped entries. The clear is needed because a moved-from container need not
    // be empty. The kOutlivesPlayer bits do not count here, since the positions the effects follow
    // belong to the body.
    RunningAnimEvents entries = std::move(body.runningEvents);
    body.runningEvents.clear();
    for (auto& entry : entries)
        StopEventInstance(*entry);
}

} // namespace ProceduralAnim::Events
