#include "simulator/core/tests/support/TestNeighbours.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/resources/ResourceKey.h"
#include "gameplay/IObjectManager.h"
#include "simulator/assets/Asset.h"
#include "simulator/core/GameObject.h"

#include <cstdio>

namespace SimTest {

// Pads to eight digits, so 255 gives "0x000000ff". That is ten characters and a terminator, which
// fits the buffer for any 32-bit value.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

namespace {

// A null level is logged as "none", so callers may pass null without a check of their own.
std::string LevelName(const OV::cAsset* level)
{
    return level ? Hex(level->mId) : "none";
}

// %g keeps six significant digits and drops trailing zeros: 9.8f logs as "9.8" and 1.0f as "1".
// Expected lines in tests must use this short form.
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Lives on the heap and ends itself in Release, so the pointer must not be used afterwards. It
// writes into a log it holds by reference, so the factory that owns the log has to outlive it.
class cRecordingReplayState : public IReplayState
{
public:
    cRecordingReplayState(std::vector<std::string>& log, Zo::IO::FileStream& stream) : mLog(log), mStream(stream)
    {
        // Takes a reference of its own on the stream, given back in Release; the stream stays
        // alive even if the caller drops its reference first.
        mStream.AddRef();
    }
    void RecordPlayerPresent(uint32_t index) override { mLog.push_back("present " + std::to_string(index)); }
    void RecordPlayerRemoved(uint32_t index) override { mLog.push_back("removed " + std::to_string(index)); }
    void Release() override
    {
        mLog.push_back("release");
        // Closing comes before the reference is dropped, since that drop may be the last one and
        // end the stream.
        mStream.Close();
        mStream.Release();
        delete this;
    }

private:
    std::vector<std::string>& mLog;
    Zo::IO::FileStream& mStream;
};

} // namespace

void cTestGameWorld::LoadLevel(OV::cAsset* level, uint32_t seedLow, uint32_t seedHigh)
{
    mLog.push_back("load " + LevelName(level) + " " + Hex(seedLow) + " " + Hex(seedHigh));
    // The callback is optional. Because the load line is already written, anything the callback
    // logs here comes after it.
    if (mPlaceMarkers)
        mPlaceMarkers(level, seedLow, seedHigh);
}

uint32_t cTestGameWorld::GetObjectsInRadius(const float centre[3], float radius, uint32_t* out, uint32_t maxCount,
                                            uint32_t flags, uint32_t kindMask)
{
    // Logged before the early return, so a query without an object manager still leaves its line.
    // The flags go into the log but do not affect the result.
    mLog.push_back("radius " + Number(radius) + " " + std::to_string(maxCount) + " " + std::to_string(flags) + " " +
                   Hex(kindMask));
    if (!mObjects)
        return 0;
    uint32_t count = 0;
    int32_t index = mObjects->FirstIndex();
    while (cGameObject* object = mObjects->NextObject(index)) {
        // Stops before writing past out; with maxCount 0 nothing is written. Objects later in the
        // walk are dropped even if they are nearer.
        if (count >= maxCount)
            break;
        const float dx = object->mPosition.x - centre[0];
        const float dy = object->mPosition.y - centre[1];
        const float dz = object->mPosition.z - centre[2];
        const auto kind = mKinds.find(object->mHandle);
        // An object without an entry in mKinds passes any mask. With kind bits 2, mask 6 keeps the
        // object (2 & 6 = 2) and mask 5 skips it (2 & 5 = 0).
        if (kind != mKinds.end() && (kind->second & kindMask) == 0)
            continue;
        // Compares squares to avoid a root; an object exactly at the radius counts as inside.
        if (dx * dx + dy * dy + dz * dz <= radius * radius)
            out[count++] = object->mHandle;
    }
    return count;
}

const void* cTestGameWorld::FindMarker(uint32_t markerId)
{
    auto it = mMarkers.find(markerId);
    return it == mMarkers.end() ? nullptr : it->second;
}

void cRecordingPhysicsWorld::SetGravity(float gravity)
{
    mLog.push_back("SetGravity " + Number(gravity));
}

void cRecordingPhysicsWorld::LoadLevel(OV::cAsset* level, int32_t flags)
{
    mLog.push_back("LoadLevel " + LevelName(level) + " " + std::to_string(flags));
}

void cRecordingPhysicsWorld::AddObject(cGameObject& object, int32_t physicsType, const Zo::ResourceKey& physicsKey,
                                       float density)
{
    mLog.push_back("AddObject " + Hex(object.mHandle) + " " + std::to_string(physicsType) + " " +
                   Hex(physicsKey.mInstance) + " " + Number(density));
}

void cRecordingPhysicsWorld::RemoveObject(cGameObject& object)
{
    mLog.push_back("RemoveObject " + Hex(object.mHandle));
}

void cRecordingPhysicsWorld::ActivateObject(cGameObject& object)
{
    mLog.push_back("ActivateObject " + Hex(object.mHandle));
}

void cRecordingScriptSystem::Init(uint32_t threadSlots, uint32_t creationValue, uint32_t heapBytes)
{
    mLog.push_back("Init " + std::to_string(threadSlots) + " " + std::to_string(creationValue) + " " +
                   std::to_string(heapBytes));
}

void cRecordingScriptSystem::InitShared(uint32_t threadSlots, uint32_t creationValue, IScriptSystem&)
{
    mLog.push_back("InitShared " + std::to_string(threadSlots) + " " + std::to_string(creationValue));
}

bool cRecordingPhysicsWorld::CheckBoxOverlap(const float centre[3], const float halfExtents[3], const float*) const
{
    // The box is kept in mBoxes instead of the log. That list is mutable because this query is
    // const; the rotation is not kept.
    mBoxes.push_back({centre[0], centre[1], centre[2], halfExtents[0], halfExtents[1], halfExtents[2]});
    return mBoxOverlaps;
}

void cScriptedLevelDirector::StartLevel(OV::cAsset*, bool)
{
    mLog.push_back("start");
}

bool cScriptedLevelDirector::RegisterMarker(const OV::cTarnMarker&, uint32_t owner)
{
    mLog.push_back("marker " + std::to_string(owner));
    return mRegisterAnswer;
}

void cScriptedLevelDirector::PruneSpawnPoints()
{
    mLog.push_back("prune");
}

void cScriptedLevelDirector::SetBossId(uint32_t id)
{
    mLog.push_back("boss " + std::to_string(id));
}

int32_t cScriptedLevelDirector::DecideOrbDrop()
{
    // With mOrbs holding a single 2, the first call answers 2 and later calls answer kHealthOrb.
    // mNextOrb stays at the end of the list, so answers appended later are still served.
    const int32_t answer = mNextOrb < mOrbs.size() ? mOrbs[mNextOrb++] : kHealthOrb;
    mLog.push_back("orb " + std::to_string(answer));
    return answer;
}

IReplayState* cRecordingReplayWriters::CreateWriter(Zo::IO::FileStream& stream, cGameSimulator&, uint32_t a, uint32_t b,
                                                    uint32_t levelId, uint32_t seedLow, uint32_t seedHigh)
{
    mLog.push_back("create " + std::to_string(a) + " " + std::to_string(b) + " " + Hex(levelId) + " " + Hex(seedLow) +
                   " " + Hex(seedHigh));
    // The caller owns the state and ends it with Release. It shares this factory's log, so its
    // lines follow the "create" line in true call order.
    return new cRecordingReplayState(mLog, stream);
}

void cRecordingAbilityEvents::SendAbilityEventToObject(uint32_t kind, uint32_t objectHandle)
{
    mLog.push_back("event " + Hex(kind) + " " + Hex(objectHandle));
}

void cRecordingAbilityEvents::EndAbilityInstances(cGameObject& object, uint32_t abilityId)
{
    mLog.push_back("end " + Hex(abilityId) + " " + Hex(object.mHandle));
}

uint32_t cRecordingAbilityEvents::StartAbilityInstance(uint32_t abilityId, cGameObject& target, cGameObject& caster,
                                                       const void* source)
{
    mLog.push_back("start " + Hex(abilityId) + " " + Hex(target.mHandle) + " " + Hex(caster.mHandle));
    mSources.push_back(source);
    // The handle is the new length of mSources: 1 for the first start, 2 for the second. A null
    // source is stored too and so keeps the numbering in step.
    return uint32_t(mSources.size());
}

uint32_t cRecordingAbilityEvents::StartAbilityInstanceAtLevel(uint32_t abilityId, cGameObject& target,
                                                              cGameObject& caster, uint32_t level)
{
    mLog.push_back("start " + Hex(abilityId) + " " + Hex(target.mHandle) + " " + Hex(caster.mHandle) + " level " +
                   std::to_string(level));
    // Counts separately from StartAbilityInstance and adds nothing to mSources, so
    // HasInstanceFromSource does not see instances started here.
    return mNextInstance++;
}

void cRecordingAbilityEvents::SetAbilityInstanceParameters(uint32_t instanceHandle, const float* values,
                                                           uint32_t count)
{
    std::string line = "parameters " + Hex(instanceHandle);
    // Each value brings its own leading space. Handle 0x100 with values 1 and 0.5 gives
    // "parameters 0x00000100 1 0.5"; with count 0 the values pointer is not read.
    for (uint32_t i = 0; i < count; ++i) {
        char value[32];
        std::snprintf(value, sizeof value, " %g", double(values[i]));
        line += value;
    }
    mLog.push_back(line);
}

void cRecordingAbilityEvents::EndAbilityInstance(uint32_t instanceHandle)
{
    mLog.push_back("end instance " + Hex(instanceHandle));
}

bool cRecordingAbilityEvents::RaiseAbilityEvent(uint32_t kind, uint32_t objectHandle, uint32_t argument1,
                                                float argument2)
{
    char value[32];
    std::snprintf(value, sizeof value, "%g", double(argument2));
    mLog.push_back("raise " + Hex(kind) + " " + Hex(objectHandle) + " " + Hex(argument1) + " " + value);
    return mRaiseAnswer;
}

bool cRecordingAbilityEvents::HasInstanceFromSource(cGameObject&, const void* source)
{
    for (const void* s : mSources)
        if (s == source)
            return true;
    return false;
}

} // namespace SimTest

