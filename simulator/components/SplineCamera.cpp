/*
 * Flies a camera along a Catmull-Rom curve through level objects and sends their messages on the
 * way. A camera and its nodes are pool elements made from markers and matched by the hash of their
 * name; RebuildNodes gathers them into the camera's sorted, timed entries when kFlagRebuild is
 * set. Play makes a camera the active one, Update then advances its time, sets the pose and ends
 * it, and Skip jumps to the end. All cameras share gActiveCamera, which message handlers may
 * change in the middle of an Update or Skip.
 */
#include "simulator/components/SplineCamera.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "simulator/components/LevelComponentSupport.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace OV {

namespace {

cSplineCamera* gActiveCamera = nullptr;

// A copied node keeps its texts terminated inside their buffers.
void TerminateTexts(cSplineCameraNodeBaseData& node)
{
    node.mName[sizeof node.mName - 1] = 0;
    node.mMessage[sizeof node.mMessage - 1] = 0;
}

uint32_t NameHash(const cSplineCameraNodeBaseData& node)
{
    return Zo::StdC::FNV1HashString8NoCase(node.mName);
}

bool HasMessage(const cSplineCameraNodeBaseData* node)
{
    return node && node->mMessage[0] != 0;
}

// Rewinds a camera that lost the active role. The rebuild flag makes its next run gather the nodes
// afresh; the stopwatch is not touched, as Play takes a new reading.
void Deactivate(cSplineCamera* camera)
{
    camera->mFlags &= ~cSplineCamera::kFlagPlaying;
    camera->mFlags |= cSplineCamera::kFlagRebuild;
    camera->mTime = 0.0f;
    camera->mNextMessage = 0;
}

float StopwatchSeconds(const Zo::StdC::Stopwatch& stopwatch)
{
    return float(double(stopwatch.GetElapsedTicks()) * double(stopwatch.GetMultiplier()));
}

// Replaces the stopwatch in place by a fresh one that Play has to start. mLastReading is left
// alone because Play reads the stopwatch again before time is measured.
void ResetStopwatch(cSplineCamera* camera)
{
    camera->mStopwatch.~Stopwatch();
    new (&camera->mStopwatch) Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsSeconds, false);
}

// A chain of cameras started by node messages during a skip ends after this many cameras, so
// two cameras that start each other cannot hold the skip forever.
constexpr int32_t kMaxSkipChain = int32_t(cSplineCamera::kCapacity);

} // namespace

// Runs from p1 at u = 0 to p2 at u = 1; p0 and p3 just shape the tangents. The curve can leave the
// range of its points: 0, 1, 1, 0 gives 1.125 at u = 0.5.
float CatmullRomScalar(float p0, float p1, float p2, float p3, float u)
{
    const float u2 = u * u;
    const float u3 = u2 * u;
    return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

void CatmullRomVector3(float out[3], const float p0[3], const float p1[3], const float p2[3], const float p3[3],
                       float u)
{
    for (int i = 0; i < 3; ++i)
        out[i] = CatmullRomScalar(p0[i], p1[i], p2[i], p3[i], u);
}

void CatmullRomVector4(float out[4], const float p0[4], const float p1[4], const float p2[4], const float p3[4],
                       float u)
{
    for (int i = 0; i < 4; ++i)
        out[i] = CatmullRomScalar(p0[i], p1[i], p2[i], p3[i], u);
}

// ---- nodes ----

cComponentPool* cSplineCameraNode::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

bool cSplineCameraNode::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (!ObjectNounTypeIs(object, kTypeId))
        return false;
    cComponentPool* pool = GetPool();
    auto* node = pool ? static_cast<cSplineCameraNode*>(pool->Alloc()) : nullptr;
    if (!node)
        return false;
    const auto* source = static_cast<const cTarnMarker*>(marker);
    if (const cSplineCameraNodeData* data = source ? source->mSplineCameraNodeData.Get() : nullptr)
    {
        std::memcpy(&node->mNode, &data->mNode, sizeof node->mNode);
        TerminateTexts(node->mNode);
    }
    node->mNameHash = NameHash(node->mNode);
    object.mSplineCameraNode = node;
    node->mOwner = &object;
    if (cComponentPool* cameras = cSplineCamera::GetPool())
    {
        int32_t index = 0;
        while (auto* camera = static_cast<cSplineCamera*>(cameras->Next(index)))
            if (camera->mNameHash == node->mNameHash)
            {
                camera->mFlags |= cSplineCamera::kFlagRebuild;
                cSplineCamera::RebuildNodes(camera);
                break;
            }
    }
    return true;
}

