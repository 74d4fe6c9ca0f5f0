/*
 * Turns each question or command of the level states into a call on the part of the running client
 * that owns the matter: the simulator, the client world, the action requests, the feedback or the
 * sound system. The face keeps no state beyond its reference to the client and looks the owner up
 * again on every call, so nothing has to be refreshed when a simulator comes or goes. An owner
 * that is absent makes a query answer false, zero, empty or -1 and makes a command do nothing.
 * Object handles are resolved to live objects inside each call, and no object pointer is kept
 * between calls.
 */
#include "client/game/LevelClientFace.h"

#include "client/actions/ActionRecord.h"
#include "client/actions/ActionRequests.h"
#include "client/feedback/ClientFeedback.h"

#include "client/picking/ClientWorld.h"
#include "client/picking/CursorPicking.h"
#include "client/game/GameClient.h"
#include "client/telemetry/GameTelemetry.h"
#include "client/input/HotKeys.h"
#include "client/actions/IActionWorld.h"

#include "ai/navigation/IObjectNavigation.h"
#include "ai/physics/IPhysicsWorld.h"
#include "audio/game/ISoundSystem.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/GameplayTuning.h"
#include "simulator/assets/Asset.h"
#include "app/kernel/NeighbourServices.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>


// Zero is also the answer without a simulator, so a caller can't tell a clock at its start from no
// clock at all.
uint64_t cLevelClientFace::GetSimTimeMs()
{
    cGameSimulator* simulator = mClient.GetSimulator();
    return simulator ? simulator->GetTimeMs64() : 0;
}

bool cLevelClientFace::HasLocalPlayer()
{
    return mClient.GetLocalPlayer() != nullptr;
}

uint8_t cLevelClientFace::GetLocalPlayerIndex()
{
    return mClient.GetLocalPlayerIndex();
}

uint32_t cLevelClientFace::GetLocalCreature()
{
    return mClient.GetLocalPlayerObjectId();
}

// The point is looked up by the player's team and index, so both the player and the simulator must
// exist; out is left as it was on false.
bool cLevelClientFace::GetLocalSpawnPoint(cPoint3& out)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    cGameSimulator* simulator = mClient.GetSimulator();
    if (!player || !simulator)
        return false;
    float position[3] = {};
    // The simulator's call fills an orientation as well; the level states take the position alone,
    // so it is dropped here.
    float orientation[4] = {};
    simulator->GetSpawnPoint(player->mTeam, player->mPlayerIndex, position, orientation);
    out = {position[0], position[1], position[2]};
    return true;
}

std::vector<uint8_t> cLevelClientFace::ListPlayerIndices(bool skipObservers)
{
    // An index is a uint8_t, so 256 entries hold every distinct value. Without a simulator the
    // count is 0, and the vector is built from an empty range without reading the buffer.
    uint8_t buffer[256];
    cGameSimulator* simulator = mClient.GetSimulator();
    const uint32_t count = simulator ? simulator->ListPlayerIndices(buffer, 256, skipObservers) : 0;
    return std::vector<uint8_t>(buffer, buffer + count);
}

// The fields of out are written after the player is found; an unknown index returns false and
// leaves the caller's record alone.
bool cLevelClientFace::GetPlayer(uint8_t index, cLevelPlayerInfo& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const cSimPlayer* player = simulator ? simulator->FindPlayer(index) : nullptr;
    if (!player)
        return false;
    out.mTeam = player->mTeam;
    out.mSlot = player->mPlayerIndex;
    out.mCreature = player->mCurrentCreatureId;
    // Cleared first because the name may stay unknown: a reused record would otherwise keep the
    // name of the player it held before.
    out.mDisplayName.clear();
    const char* name = nullptr;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        name = platform->GetUserName(player->mPlayerOnlineId);
    // The online platform's name comes first. The replay's name stands in when there is no
    // platform or it gives none, as can happen for players known from a recording alone. The call
    // still succeeds with an empty name when both fail.
    if (!name)
        name = mClient.GetReplayPlayerName(player->mPlayerOnlineId);
    if (name)
        out.mDisplayName = ConvertToString16(name);
    return true;
}

