/*
 * Moves values of parts, model instances, windows, plain floats and the cursor towards an end over
 * time. Starting an animation records its start, end and duration in a track, kept in a map under
 * its target. Update counts the tracks down, turns their progress into values, mostly through
 * Evaluate, and writes those to the targets. Parts, instances and windows are referenced once
 * while they have tracks, however many there are; floats are held by bare address, and the cursor
 * has a single track of its own.
 */
#include "ui/windows/editor/EditorUIAnimator.h"

#include "app/kernel/assets/ICursorManager.h"
#include "editor/parts/IAnimatedPart.h"
#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"
#include "graphics/world/IEditorModelWorld.h"
#include "graphics/world/IInstanceAnimationPlayer.h"
#include "ui/windows/IUIWindow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace OV::Editor {

namespace {

// pi - asin(1 / 1.1): the sine has passed its peak and stands at 1 / 1.1 when p reaches 1.
const float kOvershootFrequency = std::numbers::pi_v<float> - std::asin(1.0f / cEditorUIAnimator::kOvershootAmplitude);

// Called once for each new map entry, not for each track; ReleaseInstance is the other half of the
// pair.
void AcquireInstance(EditorInstance* instance)
{
    ++instance->mUseCount;
}

// Runs every track of the vector; finished tracks leave it. Returns whether it became empty.
template <class Apply>
bool RunTracks(std::vector<cEditorUIAnimator::sTrack>& tracks, float dt, Apply&& apply)
{
    // Time comes off before the track is applied, so the first update already moves the value. The
    // callback gets a reference into the vector and must not add to or clear that vector. Erasing
    // keeps the order of the rest, so where two tracks drive the same value, the one added later
    // writes last.
    for (size_t i = 0; i < tracks.size();) {
        tracks[i].mRemaining -= dt;
        if (apply(tracks[i]))
            tracks.erase(tracks.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
    return tracks.empty();
}

} // namespace

cEditorUIAnimator::cEditorUIAnimator() = default;

cEditorUIAnimator::~cEditorUIAnimator()
{
    ClearParts();
    ClearInstances();
    for (auto& entry : mWindowTracks)
        entry.first->Release();
    mWindowTracks.clear();
    mFloatTracks.clear();
}

bool cEditorUIAnimator::Init()
{
    mCursorTrack = sTrack{};
    return true;
}

bool cEditorUIAnimator::Shutdown()
{
    ClearParts();
    ClearInstances();
    mFloatTracks.clear();
    return true;
}

void cEditorUIAnimator::ClearParts()
{
    for (auto& entry : mPartTracks)
        entry.first->Release();
    mPartTracks.clear();
}

void cEditorUIAnimator::ClearInstances()
{
    // Players and morph worlds are stored only for instances that also have an entry in
    // mInstanceTracks. The ReleaseInstance calls below therefore empty mMorphWorlds too, while the
    // players have to be released here.
    for (auto& entry : mPlayers)
        entry.second->Release();
    mPlayers.clear();
    for (auto& entry : mInstanceTracks)
        ReleaseInstance(entry.first);
    mInstanceTracks.clear();
}

void cEditorUIAnimator::ReleaseInstance(EditorInstance* instance)
{
    // The instance goes back first: its world may be the owner that frees it.
    IEditorModelWorld* world = nullptr;
    if (const auto entry = mMorphWorlds.find(instance); entry != mMorphWorlds.end()) {
        world = entry->second;
        mMorphWorlds.erase(entry);
    }
    // An owner takes the instance back through FreeInstance; without one, only the count from
    // AcquireInstance is undone.
    if (instance->mpOwner)
        instance->mpOwner->FreeInstance(instance);
    else
        --instance->mUseCount;
    if (world)
        world->Release();
}

cEditorUIAnimator::sTrack cEditorUIAnimator::MakeTrack(int32_t type, float start, float end, float duration,
                                                       int32_t curve)
{
    sTrack track;
    track.mType = type;
    track.mCurve = curve;
    track.mStart = start;
    track.mEnd = end;
    track.mRemaining = duration;
    track.mDuration = duration;
    track.mFrequency = kOvershootFrequency;
    return track;
}

// Gives the track's value and whether it is finished. The caller has to take dt off mRemaining
// first: with a duration of 0.5 and 0.4 remaining, p is 0.2, and a linear track from 0 to 10 gives
// 2. The current value and dt matter to the spring alone.
cEditorUIAnimator::sResult cEditorUIAnimator::Evaluate(sTrack& track, float current, float dt)
{
    // A track without a duration has nothing to run through: it lands on its end at once.
    if (!(track.mDuration > 0.0f))
        return {track.mEnd, true};
    const float p = std::min(1.0f, (track.mDuration - track.mRemaining) / track.mDuration);
    if (track.mCurve == kCurveSpring) {
        // The spring does not use p: it ends when the current value is within kSpringTolerance of
        // the end, however long that takes. The velocity keeps nine tenths of itself and gains the
        // distance still to go. From 0 to 1 with a velocity of 0.1 and a dt of 0.016, the velocity
        // becomes 1.09 and the value about 0.0174.
        track.mVelocity = (track.mEnd - current) + 0.9f * track.mVelocity;
        if (std::fabs(current - track.mEnd) <= kSpringTolerance)
            return {track.mEnd, true};
        return {current + track.mVelocity * dt, false};
    }
    // Returning the stored end rather than a computed value makes the last write exact, which the
    // comparisons with 0 in the update methods depend on.
    if (p >= 1.0f)
        return {track.mEnd, true};
    // The frequency is about 2.0, so the sine peaks near p = 0.785 and then comes back down
    // towards the end value.
    if (track.mCurve == kCurveOvershoot)
        return {track.mStart + track.mAmplitude * std::sin(p * track.mFrequency) * (track.mEnd - track.mStart),
                false};
    return {track.mStart + (track.mEnd - track.mStart) * p, false};
}

void cEditorUIAnimator::AnimatePart(IAnimatedPart* part, int32_t type, float end, float duration, int32_t curve)
{
    if (!part)
        return;
    // Only a scale starts from the part's present value; other types start from 0 here.
    const float start = type == kPartScale ? part->GetScale() : 0.0f;
    sTrack track = MakeTrack(type, start, end, duration, curve);
    track.mVelocity = 0.1f;
    auto [entry, added] = mPartTracks.try_emplace(part);
    if (added)
        part->AddRef();
    // Drops whatever was running on the part, opacity, position and transform tracks included.
    // AnimatePartValue and AnimatePartTransform add to the running tracks instead.
    entry->second.clear();
    entry->second.push_back(std::move(track));
}

void cEditorUIAnimator::AnimatePartValue(IAnimatedPart* part, int32_t type, float end, float duration, int32_t curve)
{
    // The lookup below relies on kPartOpacity coming directly before the three position types; a
    // type between them would give a negative index.
    if (!part || type < kPartOpacity || type > kPartPositionX + 2)
        return;
    float start = 0.0f;
    if (type == kPartOpacity) {
        start = part->GetOpacity();
    } else {
        float position[3];
        part->GetPosition(position);
        start = position[type - kPartPositionX];
    }
    auto [entry, added] = mPartTracks.try_emplace(part);
    if (added)
        part->AddRef();
    entry->second.push_back(MakeTrack(type, start, end, duration, curve));
}

void cEditorUIAnimator::AnimatePartTransform(IAnimatedPart* part, const std::vector<float>& vector,
                                             const Transform& end, float duration, int32_t curve)
{
    if (!part)
        return;
    // The track's own value is only progress from 0 to 1. The two poses are kept beside it, and
    // the start pose is the one the part has now.
    sTrack track = MakeTrack(kPartTransform, 0.0f, 1.0f, duration, curve);
    float position[3];
    part->GetPosition(position);
    Matrix3 rotation;
    part->GetRotation(rotation);
    track.mStartTransform.SetPosition(position);
    track.mStartTransform.SetRotation(rotation);
    track.mEndTransform.SetPosition(end.mPosition);
    track.mEndTransform.SetRotation(end.mRotation);
    track.mVector = vector;
    auto [entry, added] = mPartTracks.try_emplace(part);
    if (added)
        part->AddRef();
    entry->second.push_back(std::move(track));
}

void cEditorUIAnimator::AnimateInstance(EditorInstance* instance, int32_t type, float end, float duration,
                                        int32_t curve)
{
    // The index arithmetic here and in UpdateInstances needs the colour, brightness and position
    // types to follow one another in that order.
    if (!instance || type < kInstanceRed || type > kInstancePositionX + 2)
        return;
    float start = 0.0f;
    if (type < kInstanceBrightness)
        start = instance->mColor[type - kInstanceRed];
    else if (type == kInstanceBrightness)
        start = instance->mBrightness;
    else
        start = instance->mTransform.mPosition[type - kInstancePositionX];
    auto [entry, added] = mInstanceTracks.try_emplace(instance);
    if (added)
        AcquireInstance(instance);
    sTrack track = MakeTrack(type, start, end, duration, curve);
    // An instance has one track for each of these types. The new track takes the running one's
    // place and starts from the value reached so far, so a change of target makes no jump.
    for (sTrack& running : entry->second)
        if (running.mType == type) {
            running = std::move(track);
            return;
        }
    entry->second.push_back(std::move(track));
}

void cEditorUIAnimator::AnimateMorphChannel(EditorInstance* instance, IEditorModelWorld* world, uint32_t channel,
                                            float from, float to, int32_t curve)
{
    if (!instance || !world)
        return;
    auto [entry, added] = mInstanceTracks.try_emplace(instance);
    if (added)
        AcquireInstance(instance);
    // An instance has one world at a time, and all its channel tracks go through that one. For a
    // new entry, try_emplace has already stored the world and only the reference is missing; on a
    // change, the new world is referenced before the old one is released.
    auto [slot, newWorld] = mMorphWorlds.try_emplace(instance, world);
    if (newWorld || slot->second != world) {
        world->AddRef();
        if (!newWorld)
            slot->second->Release();
        slot->second = world;
    }
    sTrack track = MakeTrack(kInstanceMorphChannel, from, to, kMorphChannelDuration, curve);
    track.mExtra = channel;
    // Channels are told apart by mExtra: the same channel restarts from the caller's value, while
    // different ones run side by side.
    for (sTrack& running : entry->second)
        if (running.mType == kInstanceMorphChannel && running.mExtra == channel) {
            running = std::move(track);
            return;
        }
    entry->second.push_back(std::move(track));
}

// The fade value runs from 0, the plain cursor, to 1, no cursor. An id from one of the two
// nine-step ranges starts at its own level, so kCursorIdDefaultAlpha1 + 4 starts at 0.5. Other ids
// start at 0, and those outside both families become the type unchanged.
void cEditorUIAnimator::FadeCursor(uint32_t cursorId, float end, float duration, int32_t curve)
{
    int32_t type = int32_t(cursorId);
    float start = 0.0f;
    if (cursorId == kCursorIdDefault) {
        type = kCursorDefault;
    } else if (cursorId == kCursorIdCentre) {
        type = kCursorCentre;
    } else if (cursorId >= kCursorIdDefaultAlpha1 && cursorId < kCursorIdDefaultAlpha1 + 9) {
        type = kCursorDefault;
        start = 0.1f * float(cursorId - kCursorIdDefaultAlpha1 + 1);
    } else if (cursorId >= kCursorIdCentreAlpha1 && cursorId < kCursorIdCentreAlpha1 + 9) {
        type = kCursorCentre;
        start = 0.1f * float(cursorId - kCursorIdCentreAlpha1 + 1);
    }
    // There is only one cursor track, so a new fade overwrites a running one wherever it had got
    // to.
    mCursorTrack = MakeTrack(type, start, end, duration, curve);
}

void cEditorUIAnimator::PlayInstanceAnimation(EditorInstance* instance, IInstanceAnimationPlayer* player,
                                              uint32_t animationId, float startTime, float endTime, int32_t curve)
{
    if (!instance || !player)
        return;
    // The track's value is a time within the animation and its duration is the span itself, so 2
    // to 5 plays for 3 seconds. When the end is not after the start, the next update shows the end
    // time and finishes.
    sTrack track = MakeTrack(kInstanceAnimation, startTime, endTime, endTime - startTime, curve);
    track.mExtra = animationId;
    auto [entry, added] = mInstanceTracks.try_emplace(instance);
    if (added)
        AcquireInstance(instance);
    entry->second.push_back(std::move(track));
    // Referenced before the held player is released, so passing the same player again cannot drop
    // its last reference. Players are kept per instance, so animation tracks already running move
    // to the new one as well.
    player->AddRef();
    IInstanceAnimationPlayer*& held = mPlayers[instance];
    if (held)
        held->Release();
    held = player;
}

void cEditorUIAnimator::AnimateWindowColour(IUIWindow* window, int32_t channel, float end, float duration,
                                            int32_t curve)
{
    // The channel indexes the shift table, whose entry 0 only fills the gap. The table ends at 4,
    // so kWindowAlpha must not exceed that.
    if (!window || channel < 1 || channel > kWindowAlpha)
        return;
    static constexpr uint32_t kShift[5] = {0, 16, 8, 0, 24};
    const float start = float((window->GetShadeColor() >> kShift[channel]) & 0xFFu);
    auto [entry, added] = mWindowTracks.try_emplace(window);
    if (added)
        window->AddRef();
    // The track runs in byte units, like the start read from the colour, so an end given as 0 to 1
    // is scaled up. An end of 0.5 becomes 127.5 and is written as 128.
    entry->second.push_back(MakeTrack(channel, start, end * 255.0f, duration, curve));
}

void cEditorUIAnimator::AnimateFloat(float* value, float end, float duration, int32_t curve)
{
    if (!value)
        return;
    // The address is both the key and the place written to, so the float has to outlive its
    // tracks: until they finish or Shutdown clears them.
    mFloatTracks[value].push_back(MakeTrack(kFloatTrack, *value, end, duration, curve));
}

void cEditorUIAnimator::Update(float milliseconds)
{
    // Durations are in seconds, while the caller counts in milliseconds.
    const float dt = milliseconds * 0.001f;
    UpdateParts(dt);
    UpdateInstances(dt);
    UpdateWindows(dt);
    UpdateFloats(dt);
    UpdateCursor(dt);
}

void cEditorUIAnimator::UpdateParts(float dt)
{
    for (auto entry = mPartTracks.begin(); entry != mPartTracks.end();) {
        IAnimatedPart* part = entry->first;
        const bool empty = RunTracks(entry->second, dt, [&](sTrack& track) {
            if (track.mType == kPartTransform) {
                // Transform tracks work out p here and blend linearly whatever their curve. A
                // duration of 0 gives p = 1, the end pose, at once.
                const float p = track.mDuration > 0.0f
                                    ? std::min(1.0f, (track.mDuration - track.mRemaining) / track.mDuration)
                                    : 1.0f;
                float position[3];
                for (int axis = 0; axis < 3; ++axis)
                    position[axis] = track.mStartTransform.mPosition[axis] +
                                     (track.mEndTransform.mPosition[axis] - track.mStartTransform.mPosition[axis]) * p;
                float a[4], b[4], q[4];
                // Rotations are blended as quaternions, because mixing two matrices element by
                // element does not in general give a rotation.
                Matrix3ToQuaternion(a, track.mStartTransform.mRotation, 0.0f);
                Matrix3ToQuaternion(b, track.mEndTransform.mRotation, 0.0f);
                QuaternionSlerp(q, a, b, p);
                Matrix3 rotation;
                QuaternionToMatrix3(rotation, q);
                Transform transform;
                transform.SetPosition(position);
                transform.SetRotation(rotation);
                part->SetTransform(transform, track.mVector);
                return p >= 1.0f;
            }
            // The spring needs the live value to see how far it still has to go, and among parts
            // only a scale supplies it.
            const float current = track.mType == kPartScale ? part->GetScale() : 0.0f;
            const sResult result = Evaluate(track, current, dt);
            if (track.mType == kPartOpacity) {
                part->SetOpacity(result.mValue, result.mValue != 0.0f);
            } else if (track.mType >= kPartPositionX && track.mType < kPartPositionX + 3) {
                float position[3];
                part->GetPosition(position);
                position[track.mType - kPartPositionX] = result.mValue;
                part->SetPosition(position);
            } else if (track.mType == kPartScale) {
                part->SetScale(result.mValue);
            }
            return result.mFinished;
        });
        // The last track is gone, so the part's single reference goes back. The erase already
        // returns the next entry, which is why only the other branch advances.
        if (empty) {
            part->Release();
            entry = mPartTracks.erase(entry);
        } else {
            ++entry;
        }
    }
}

void cEditorUIAnimator::UpdateInstances(float dt)
{
    for (auto entry = mInstanceTracks.begin(); entry != mInstanceTracks.end();) {
        EditorInstance* instance = entry->first;
        const bool empty = RunTracks(entry->second, dt, [&](sTrack& track) {
            const sResult result = Evaluate(track, 0.0f, dt);
            if (track.mType >= kInstanceRed && track.mType < kInstanceBrightness) {
                instance->mColor[track.mType - kInstanceRed] = result.mValue;
            } else if (track.mType == kInstanceBrightness) {
                instance->mBrightness = result.mValue;
                // Brightness also drives the visible flag: a fade to 0 hides the instance on its
                // last step, and a value other than 0 shows it again.
                if (result.mValue != 0.0f)
                    instance->mFlags |= EditorInstance::kFlagVisible;
                else
                    instance->mFlags &= ~EditorInstance::kFlagVisible;
            } else if (track.mType >= kInstancePositionX && track.mType < kInstancePositionX + 3) {
                float position[3] = {instance->mTransform.mPosition[0], instance->mTransform.mPosition[1],
                                     instance->mTransform.mPosition[2]};
                position[track.mType - kInstancePositionX] = result.mValue;
                instance->mTransform.SetPosition(position);
            } else if (track.mType == kInstanceAnimation) {
                const auto player = mPlayers.find(instance);
                if (player != mPlayers.end())
                    player->second->ShowAtTime(instance, track.mExtra, result.mValue, 0);
            } else if (track.mType == kInstanceMorphChannel) {
                const auto world = mMorphWorlds.find(instance);
                const int32_t index = world == mMorphWorlds.end() ? -1
                                                                  : world->second->FindChannelIndex(instance, track.mExtra);
                // Without a world, or with a negative index for the channel, the value is dropped,
                // but the track still runs to its end.
                if (index >= 0) {
                    world->second->SetChannelValue(instance, index, result.mValue, 0.0f);
                    world->second->RefreshInstance(instance);
                }
            }
            return result.mFinished;
        });
        if (empty) {
            // The player is kept until every track of the instance has ended, colour and position
            // tracks included, not just the animation.
            const auto player = mPlayers.find(instance);
            if (player != mPlayers.end()) {
                player->second->Release();
                mPlayers.erase(player);
            }
            // This may free the instance, so nothing after it may read through the pointer; the
            // erase needs only the iterator.
            ReleaseInstance(instance);
            entry = mInstanceTracks.erase(entry);
        } else {
            ++entry;
        }
    }
}

void cEditorUIAnimator::UpdateWindows(float dt)
{
    static constexpr uint32_t kShift[5] = {0, 16, 8, 0, 24};
    for (auto entry = mWindowTracks.begin(); entry != mWindowTracks.end();) {
        IUIWindow* window = entry->first;
        const bool empty = RunTracks(entry->second, dt, [&](sTrack& track) {
            const sResult result = Evaluate(track, 0.0f, dt);
            const uint32_t shift = kShift[track.mType];
            // An overshooting curve can leave the byte range, and without the clamp the extra bits
            // would spill into the neighbouring channel.
            const uint32_t byte = uint32_t(std::clamp(std::lround(result.mValue), 0L, 255L));
            // The colour is read afresh and only this channel's byte is replaced, so tracks on
            // several channels can run together.
            window->SetShadeColor((window->GetShadeColor() & ~(0xFFu << shift)) | (byte << shift));
            return result.mFinished;
        });
        if (empty) {
            window->Release();
            entry = mWindowTracks.erase(entry);
        } else {
            ++entry;
        }
    }
}

void cEditorUIAnimator::UpdateFloats(float dt)
{
    for (auto entry = mFloatTracks.begin(); entry != mFloatTracks.end();) {
        float* value = entry->first;
        const bool empty = RunTracks(entry->second, dt, [&](sTrack& track) {
            // The live float is passed in, so a spring carries on from changes made elsewhere; the
            // other curves overwrite them.
            const sResult result = Evaluate(track, *value, dt);
            *value = result.mValue;
            return result.mFinished;
        });
        entry = empty ? mFloatTracks.erase(entry) : std::next(entry);
    }
}

void cEditorUIAnimator::UpdateCursor(float dt)
{
    // Type 0 marks that no fade is running; a finished fade is set back to it below.
    if (mCursorTrack.mType == 0)
        return;
    mCursorTrack.mRemaining -= dt;
    const sResult result = Evaluate(mCursorTrack, 0.0f, dt);
    // The value is cut down to tenths: 0.57 gives level 5, which is kCursorIdDefaultAlpha1 + 4 for
    // the default family. Level 0 selects the plain cursor and level 10 leaves kCursorIdNone. A
    // level outside 0 to 10 leaves the cursor as it was.
    const int32_t level = int32_t(result.mValue * 10.0f);
    const bool family = mCursorTrack.mType == kCursorDefault || mCursorTrack.mType == kCursorCentre;
    if (family && level >= 0 && level <= 10 && mpCursors) {
        const bool centre = mCursorTrack.mType == kCursorCentre;
        uint32_t id = kCursorIdNone;
        if (level == 0)
            id = centre ? kCursorIdCentre : kCursorIdDefault;
        else if (level < 10)
            id = (centre ? kCursorIdCentreAlpha1 : kCursorIdDefaultAlpha1) + uint32_t(level - 1);
        mpCursors->SetActiveCursor(id);
    }
    if (result.mFinished)
        mCursorTrack.mType = 0;
}

// Compares bare addresses, so the target has to be the very pointer the animation was started
// with. An object with several base classes can have another address when converted from its own
// type, and would not be found. The cursor fade is not looked at.
bool cEditorUIAnimator::HasTracks(const void* target) const
{
    for (const auto& entry : mPartTracks)
        if (entry.first == target)
            return true;
    for (const auto& entry : mInstanceTracks)
        if (entry.first == target)
            return true;
    for (const auto& entry : mWindowTracks)
        if (entry.first == target)
            return true;
    for (const auto& entry : mFloatTracks)
        if (entry.first == target)
            return true;
    return false;
}

} // namespace OV::Editor