void cSplineCameraNode::OnObjectDestroyed(cGameObject& object)
{
    auto* node = static_cast<cSplineCameraNode*>(object.mSplineCameraNode);
    if (!node)
        return;
    if (cComponentPool* cameras = cSplineCamera::GetPool())
    {
        // The cameras are just flagged here: the node is still in the pool, so an immediate
        // rebuild would gather it again. Their entries point into the node until Update or Skip
        // rebuilds them.
        int32_t index = 0;
        while (auto* camera = static_cast<cSplineCamera*>(cameras->Next(index)))
            if (camera->mNameHash == node->mNameHash)
                camera->mFlags |= cSplineCamera::kFlagRebuild;
    }
    if (cComponentPool* pool = GetPool())
        pool->Free(node);
    object.mSplineCameraNode = nullptr;
}

// ---- cameras ----

cComponentPool* cSplineCamera::GetPool()
{
    return CurrentComponentPool(kTypeId);
}

void cSplineCamera::CreatePool(cComponentDataStorage& storage)
{
    AddComponentPool(storage, kTypeId, sizeof(cSplineCamera), kCapacity, "OV_Simulator/cObjectPoolT/cSplineCamera");
}

void cSplineCamera::DestroyPool(cComponentDataStorage& storage)
{
    if (RemoveComponentPool(storage, kTypeId, gActiveCamera))
        gActiveCamera = nullptr;
}

uint32_t cSplineCamera::AllocElement(cComponentPool& pool)
{
    auto* camera = static_cast<cSplineCamera*>(pool.Alloc());
    if (!camera)
        return 0;
    new (&camera->mStopwatch) Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsSeconds, false);
    return camera->mHandle;
}

bool cSplineCamera::OnObjectCreated(cGameObject& object, const void* marker)
{
    if (!ObjectNounTypeIs(object, kTypeId))
        return false;
    cComponentPool* pool = GetPool();
    const uint32_t handle = pool ? AllocElement(*pool) : 0;
    auto* camera = handle ? static_cast<cSplineCamera*>(pool->Find(handle)) : nullptr;
    if (!camera)
        return false;
    const auto* source = static_cast<const cTarnMarker*>(marker);
    if (const cSplineCameraData* data = source ? source->mSplineCameraData.Get() : nullptr)
    {
        std::memcpy(&camera->mData, data, sizeof camera->mData);
        TerminateTexts(camera->mData.mNode);
    }
    camera->mNameHash = NameHash(camera->mData.mNode);
    camera->mCount = 0;
    camera->mWaitSum = 0.0f;
    camera->mFlags = kFlagRebuild;
    camera->mTime = 0.0f;
    camera->mNextMessage = 0;
    object.mSplineCamera = camera;
    camera->mOwner = &object;
    return true;
}

void cSplineCamera::OnObjectDestroyed(cGameObject& object)
{
    auto* camera = static_cast<cSplineCamera*>(object.mSplineCamera);
    if (!camera)
        return;
    // Must come before Free, because SetActive still writes to the camera it deactivates.
    if (camera == gActiveCamera)
        SetActive(nullptr);
    if (cComponentPool* pool = GetPool())
        pool->Free(camera);
    object.mSplineCamera = nullptr;
}

cSplineCamera* cSplineCamera::FindByName(uint32_t nameHash)
{
    cComponentPool* pool = GetPool();
    int32_t index = 0;
    while (auto* camera = pool ? static_cast<cSplineCamera*>(pool->Next(index)) : nullptr)
        if (camera->mNameHash == nameHash)
            return camera;
    return nullptr;
}

cSplineCamera* cSplineCamera::GetActive()
{
    return gActiveCamera;
}

cSplineCamera* cSplineCamera::SetActive(cSplineCamera* camera)
{
    cSplineCamera* previous = gActiveCamera;
    gActiveCamera = camera;
    if (previous && previous != camera)
        Deactivate(previous);
    return previous;
}

bool cSplineCamera::IsPlaying(const cSplineCamera* camera)
{
    return camera && camera == gActiveCamera && (camera->mFlags & kFlagPlaying);
}