bool cLevelClientFace::GetObjectInfo(uint32_t handle, cLevelObjectInfo& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // Handle 0 means no object and is turned away before the simulator is asked; the other handle
    // queries of this class do the same.
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object)
        return false;
    // The whole record is reset so that fields not filled below hold their defaults and not values
    // from an earlier object.
    out = cLevelObjectInfo();
    out.mPosition = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
    out.mTeam = object->mTeam;
    out.mHitPoints = Gameplay::GetHitPoints(object);
    return true;
}

std::vector<uint32_t> cLevelClientFace::GetObjectsAlongLine(const cPoint3& start, const cPoint3& end,
                                                           uint32_t maxCount)
{
    cClientWorld* world = mClient.GetClientWorld();
    if (!world || maxCount == 0)
        return {};
    const float a[3] = {start.x, start.y, start.z};
    const float b[3] = {end.x, end.y, end.z};
    // The vector is given its full size first so that the world can write straight into it, then
    // cut to the number returned. With maxCount 8 and 3 objects on the line, 8 slots are made and
    // 3 handles come back.
    std::vector<uint32_t> handles(maxCount);
    handles.resize(world->GetObjectsAlongLine(a, b, handles.data(), maxCount));
    return handles;
}

// Tests the segment from start to end against the shape of one object, with distance measured from
// start. On false, distance keeps the caller's value.
bool cLevelClientFace::RayHitsObjectShape(uint32_t handle, const cPoint3& start, const cPoint3& end, float& distance)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const IPhysicsWorld* physics = simulator ? cGameSimulator::GetPhysXWorld(simulator) : nullptr;
    const cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    float direction[3] = {end.x - start.x, end.y - start.y, end.z - start.z};
    const float length = std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2]);
    // Written as a negated comparison so that a NaN length is refused along with zero; the
    // division below needs a positive length.
    if (!physics || !object || !(length > 0.0f))
        return false;
    // With a unit direction the physics result can be compared with the segment's length. From (0,
    // 0, 0) to (0, 3, 4) the length is 5 and the direction (0, 0.6, 0.8); a hit at 5 counts, one
    // at 6 lies beyond end and is refused.
    for (float& d : direction)
        d /= length;
    const float origin[3] = {start.x, start.y, start.z};
    float along = 0.0f;
    if (!physics->RaycastObject(*object, origin, direction, along) || along > length)
        return false;
    distance = along;
    return true;
}

// Unlike RayHitsObjectShape, this takes a direction and not an end point: it is passed on as
// given, neither normalised here nor cut to a length. The caller's hit changes on success only.
bool cLevelClientFace::RaycastPhysics(const cPoint3& start, const cPoint3& direction, cPoint3& hit)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const IPhysicsWorld* physics = simulator ? cGameSimulator::GetPhysXWorld(simulator) : nullptr;
    const float origin[3] = {start.x, start.y, start.z};
    const float along[3] = {direction.x, direction.y, direction.z};
    float point[3];
    if (!physics || !physics->RaycastClosest(origin, along, point))
        return false;
    hit = {point[0], point[1], point[2]};
    return true;
}

namespace {

// The simulator's path-finding glue and the live object of the handle; false when either is missing.
bool NavigationOf(cGameClient& client, uint32_t handle, IObjectNavigation*& navigation, const cGameObject*& object)
{
    cGameSimulator* simulator = client.GetSimulator();
    // Both outputs are assigned whatever the result, so after false either of them may be null and
    // neither should be used.
    navigation = simulator ? simulator->GetNavigation() : nullptr;
    object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    return navigation && object;
}

constexpr float kClosestNavSearchRadius = 10.0f;

} // namespace

// Returns -1 when the object or the navigation is missing, a value a caller must test for before
// comparing distances. A negative budget is raised to 0 before it goes on, so -5 is passed as 0.0.
float cLevelClientFace::GetPathDistance(uint32_t handle, const cPoint3& point, int32_t budget)
{
    IObjectNavigation* navigation = nullptr;
    const cGameObject* object = nullptr;
    if (!NavigationOf(mClient, handle, navigation, object))
        return -1.0f;
    return navigation->GetWalkingDistance(*object, {point.x, point.y, point.z}, float(std::max(budget, 0)));
}

// The object is handed to the search together with the point, so the result may depend on who is
// to walk there. A failed search leaves out unchanged.
bool cLevelClientFace::FindClosestNavPosition(uint32_t handle, const cPoint3& point, cPoint3& out)
{
    IObjectNavigation* navigation = nullptr;
    const cGameObject* object = nullptr;
    OV::cOVVector3 found{};
    if (!NavigationOf(mClient, handle, navigation, object) ||
        !navigation->FindClosestNavPosition(*object, {point.x, point.y, point.z}, found, kClosestNavSearchRadius, -1))
        return false;
    out = {found.x, found.y, found.z};
    return true;
}

