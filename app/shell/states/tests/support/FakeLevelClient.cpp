/*
 * World queries answer from maps and fields the test has set, and player commands become log
 * lines. The object handle ties the data together: AddCreature fills an entry in mObjects, and the
 * object, ray and path queries read it back. A lookup that finds nothing returns false and leaves
 * its output argument unchanged. Ray hits on shapes are scripted values, while the ground hit and
 * the default path distance are really calculated.
 */
#include "app/shell/states/tests/support/FakeLevelClient.h"

#include "app/shell/states/tests/support/FakeGameClient.h"

std::string DescribePoint(const cPoint3& p)
{
    char text[96];
    // Two decimals per coordinate, so moves smaller than that may not show in the log. A tiny
    // negative value such as -0.001 prints as "-0.00", which differs from "0.00" in a text
    // comparison.
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", double(p.x), double(p.y), double(p.z));
    return text;
}

cLevelObjectInfo& cFakeLevelClient::AddCreature(uint32_t handle, uint8_t team, const cPoint3& position, float rayHit)
{
    // Adding a handle that exists reuses its entry: the fields set below are overwritten, others
    // keep what the test gave them. The returned reference stays valid while the entry exists,
    // because a map does not move its elements.
    cObject& object = mObjects[handle];
    object.mRayHit = rayHit;
    cLevelObjectInfo& info = object.mInfo;
    info.mPosition = position;
    info.mTeam = team;
    info.mTargetable = true;
    info.mHasCombatData = true;
    info.mHitPoints = 100.0f;
    info.mHasBlackboard = true;
    info.mBlackboardActive = true;
    return info;
}

std::vector<uint8_t> cFakeLevelClient::ListPlayerIndices(bool skipObservers)
{
    std::vector<uint8_t> indices;
    // Indices come out in ascending order. A player is an observer when its key is in
    // mObserverPlayers, whatever bool is stored there.
    for (const auto& [index, player] : mPlayers)
        if (!skipObservers || !mObserverPlayers.count(index))
            indices.push_back(index);
    return indices;
}

bool cFakeLevelClient::GetPlayer(uint8_t index, cLevelPlayerInfo& out)
{
    auto found = mPlayers.find(index);
    if (found == mPlayers.end())
        return false;
    out = found->second;
    return true;
}

bool cFakeLevelClient::GetObjectInfo(uint32_t handle, cLevelObjectInfo& out)
{
    auto found = mObjects.find(handle);
    // Handle 0 means no object and is refused even if the map holds an entry for it.
    if (!handle || found == mObjects.end())
        return false;
    out = found->second.mInfo;
    return true;
}

std::vector<uint32_t> cFakeLevelClient::GetObjectsAlongLine(const cPoint3&, const cPoint3&, uint32_t maxCount)
{
    std::vector<uint32_t> handles;
    // The line itself is ignored. Handles come in ascending order up to the limit: with objects 1,
    // 5 and 9 and a limit of 2 the result is 1, 5.
    for (const auto& entry : mObjects)
        if (handles.size() < maxCount)
            handles.push_back(entry.first);
    return handles;
}

bool cFakeLevelClient::RayHitsObjectShape(uint32_t handle, const cPoint3&, const cPoint3&, float& distance)
{
    auto found = mObjects.find(handle);
    // A distance of 0 is still a hit, at the start of the ray; only negative values miss.
    if (found == mObjects.end() || found->second.mRayHit < 0.0f)
        return false;
    distance = found->second.mRayHit;
    return true;
}

bool cFakeLevelClient::RaycastPhysics(const cPoint3& start, const cPoint3& direction, cPoint3& hit)
{
    // Only a downward ray that starts on or above the plane hits. Refusing a level ray here also
    // keeps the division below from dividing by zero.
    if (!mHasGround || direction.z >= 0.0f || start.z < mGroundZ)
        return false;
    // From height 10 with direction z -20 and ground 0, t is 0.5, half of the direction vector.
    // The direction need not have unit length, and t has no upper limit.
    const float t = (mGroundZ - start.z) / direction.z;
    hit = {start.x + direction.x * t, start.y + direction.y * t, mGroundZ};
    return true;
}

float cFakeLevelClient::GetPathDistance(uint32_t, const cPoint3& point, int32_t)
{
    for (const auto& [handle, object] : mObjects)
    {
        const cPoint3& p = object.mInfo.mPosition;
        // A scripted distance applies when the point equals an object's position exactly, so
        // callers must pass the position on unchanged. If several objects share the place, the
        // lowest handle with a scripted distance wins.
        if (p.x == point.x && p.y == point.y && p.z == point.z && mPathDistances.count(handle))
            return mPathDistances[handle];
    }
    cLevelObjectInfo creature;
    // Without an entry for the local creature there is nowhere to measure from, and -1 is the
    // answer.
    if (!GetObjectInfo(mLocalCreature, creature))
        return -1.0f;
    const float dx = point.x - creature.mPosition.x, dy = point.y - creature.mPosition.y,
                dz = point.z - creature.mPosition.z;
    // Other points get the straight distance: an offset of 3, 4, 0 gives 5.
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool cFakeLevelClient::FindClosestNavPosition(uint32_t, const cPoint3& point, cPoint3& out)
{
    if (!mWalkable(point))
        return false;
    out = point;
    return true;
}

bool cFakeLevelClient::FindPathPoints(uint32_t, const cPoint3& target, std::vector<cPoint3>& out)
{
    cLevelObjectInfo creature;
    GetObjectInfo(mLocalCreature, creature);
    // The path is just start and end, with no regard to mWalkable, and the query always succeeds.
    out = {creature.mPosition, target};
    mPathQueries.push_back(out);
    return true;
}

bool cFakeLevelClient::GetDefinitionFilePath(uint32_t handle, std::string& path)
{
    auto found = mDefinitionFiles.find(handle);
    if (found == mDefinitionFiles.end())
        return false;
    path = found->second;
    return true;
}

bool cFakeLevelClient::GetSlotAbility(int32_t slot, cSlotAbility& out)
{
    auto found = mAbilities.find(slot);
    if (found == mAbilities.end())
        return false;
    out = found->second;
    return true;
}

void cFakeLevelClient::UseAbility(int32_t slot, const cPoint3& point, const cPoint3& targetPoint, uint32_t target,
                                  bool repeat, bool clamp, bool final)
{
    // Bools print as 0 or 1, and both points use the two-decimal form of DescribePoint.
    mLog.Add("cmd.use " + std::to_string(slot) + " p(" + DescribePoint(point) + ") t(" + DescribePoint(targetPoint) +
             ") target " + std::to_string(target) + " repeat " + std::to_string(repeat) + " clamp " +
             std::to_string(clamp) + " final " + std::to_string(final));
}

void cFakeLevelClient::HandleClientEvent(uint32_t eventId)
{
    mLog.Add("client.event " + cFakeGameClient::Hex(eventId));
}

void cFakeLevelClient::SelectListener(uint32_t listenerId)
{
    mLog.Add("client.listener " + cFakeGameClient::Hex(listenerId));
}
