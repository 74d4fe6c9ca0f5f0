/*
 * Answers picking queries from values a test has stored and records the queries for later checks.
 * The world lists handles and looks each one up in its object map, which can lead on to a model
 * with its own scripted hit. Only the segment-box test computes a real result. Queries that report
 * failure leave their output arguments untouched.
 */
#include "client/tests/support/PickingDoubles.h"

#include <algorithm>

bool cScriptedViewer::GetSegmentUnderPoint(float, float, float nearPoint[3], float farPoint[3])
{
    ++mSegmentRequests;
    std::copy(mNear, mNear + 3, nearPoint);
    std::copy(mFar, mFar + 3, farPoint);
    return true;
}

bool cScriptedViewer::SegmentIntersectsBox(const float p0[3], const float p1[3], const float box[6], float& t)
{
    // Starting from 0 and 1 limits the hit to the segment itself, so a box behind p0 or beyond p1
    // is missed.
    float enter = 0.0f;
    float leave = 1.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = p1[axis] - p0[axis];
        // A segment parallel to this pair of faces can't be divided by d; it is either between
        // them for its whole length or misses the box. Points on a face count as inside.
        if (d == 0.0f)
        {
            if (p0[axis] < box[axis] || p0[axis] > box[axis + 3])
                return false;
            continue;
        }
        // For x running from 0 to 100 and a box from 20 to 30, a is 0.2 and b is 0.3, so t becomes
        // 0.2 if the other axes allow it.
        float a = (box[axis] - p0[axis]) / d;
        float b = (box[axis + 3] - p0[axis]) / d;
        // A segment running towards lower coordinates meets the upper face first, so the two are
        // put in order.
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave)
            return false;
    }
    t = enter;
    return true;
}

bool cScriptedModel::IntersectSegment(const float p0[3], const float p1[3], float& t, uint32_t& faceId)
{
    // Recorded before the hit is decided, so misses are listed too.
    mSegments.push_back({p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]});
    if (!mHitT)
        return false;
    t = *mHitT;
    faceId = mFaceId;
    return true;
}

void cScriptedModel::SetCollision(std::vector<uint32_t> materialFlags, std::vector<uint32_t> subMeshIndexCounts)
{
    mHasCollision = true;
    mMaterialFlags = std::move(materialFlags);
    mSubMeshIndexCounts = std::move(subMeshIndexCounts);
    // The collision data points into the member vectors instead of owning arrays. Changing those
    // vectors directly can leave the pointers or counts stale, so new data should come through
    // this method.
    mCollision.mMaterialCount = uint32_t(mMaterialFlags.size());
    mCollision.mMaterialFlags = mMaterialFlags.data();
    mCollision.mSubMeshCount = uint32_t(mSubMeshIndexCounts.size());
    mCollision.mSubMeshIndexCounts = mSubMeshIndexCounts.data();
}

uint32_t cScriptedPickWorld::GetObjectsAlongLine(const float start[3], const float end[3], uint32_t* out,
                                                 uint32_t maxCount)
{
    mLines.push_back({start[0], start[1], start[2], end[0], end[1], end[2]});
    // The list is cut to the caller's capacity: handles 5, 7, 9 with room for two give 5, 7.
    // Handles aren't checked against mObjects, so a test can list one that has no object.
    const uint32_t count = std::min<uint32_t>(uint32_t(mOrder.size()), maxCount);
    std::copy(mOrder.begin(), mOrder.begin() + count, out);
    return count;
}

bool cScriptedPickWorld::ObjectExists(uint32_t handle)
{
    const auto found = mObjects.find(handle);
    // An entry with mExists false counts as gone here, yet its bounds and model can still be
    // fetched.
    return found != mObjects.end() && found->second.mExists;
}

bool cScriptedPickWorld::GetObjectBounds(uint32_t handle, float box[6], cPickPlacement& placement)
{
    const auto found = mObjects.find(handle);
    if (found == mObjects.end() || !found->second.mHasBounds)
        return false;
    std::copy(found->second.mBox, found->second.mBox + 6, box);
    placement = found->second.mPlacement;
    return true;
}

ICreatureModelGeometry* cScriptedPickWorld::GetObjectModel(uint32_t handle)
{
    const auto found = mObjects.find(handle);
    return found == mObjects.end() ? nullptr : found->second.mModel;
}

bool cScriptedPickWorld::RayCast(const float origin[3], const float direction[3], float length, float hit[3])
{
    mRays.push_back({origin[0], origin[1], origin[2], direction[0], direction[1], direction[2], length});
    if (!mRayHit)
        return false;
    // Copies every stored element, so a scripted hit must hold exactly three floats.
    std::copy(mRayHit->begin(), mRayHit->end(), hit);
    return true;
}

void cScriptedPickWorld::GetProbeAxis(float axis[3])
{
    std::copy(mProbeAxis, mProbeAxis + 3, axis);
}

bool cScriptedLua::CallNumberFunction(const char* table, const char* function, const int64_t* arguments, int32_t count,
                                      double& result)
{
    // Only the first argument is logged, as in "Table.Function 42"; a call without arguments
    // leaves a trailing space.
    mCalls.push_back(std::string(table) + "." + function + " " + (count > 0 ? std::to_string(arguments[0]) : ""));
    // The common answer takes precedence over the map and also serves calls without arguments.
    if (mEveryone)
    {
        result = *mEveryone;
        return true;
    }
    const auto found = count > 0 ? mPriorities.find(uint32_t(arguments[0])) : mPriorities.end();
    if (found == mPriorities.end())
        return false;
    result = found->second;
    return true;
}
