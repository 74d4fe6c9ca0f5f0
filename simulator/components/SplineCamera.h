#pragma once
// Scripted camera paths placed in a level. Objects of noun type SplineCamera carry a camera,
// objects of noun type SplineCameraNode a node; the nodes whose name (hashed, lower case)
// equals the camera's form its path together with the camera's own node, ordered by knot,
// at most 32 entries. Playing moves a pose along a uniform Catmull-Rom spline through the node
// objects' positions and orientations, with fov, near and far interpolated from the node
// records; each entry holds for its `wait` and then travels to the next in
// duration / (count - 1) seconds, so the path ends at the sum of the waits plus `duration`.
// A node with a message text sends it (message 0x6cb99fff: owner object, text, skip byte)
// when the camera leaves it, the last node's when the path ends. At most one camera is active.
// Main thread only; messages are sent at once, so their handlers may start, stop or skip
// cameras from inside Update and Skip.

#include "Core/AxlKernel/time/Stopwatch.h"
#include "data/descriptors/tables/LevelCameras.h"

#include <cstdint>

class cGameObject;
class cComponentPool;
class cComponentDataStorage;

namespace OV {

float CatmullRomScalar(float p0, float p1, float p2, float p3, float u);
void CatmullRomVector3(float out[3], const float p0[3], const float p1[3], const float p2[3], const float p3[3],
                       float u);
void CatmullRomVector4(float out[4], const float p0[4], const float p1[4], const float p2[4], const float p3[4],
                       float u);

struct cSplineCameraNode
{
    static constexpr uint32_t kTypeId = 0xfd487097u;
    static constexpr uint32_t kCapacity = 256;

    uint32_t mHandle;
    cGameObject* mOwner;
    cSplineCameraNodeBaseData mNode;
    uint32_t mNameHash;

    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static cComponentPool* GetPool();
};

struct cSplineCameraEntry
{
    cGameObject* mOwner;
    const cSplineCameraNodeBaseData* mNode;
    float mStart;
    float mLength;
};

struct cSplineCamera
{
    static constexpr uint32_t kTypeId = 0x6cb99fffu;
    static constexpr uint32_t kCapacity = 64;
    static constexpr uint32_t kNodeMessageId = 0x6cb99fffu;
    static constexpr uint32_t kMaxEntries = 32;
    static constexpr uint32_t kFlagPlaying = 1u << 0;
    static constexpr uint32_t kFlagRebuild = 1u << 31;

    uint32_t mHandle;
    cGameObject* mOwner;
    cSplineCameraData mData;
    uint32_t mNameHash;
    float mTime;
    int32_t mNextMessage;
    uint32_t mFlags;
    cSplineCameraEntry mEntries[kMaxEntries];
    int32_t mCount;
    float mWaitSum;
    float mPosition[3];
    float mOrientation[4]; // x, y, z, w
    float mFov;
    float mNear;
    float mFar;
    Zo::StdC::Stopwatch mStopwatch;
    float mLastReading;

    static bool OnObjectCreated(cGameObject& object, const void* marker);
    static void OnObjectDestroyed(cGameObject& object);
    static cComponentPool* GetPool();
    // Pool hooks: the destroy hook also forgets the active camera when it lies in the pool.
    static void CreatePool(cComponentDataStorage& storage);
    static void DestroyPool(cComponentDataStorage& storage);
    // A zero-filled element with its handle and a stopped stopwatch; 0 when the pool is full.
    static uint32_t AllocElement(cComponentPool& pool);

    // The first camera in pool order with that name hash, or null.
    static cSplineCamera* FindByName(uint32_t nameHash);
    static cSplineCamera* GetActive();
    // Makes the camera (or none) active; the previous one, when another, stops and will
    // rebuild. Returns the previous one.
    static cSplineCamera* SetActive(cSplineCamera* camera);
    static bool IsPlaying(const cSplineCamera* camera);
    static void Play(cSplineCamera* camera);
    static void Stop(cSplineCamera* camera);
    // Plays, shows the start pose and stays active without playing.
    static void ResetToStart(cSplineCamera* camera);
    // Ends the active camera at once: sends the messages of its remaining nodes that are not
    // skipable (skip byte 1), follows the cameras they start, and returns the last one with
    // its end pose; null when none is active.
    static cSplineCamera* Skip();
    // Seconds of the camera's stopwatch since the previous reading.
    static float TakeElapsed(cSplineCamera* camera);
    // The camera's pose as a view takes it: the eye at its position, the target one unit along
    // its y axis (the orientation's forward), and the fov, near and far values.
    static void GetPose(const cSplineCamera* camera, float eye[3], float target[3], float view[3]);
    // Advances the active, playing camera by dt seconds; true when it produced a pose.
    static bool Update(cSplineCamera* camera, float dt);
    static void RebuildNodes(cSplineCamera* camera);
    // The segment (0 .. count - 2) that holds the time.
    static int32_t FindSegment(const cSplineCamera* camera, float time);
    static void SendNodeMessage(cSplineCamera* camera, int32_t entry, uint8_t skip);
};

} // namespace OV