void cSplineCamera::Play(cSplineCamera* camera)
{
    if (!camera)
        return;
    SetActive(camera);
    camera->mFlags |= kFlagPlaying;
    camera->mStopwatch.SetUnits(Zo::StdC::Stopwatch::kUnitsSeconds);
    if (!camera->mStopwatch.IsRunning())
        camera->mStopwatch.Start();
    camera->mTime = 0.0f;
    camera->mNextMessage = 0;
    // The stopwatch may have been running since an earlier Play; starting from its present reading
    // keeps that time out of the first TakeElapsed.
    camera->mLastReading = StopwatchSeconds(camera->mStopwatch);
}

void cSplineCamera::Stop(cSplineCamera* camera)
{
    if (!camera)
        return;
    if (camera == gActiveCamera)
        SetActive(nullptr);
    camera->mFlags &= ~kFlagPlaying;
    ResetStopwatch(camera);
}

// Play and a zero step set the pose of the path's start; clearing the flag then freezes it. The
// camera usually stays active, so its pose remains available while IsPlaying is false and Update
// does nothing.
void cSplineCamera::ResetToStart(cSplineCamera* camera)
{
    if (!camera)
        return;
    Play(camera);
    Update(camera, 0.0f);
    camera->mFlags &= ~kFlagPlaying;
}

float cSplineCamera::TakeElapsed(cSplineCamera* camera)
{
    const float reading = StopwatchSeconds(camera->mStopwatch);
    const float elapsed = reading - camera->mLastReading;
    camera->mLastReading = reading;
    return elapsed;
}

void cSplineCamera::GetPose(const cSplineCamera* camera, float eye[3], float target[3], float view[3])
{
    const float x = camera->mOrientation[0];
    const float y = camera->mOrientation[1];
    const float z = camera->mOrientation[2];
    const float w = camera->mOrientation[3];
    // The y axis rotated by the quaternion.
    const float axis[3] = {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x)};
    // The y axis is the viewing direction and the target lies one unit along it: the identity
    // rotation at (1, 2, 3) looks at (1, 3, 3).
    for (int i = 0; i < 3; ++i)
    {
        eye[i] = camera->mPosition[i];
        target[i] = camera->mPosition[i] + axis[i];
    }
    view[0] = camera->mFov;
    view[1] = camera->mNear;
    view[2] = camera->mFar;
}

// Collects the camera's own node and those with its name, sorts them by knot and gives them times.
// With duration 6, four entries and a wait of 1 on the second, travel takes 2 per segment, the
// starts are 0, 2, 5 and 7, and the path ends at 7. Nodes beyond kMaxEntries are left out.
void cSplineCamera::RebuildNodes(cSplineCamera* camera)
{
    camera->mEntries[0] = {camera->mOwner, &camera->mData.mNode, 0.0f, 0.0f};
    camera->mCount = 1;
    camera->mWaitSum = camera->mData.mNode.mWait;
    if (cComponentPool* nodes = cSplineCameraNode::GetPool())
    {
        int32_t index = 0;
        while (auto* node = static_cast<cSplineCameraNode*>(nodes->Next(index)))
        {
            if (node->mNameHash != camera->mNameHash)
                continue;
            if (camera->mCount == int32_t(kMaxEntries))
                break;
            camera->mEntries[camera->mCount++] = {node->mOwner, &node->mNode, 0.0f, 0.0f};
            camera->mWaitSum += node->mNode.mWait;
        }
    }
    // A stable sort keeps the camera's own node ahead of others with an equal knot.
    std::stable_sort(camera->mEntries, camera->mEntries + camera->mCount,
                     [](const cSplineCameraEntry& a, const cSplineCameraEntry& b) { return a.mNode->mKnot < b.mNode->mKnot; });
    const float a = camera->mCount > 1 ? 1.0f / float(camera->mCount - 1) : 0.0f;
    float running = 0.0f;
    for (int32_t i = 0; i < camera->mCount; ++i)
    {
        cSplineCameraEntry& entry = camera->mEntries[i];
        entry.mStart = running;
        entry.mLength = camera->mData.mDuration * a + entry.mNode->mWait;
        running += entry.mLength;
    }
    camera->mFlags &= ~kFlagRebuild;
}