namespace SimTest {

namespace {

// v turned by the inverse of the unit quaternion (x, y, z, w).
void InverseRotate(const float q[4], const float v[3], float out[3])
{
    // Negating the vector part gives the conjugate, which equals the inverse only for a unit
    // quaternion. A quarter turn about +z, (0, 0, 0.7071, 0.7071), takes (1, 0, 0) to (0, -1, 0).
    const float x = -q[0], y = -q[1], z = -q[2], w = q[3];
    // t = 2 (u x v); v' = v + w t + u x t
    const float tx = 2.0f * (y * v[2] - z * v[1]);
    const float ty = 2.0f * (z * v[0] - x * v[2]);
    const float tz = 2.0f * (x * v[1] - y * v[0]);
    out[0] = v[0] + w * tx + (y * tz - z * ty);
    out[1] = v[1] + w * ty + (z * tx - x * tz);
    out[2] = v[2] + w * tz + (x * ty - y * tx);
}

} // namespace

bool cRecordingPhysicsWorld::ShapeContains(const cTriggerShapeDesc& desc, const float point[3])
{
    // Works on the offset from the centre, so the tests below treat the shape as sitting at the
    // origin. Points on the surface count as inside.
    const float d[3] = {point[0] - desc.mCentre[0], point[1] - desc.mCentre[1], point[2] - desc.mCentre[2]};
    switch (desc.mShape) {
    case cTriggerShapeDesc::kSphere:
        return d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= desc.mExtents[0] * desc.mExtents[0];
    case cTriggerShapeDesc::kBox: {
        float local[3];
        // Turns the offset into the box's own axes, where the extents act as plain half sizes
        // along each axis.
        InverseRotate(desc.mOrientation, d, local);
        for (int i = 0; i < 3; ++i)
            if (local[i] < -desc.mExtents[i] || local[i] > desc.mExtents[i])
                return false;
        return true;
    }
    case cTriggerShapeDesc::kCapsule: {
        // A segment of the height along +z, widened by the radius.
        const float half = desc.mExtents[1] * 0.5f;
        // The height left over beyond the segment's ends, or 0 beside it. With height 4 and radius
        // 1, half is 2: an offset of 3 straight up leaves 1, just inside. The orientation is not
        // used.
        const float z = d[2] < -half ? d[2] + half : (d[2] > half ? d[2] - half : 0.0f);
        return d[0] * d[0] + d[1] * d[1] + z * z <= desc.mExtents[0] * desc.mExtents[0];
    }
    default:
        return false;
    }
}

std::vector<uint32_t> cRecordingPhysicsWorld::ObjectsInside(const cTriggerShapeDesc& desc) const
{
    std::vector<uint32_t> inside;
    if (!mObjects)
        return inside;
    int32_t index = mObjects->FirstIndex();
    while (cGameObject* object = mObjects->NextObject(index)) {
        const float p[3] = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
        // The ignored object is left out here, which covers the creation pass, one-off overlaps
        // and updates alike.
        if (object->mHandle != desc.mIgnoredObject && ShapeContains(desc, p))
            inside.push_back(object->mHandle);
    }
    return inside;
}

const cTriggerShapeDesc* cRecordingPhysicsWorld::FindTriggerShape(uint32_t shape) const
{
    auto it = mShapes.find(shape);
    return it == mShapes.end() ? nullptr : &it->second.mDesc;
}

uint32_t cRecordingPhysicsWorld::CreateTriggerShape(const cTriggerShapeDesc& desc)
{
    // Handles count up and are not reused after a removal, so a stale handle finds no shape
    // instead of a newer one.
    const uint32_t handle = mNextShape++;
    mLog.push_back("CreateTriggerShape " + std::to_string(desc.mShape) + " " + std::to_string(desc.mContactFlags));
    cShape& shape = mShapes[handle];
    shape.mDesc = desc;
    // A capsule gets no first pass and starts with an empty inside list. Objects already in it are
    // therefore reported as entering by the next update, if the flags ask for that.
    if (desc.mShape == cTriggerShapeDesc::kCapsule)
        return handle;
    // The first overlap pass; those found count as inside from now on.
    const std::vector<uint32_t> inside = ObjectsInside(desc);
    shape.mInside = inside;
    // These enter calls ignore mContactFlags, unlike those in UpdateTriggers. The loop runs over
    // the local list because an entry may remove this shape and leave the reference dangling. When
    // mObjects is null the list is empty, so the pointer is not followed.
    for (uint32_t object : inside)
        if (cGameObject* found = mObjects->FindObject(object); found && desc.mEntries && desc.mEntries->mEnter)
            desc.mEntries->mEnter(desc.mUserValue, found);
    return handle;
}

void cRecordingPhysicsWorld::RemoveTriggerShape(uint32_t shape)
{
    mLog.push_back("RemoveTriggerShape " + std::to_string(shape));
    // Forgets the shape without an exit call for the objects inside; an unknown handle is logged
    // and otherwise ignored.
    mShapes.erase(shape);
}

void cRecordingPhysicsWorld::MoveTriggerShape(uint32_t shape, const float centre[3], const float orientation[4])
{
    auto it = mShapes.find(shape);
    if (it == mShapes.end())
        return;
    // Only the stored description changes. The inside list stays as it was, so the next update
    // reports whatever the move let in or left out.
    for (int i = 0; i < 3; ++i)
        it->second.mDesc.mCentre[i] = centre[i];
    for (int i = 0; i < 4; ++i)
        it->second.mDesc.mOrientation[i] = orientation[i];
}

void cRecordingPhysicsWorld::RunTriggerOverlap(const cTriggerShapeDesc& desc)
{
    // A one-off query: no shape is stored, nothing is logged and the contact flags are not
    // consulted.
    if (desc.mShape == cTriggerShapeDesc::kCapsule || !desc.mEntries || !desc.mEntries->mEnter)
        return;
    for (uint32_t object : ObjectsInside(desc))
        if (cGameObject* found = mObjects->FindObject(object))
            desc.mEntries->mEnter(desc.mUserValue, found);
}

void cRecordingPhysicsWorld::UpdateTriggers()
{
    // Entries may remove shapes and objects: walk the handles and find each again.
    std::vector<uint32_t> handles;
    for (const auto& [handle, shape] : mShapes)
        handles.push_back(handle);
    for (uint32_t handle : handles) {
        auto it = mShapes.find(handle);
        if (it == mShapes.end())
            continue;
        // Copies, because an entry called below may erase this shape and with it the stored
        // description and list.
        const cTriggerShapeDesc desc = it->second.mDesc;
        const std::vector<uint32_t> before = it->second.mInside;
        const std::vector<uint32_t> now = ObjectsInside(desc);
        // Stored before any entry runs, while the iterator is surely valid. Shapes without entries
        // keep their list current too.
        it->second.mInside = now;
        auto contains = [](const std::vector<uint32_t>& list, uint32_t h) {
            for (uint32_t x : list)
                if (x == h)
                    return true;
            return false;
        };
        if (!desc.mEntries)
            continue;
        // Exits go out before enters and stays. In mContactFlags, 1 asks for enter, 2 for exit and
        // 4 for stay. With flags 7, before {5, 7} and now {7, 9}, the calls are exit 5, stay 7,
        // enter 9.
        for (uint32_t object : before)
            if (!contains(now, object) && (desc.mContactFlags & 2) && desc.mEntries->mExit)
                if (cGameObject* found = mObjects->FindObject(object))
                    desc.mEntries->mExit(desc.mUserValue, found);
        for (uint32_t object : now) {
            cGameObject* found = mObjects->FindObject(object);
            // An entry run for an earlier object may have destroyed this one or removed the shape,
            // so both are checked anew each time.
            if (!found || !mShapes.count(handle))
                continue;
            if (!contains(before, object)) {
                if ((desc.mContactFlags & 1) && desc.mEntries->mEnter)
                    desc.mEntries->mEnter(desc.mUserValue, found);
            } else if ((desc.mContactFlags & 4) && desc.mEntries->mStay) {
                desc.mEntries->mStay(desc.mUserValue, found);
            }
        }
    }
}

uint32_t cRecordingScriptSystem::ReferenceFunction(const char* path)
{
    // A null path is looked up as empty text, since a std::string key cannot be built from null. 0
    // is the answer for a path not in mFunctions.
    auto it = mFunctions.find(path ? path : "");
    return it == mFunctions.end() ? 0 : it->second;
}

bool cRecordingScriptSystem::ThreadExists(uint32_t thread) const
{
    for (uint32_t t : mThreads)
        if (t == thread)
            return true;
    return false;
}

bool cRecordingScriptSystem::CallFunction(uint32_t thread, uint32_t reference, const uint32_t* handles, uint32_t count)
{
    std::string line = "call " + std::to_string(thread) + " " + std::to_string(reference);
    for (uint32_t i = 0; i < count; ++i)
        line += " " + Hex(handles[i]);
    mLog.push_back(line);
    // Succeeds whatever the thread and reference are; neither is checked against mThreads or
    // mFunctions.
    return true;
}

bool cRecordingScriptSystem::CallFunctionForHandle(uint32_t thread, uint32_t reference, const uint32_t* handles,
                                                   uint32_t count, uint32_t& handle)
{
    // Logs before the answer is decided, so a failing call leaves its line too. On failure the
    // caller's handle is left untouched.
    CallFunction(thread, reference, handles, count);
    if (!mReturnedHandle)
        return false;
    handle = *mReturnedHandle;
    return true;
}

void cRecordingScriptSystem::ReleaseReference(uint32_t thread, uint32_t reference)
{
    mLog.push_back("release " + std::to_string(thread) + " " + std::to_string(reference));
}

} // namespace SimTest