bool cLevelClientFace::FindPathPoints(uint32_t handle, const cPoint3& target, std::vector<cPoint3>& out)
{
    IObjectNavigation* navigation = nullptr;
    const cGameObject* object = nullptr;
    std::vector<OV::cOVVector3> points;
    if (!NavigationOf(mClient, handle, navigation, object) ||
        !navigation->GetWalkingPath(*object, {target.x, target.y, target.z}, points))
        return false;
    // The old points are dropped only once a new path is known; after a failed search the caller
    // still holds its previous path.
    out.clear();
    for (const OV::cOVVector3& p : points)
        out.push_back({p.x, p.y, p.z});
    return true;
}

bool cLevelClientFace::GetPointerRay(cPoint3& start, cPoint3& end)
{
    float nearPoint[3];
    float farPoint[3];
    if (!GetCursorSegment(nearPoint, farPoint))
        return false;
    start = {nearPoint[0], nearPoint[1], nearPoint[2]};
    end = {farPoint[0], farPoint[1], farPoint[2]};
    return true;
}

bool cLevelClientFace::IsPointerInEdgeMargin()
{
    cActionRequests* requests = mClient.GetActionRequests();
    return requests && requests->IsPointerInBorderBand();
}

bool cLevelClientFace::GetDefinitionFilePath(uint32_t handle, std::string& path)
{
    // The asset source of the object's noun, under the data folder.
    cGameSimulator* simulator = mClient.GetSimulator();
    const cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    const OV::cAsset* noun = object ? object->mNoun : nullptr;
    const char* name = noun ? noun->mName.c_str() : nullptr;
    // Covers three cases at once: no live object, an object without a noun, and a noun with an
    // empty name.
    if (!name || !*name)
        return false;
    // The asset's name goes in whole, with any suffix it carries: a noun named "Crate.Noun" gives
    // "AssetData/Xml/Crate.Noun.xml". The path is only put together; whether the file exists is
    // not checked.
    path = std::string("AssetData/Xml/") + name + ".xml";
    return true;
}

bool cLevelClientFace::GetSlotAbility(int32_t slot, cSlotAbility& out)
{
    // The slot's ability of the local player's active creature, as the local cast state sees it.
    IActionWorld* world = mClient.GetLocalAbilityState() ? GetActionWorld() : nullptr;
    // A slot is resolved in two steps, slot to ability id and id to definition; a slot whose id
    // has no definition ends in false.
    const OV::ability* ability = world ? world->FindAbility(world->GetSlotAbilityId(slot)) : nullptr;
    if (!ability)
        return false;
    out = cSlotAbility();
    out.mId = ability->mId;
    // This points at the shared definition and does not copy it, so it is good only as long as the
    // definition is; the ranges below are copied into the result.
    out.mDefinition = ability;
    out.mRank = int32_t(world->GetSlotRank(slot));
    out.mRanges.assign(std::begin(ability->mRange), std::end(ability->mRange));
    out.mTargetingKind = ability->mTargetType;
    return true;
}

bool cLevelClientFace::IsAbilitySlotUsable(int32_t slot)
{
    cActionRequests* requests = mClient.GetActionRequests();
    return requests && requests->IsAbilitySlotUsable(slot);
}

void cLevelClientFace::MoveTo(const cPoint3& point, bool)
{
    const float target[3] = {point.x, point.y, point.z};
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestMove(target, 0);
}

void cLevelClientFace::StopMove()
{
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestStop(false);
}

// The two points have separate roles and must not be swapped: point travels as the aim and
// targetPoint as the position of the target, next to the target's handle.
void cLevelClientFace::UseAbility(int32_t slot, const cPoint3& point, const cPoint3& targetPoint, uint32_t target,
                                  bool, bool, bool)
{
    const float aim[3] = {point.x, point.y, point.z};
    const float at[3] = {targetPoint.x, targetPoint.y, targetPoint.z};
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestUseAbility(slot, aim, at, target, 0, 0, true);
}

void cLevelClientFace::StopAbility()
{
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->CancelAbility();
}