// Binary search for the entry whose span, start included and end excluded, holds the time. The
// last entry begins no segment, so the search stops at count - 2: with starts 0, 2, 5 and 7, time
// 4 gives 1 and time 7 or later gives 2. The clamp turns the -1 of a time before the start into 0.
int32_t cSplineCamera::FindSegment(const cSplineCamera* camera, float time)
{
    int32_t lo = 0;
    int32_t hi = camera->mCount - 2;
    int32_t mid = hi >> 1;
    while (hi >= lo)
    {
        const cSplineCameraEntry& entry = camera->mEntries[mid];
        if (time >= entry.mStart + entry.mLength)
            lo = mid + 1;
        else if (time < entry.mStart)
            hi = mid - 1;
        else
            break;
        mid = (lo + hi) >> 1;
    }
    return std::max(mid, 0);
}

void cSplineCamera::SendNodeMessage(cSplineCamera* camera, int32_t entry, uint8_t skip)
{
    if (!camera || entry < 0 || entry >= camera->mCount)
        return;
    const cSplineCameraEntry& e = camera->mEntries[entry];
    if (!HasMessage(e.mNode))
        return;
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    // The message carries pointers to the owner and to the text inside the node, not copies, and
    // the skip flag (0 from Update, 1 from Skip). AddRef holds it until Send has returned.
    auto* message = new MessageBasicRC(kNodeMessageId, 3);
    message->AddRef();
    message->SetPointer(0, e.mOwner);
    message->SetPointer(1, const_cast<char*>(e.mNode->mMessage));
    message->SetUInt32(2, skip);
    server->Send(kNodeMessageId, message);
    message->Release();
}

bool cSplineCamera::Update(cSplineCamera* camera, float dt)
{
    if (!IsPlaying(camera))
        return false;
    // Entries may point at freed nodes until this rebuild, so it comes before any use of them.
    if (camera->mFlags & kFlagRebuild)
        RebuildNodes(camera);
    const int32_t count = camera->mCount;
    // A lone node has no path: the camera takes its owner's current place, its time stands still,
    // no message goes out and it does not end by itself.
    if (count <= 1)
    {
        const cSplineCameraEntry& entry = camera->mEntries[0];
        if (entry.mOwner)
        {
            const cOVVector3& p = entry.mOwner->mPosition;
            const cOVQuaternion& q = entry.mOwner->mOrientation;
            camera->mPosition[0] = p.x, camera->mPosition[1] = p.y, camera->mPosition[2] = p.z;
            camera->mOrientation[0] = q.x, camera->mOrientation[1] = q.y, camera->mOrientation[2] = q.z,
            camera->mOrientation[3] = q.w;
        }
        camera->mFov = entry.mNode->mFov;
        camera->mNear = entry.mNode->mNear;
        camera->mFar = entry.mNode->mFar;
        return true;
    }

    camera->mTime += dt;
    const float time = camera->mTime;
    const float seg = camera->mData.mDuration / float(count - 1);
    const int32_t pos = FindSegment(camera, time);
    const cSplineCameraEntry* entries = camera->mEntries;
    // An entry waits first and then travels. In the example of RebuildNodes, time 2.5 is still
    // within the second entry's wait (u = 0), and time 4 is 1 of 2 seconds into its travel (u =
    // 0.5).
    const float waited = std::max(0.0f, time - entries[pos].mStart - entries[pos].mNode->mWait);
    // A path without travel time (duration 0) jumps to the next entry once the wait is over.
    const float u = seg > 0.0f ? std::min(waited / seg, 1.0f) : (waited > 0.0f ? 1.0f : 0.0f);
    const int32_t next = pos + 1 < count ? pos + 1 : count - 1;
    const int32_t prev = std::max(pos - 1, 0);
    const int32_t after = next + 1 < count ? next + 1 : count - 1;

    // Entries send on departure. One that a long step has passed altogether sends just when it is
    // not mSkipable; the current one sends once u leaves 0. mNextMessage moves on under that same
    // condition, so the next Update does not send it again.
    for (int32_t i = std::max(camera->mNextMessage, 0); i < next; ++i)
        if ((i < pos && !entries[i].mNode->mSkipable) || (i == pos && u > 0.0f))
            SendNodeMessage(camera, i, 0);

    const int32_t index[4] = {prev, pos, next, after};
    float positions[4][3];
    float rotations[4][4];
    for (int k = 0; k < 4; ++k)
    {
        const cGameObject* owner = entries[index[k]].mOwner;
        const cOVVector3 p = owner ? owner->mPosition : cOVVector3{0.0f, 0.0f, 0.0f};
        const cOVQuaternion q = owner ? owner->mOrientation : cOVQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
        positions[k][0] = p.x, positions[k][1] = p.y, positions[k][2] = p.z;
        rotations[k][0] = q.x, rotations[k][1] = q.y, rotations[k][2] = q.z, rotations[k][3] = q.w;
    }
    CatmullRomVector3(camera->mPosition, positions[0], positions[1], positions[2], positions[3], u);
    // q and -q are the same rotation, but blending across a sign change would swing the long way
    // round or cancel to zero. Comparing with the predecessor after its own flip makes the four
    // signs consistent.
    for (int k = 1; k < 4; ++k)
    {
        const float dot = rotations[k][0] * rotations[k - 1][0] + rotations[k][1] * rotations[k - 1][1] +
                          rotations[k][2] * rotations[k - 1][2] + rotations[k][3] * rotations[k - 1][3];
        if (dot < 0.0f)
            for (float& c : rotations[k])
                c = -c;
    }
    float q[4];
    CatmullRomVector4(q, rotations[0], rotations[1], rotations[2], rotations[3], u);
    // The blend is not of unit length; the small term keeps the divisor above zero.
    const float scale = 1.0f / std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] + 1e-8f);
    for (int k = 0; k < 4; ++k)
        camera->mOrientation[k] = q[k] * scale;
    const cSplineCameraNodeBaseData* n[4] = {entries[prev].mNode, entries[pos].mNode, entries[next].mNode,
                                             entries[after].mNode};
    camera->mFov = CatmullRomScalar(n[0]->mFov, n[1]->mFov, n[2]->mFov, n[3]->mFov, u);
    camera->mNear = CatmullRomScalar(n[0]->mNear, n[1]->mNear, n[2]->mNear, n[3]->mNear, u);
    camera->mFar = CatmullRomScalar(n[0]->mFar, n[1]->mFar, n[2]->mFar, n[3]->mFar, u);

    // The end includes the last entry's wait. The message loop above stops short of the last
    // entry, so its message goes out here.
    if (camera->mWaitSum + camera->mData.mDuration <= time)
    {
        SendNodeMessage(camera, count - 1, 0);
        camera->mFlags &= ~kFlagPlaying;
        // That message's handler may have started another camera, which must stay active.
        if (camera == gActiveCamera)
            SetActive(nullptr);
    }
    if (u > 0.0f)
        camera->mNextMessage = next;
    return true;
}

// Sends the remaining messages with the skip flag and moves to the end of the path; if a handler
// starts another camera, the skip goes on with that one. Returns the last camera handled, null
// when none was active.
cSplineCamera* cSplineCamera::Skip()
{
    cSplineCamera* active = gActiveCamera;
    if (!active)
        return nullptr;
    int32_t first = active->mNextMessage;
    // Update refuses a camera that is not playing, such as one left by ResetToStart.
    active->mFlags |= kFlagPlaying;
    cSplineCamera* last = nullptr;
    for (int32_t chain = 0; chain < kMaxSkipChain; ++chain)
    {
        cSplineCamera* camera = gActiveCamera;
        if (!camera)
            break;
        if (camera->mFlags & kFlagRebuild)
            RebuildNodes(camera);
        for (int32_t i = std::max(first, 0); i < camera->mCount; ++i)
        {
            if (camera->mEntries[i].mNode->mSkipable)
                continue;
            SendNodeMessage(camera, i, 1);
            // A handler that changed the active camera ends this one's messages; the outer loop
            // then takes up the new camera from its first entry.
            if (gActiveCamera != camera)
                break;
        }
        first = 0;
        last = camera;
        if (gActiveCamera == camera)
            break;
    }
    if (!last)
        return nullptr;
    // A handler may have deactivated this camera, which sets the flag; mWaitSum is read next and
    // must be current.
    if (last->mFlags & kFlagRebuild)
        RebuildNodes(last);
    last->mTime = last->mWaitSum + last->mData.mDuration;
    last->mNextMessage = FindSegment(last, last->mTime);
    Update(last, 0.0f);
    // A camera with a single entry does not end in Update, so it is released here.
    if (last == gActiveCamera)
    {
        gActiveCamera = nullptr;
        Deactivate(last);
    }
    last->mFlags &= ~kFlagPlaying;
    ResetStopwatch(last);
    return last;
}

} // namespace OV