void cLevelClientFace::PickUp(uint32_t handle, const cPoint3&, uint8_t)
{
    // Picking up is the object action on the loot.
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestObjectAction(handle);
}

void cLevelClientFace::Interact(uint32_t handle)
{
    uint8_t payload[4];
    // The payload of this action is the handle alone, four bytes written by the record's own
    // writer so that the layout stays that of the action records.
    ActionRecord::WriteU32(payload, handle);
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestAction(ActionRecord::kInteract, payload, sizeof payload);
}

void cLevelClientFace::HandleClientEvent(uint32_t eventId)
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->HandleFeedbackEvent(eventId, nullptr);
}

// The leading :: picks the free function; without it the method would call itself without end.
// That call comes first, then the action request, whose one-byte payload is the local player's
// index.
void cLevelClientFace::RequestOverdrive()
{
    ::RequestOverdrive();
    const uint8_t index = mClient.GetLocalPlayerIndex();
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestAction(ActionRecord::kOverdrive, &index, 1);
}

void cLevelClientFace::SelectSquadCreature(int32_t index)
{
    // The index fills the first four bytes and the other twelve stay zero. The zero fill matters
    // because all sixteen are passed to the request.
    uint8_t payload[16] = {};
    ActionRecord::WriteU32(payload, uint32_t(index));
    if (cActionRequests* requests = mClient.GetActionRequests())
        requests->RequestAction(ActionRecord::kSwapCreature, payload, sizeof payload);
}

ILuaThread* cLevelClientFace::GetReticleThread()
{
    return nullptr;
}

void cLevelClientFace::Update(int32_t)
{
    mClient.UpdateFrame(mClient.GetLocalPlayerIndex());
}

void cLevelClientFace::ApplyCameraHudValues()
{
    ApplyCameraSensitivities(true);
}

void cLevelClientFace::ToggleGameMenuOnEscape()
{
    HandleMenuKey();
}

void cLevelClientFace::PollChatTriggers()
{
    mClient.PollChatTriggers();
}

// The feedback is looked up at the time of the call, so a reset without one is simply skipped.
void cLevelClientFace::ResetLevelFeedback()
{
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->ResetForLevel();
}

void cLevelClientFace::ResetGameAudio()
{
    ResetFeedbackAudio();
}

void cLevelClientFace::EndLevel()
{
    mClient.EndLevel();
}

void cLevelClientFace::SelectListener(uint32_t listenerId)
{
    if (ISoundSystem* sound = gNeighbourServices.mSoundSystem)
        sound->SelectListener(listenerId);
}

bool cLevelClientFace::FindMarkerObject(uint32_t type, cPoint3& out)
{
    // The first live object, in slot order, placed from the level's markers whose noun asset is
    // of the type.
    cGameSimulator* simulator = mClient.GetSimulator();
    if (!simulator)
        return false;
    const cGameObject* found = nullptr;
    simulator->GetObjectPool().ForEachUsed([&](void* record) {
        const auto* object = static_cast<const cGameObject*>(record);
        // The walk visits every used slot and is not stopped early, so the test on found is what
        // keeps the first match: if slots 3 and 7 both fit, slot 3 wins. A marker id of 0 rules
        // out objects that came from no marker, and the noun is tested before its type is read.
        if (!found && object->mNoun && object->mSourceMarkerId != 0 && object->mNoun->mType == type)
            found = object;
    });
    if (!found)
        return false;
    out = {found->mPosition.x, found->mPosition.y, found->mPosition.z};
    return true;
}

void cLevelClientFace::GetLevelCameraValues(float out[3])
{
    out[0] = out[1] = out[2] = -1.0f;
}

std::string cLevelClientFace::GetLocaleName()
{
    return "";
}

void cLevelClientFace::CompleteTutorial(uint32_t experience)
{
    // The progress record takes the experience and the level the experience table gives for it.
    cAccountRecord& account = mClient.Catalogs().mAccount;
    // The stored value is signed, so larger amounts are capped: 3000000000 becomes 2147483647 and
    // not a negative number. The amount replaces the old experience and is not added to it.
    account.mXp = int32_t(std::min<uint32_t>(experience, INT32_MAX));
    // The level is derived from the same argument, which keeps the two fields in step; setting one
    // without the other would break that.
    account.mLevel = int32_t(Gameplay::GetGameplayTuning().LevelForXp(float(experience)));
}
