/*
 * Answers the level states' calls by forwarding them to the game client and to the simulator it
 * currently has. The simulator and the local player are looked up anew on each call and tested for
 * null, so calls may come before a level exists or after it has gone. Queries report absence
 * through their result: false, 0, an empty list or a negative number, depending on the call.
 * Operations that have nothing to forward to go through NotYet, which logs them, and then give
 * that same kind of result.
 */
#include "client/LevelClientFace.h"
#include "client/feedback/ClientFeedback.h"

#include "client/GameClient.h"
#include "client/GameTelemetry.h"

#include "app/shell/AppLog.h"
#include "app/shell/states/NeighbourServices.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"

#include "Core/AxlKernel/text/TextEncoding.h"

#include <set>

namespace {

// Logs each distinct text once per run, so operations called every frame do not flood the log.
// Callers passing the same text share one line: after GetPathDistance has logged "the navigation",
// FindPathPoints adds nothing.
void NotYet(const char* operation)
{
    static std::set<std::string> logged;
    // The set holds string copies, so equality goes by the characters and not by the pointer;
    // insert's second is true only for a text not seen before.
    if (logged.insert(operation).second)
        AppLog("GameClient: not answered yet, nothing done: %s", operation);
}

} // namespace

// A result of 0 can mean either no simulator or a clock standing at 0; callers cannot tell the two
// apart here.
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

bool cLevelClientFace::GetLocalSpawnPoint(cPoint3& out)
{
    const cSimPlayer* player = mClient.GetLocalPlayer();
    cGameSimulator* simulator = mClient.GetSimulator();
    if (!player || !simulator)
        return false;
    // The simulator fills plain float arrays. They start at zero, so a component it leaves alone
    // comes out as 0. The orientation is needed for the call only and is dropped.
    float position[3] = {};
    float orientation[4] = {};
    simulator->GetSpawnPoint(player->mTeam, player->mPlayerIndex, position, orientation);
    out = {position[0], position[1], position[2]};
    return true;
}

std::vector<uint8_t> cLevelClientFace::ListPlayerIndices(bool skipObservers)
{
    // An index is a uint8_t, so 256 entries have room for each possible value once. The buffer is
    // not initialised: only the first count entries may be read, and a count of 0 gives an empty
    // vector.
    uint8_t buffer[256];
    cGameSimulator* simulator = mClient.GetSimulator();
    const uint32_t count = simulator ? simulator->ListPlayerIndices(buffer, 256, skipObservers) : 0;
    return std::vector<uint8_t>(buffer, buffer + count);
}

// On false, out is left as it was. A player without a known name still answers true, with an empty
// display name.
bool cLevelClientFace::GetPlayer(uint8_t index, cLevelPlayerInfo& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    const cSimPlayer* player = simulator ? simulator->FindPlayer(index) : nullptr;
    if (!player)
        return false;
    out.mTeam = player->mTeam;
    out.mSlot = player->mPlayerIndex;
    out.mCreature = player->mCurrentCreatureId;
    // Cleared first because the caller may reuse out, and the assignment below is skipped when no
    // name is found.
    out.mDisplayName.clear();
    const char* name = nullptr;
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        name = platform->GetUserName(player->mPlayerOnlineId);
    // The replay's names are asked only when there is no online platform or it has no name for
    // this id.
    if (!name)
        name = mClient.GetReplayPlayerName(player->mPlayerOnlineId);
    if (name)
        out.mDisplayName = ConvertToString16(name);
    return true;
}

bool cLevelClientFace::GetObjectInfo(uint32_t handle, cLevelObjectInfo& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // Handle 0 means no object, so it is turned away before the lookup.
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object)
        return false;
    // Resets the whole record, so a reused out keeps nothing of an earlier object; fields not
    // assigned below hold their defaults, such as mInteractionId 0.
    out = cLevelObjectInfo();
    out.mPosition = {object->mPosition.x, object->mPosition.y, object->mPosition.z};
    out.mTeam = object->mTeam;
    out.mHitPoints = Gameplay::GetHitPoints(object);
    return true;
}

std::vector<uint32_t> cLevelClientFace::GetObjectsAlongLine(const cPoint3&, const cPoint3&, uint32_t)
{
    NotYet("the game world's line query");
    return {};
}

// The distance is not written when the answer is false, so callers must test the result before
// reading it.
bool cLevelClientFace::RayHitsObjectShape(uint32_t, const cPoint3&, const cPoint3&, float&)
{
    NotYet("the objects' collision shapes");
    return false;
}

bool cLevelClientFace::RaycastPhysics(const cPoint3&, const cPoint3&, cPoint3&)
{
    NotYet("the physics ray cast");
    return false;
}

float cLevelClientFace::GetPathDistance(uint32_t, const cPoint3&, int32_t)
{
    NotYet("the navigation");
    // Negative stands for unreachable; 0 would read as a target already reached.
    return -1.0f;
}

bool cLevelClientFace::FindClosestNavPosition(uint32_t, const cPoint3&, cPoint3&)
{
    NotYet("the navigation");
    return false;
}

bool cLevelClientFace::FindPathPoints(uint32_t, const cPoint3&, std::vector<cPoint3>&)
{
    NotYet("the navigation");
    return false;
}

bool cLevelClientFace::GetPointerRay(cPoint3&, cPoint3&)
{
    NotYet("the pointer ray");
    return false;
}

bool cLevelClientFace::IsPointerInEdgeMargin()
{
    return false;
}

bool cLevelClientFace::GetDefinitionFilePath(uint32_t, std::string&)
{
    NotYet("the objects' definition files");
    return false;
}

bool cLevelClientFace::GetSlotAbility(int32_t, cSlotAbility&)
{
    NotYet("the local cast state");
    return false;
}

bool cLevelClientFace::IsAbilitySlotUsable(int32_t)
{
    NotYet("the local cast state");
    return false;
}

void cLevelClientFace::MoveTo(const cPoint3&, bool)
{
    NotYet("the client action requests");
}

void cLevelClientFace::StopMove()
{
    NotYet("the client action requests");
}

void cLevelClientFace::UseAbility(int32_t, const cPoint3&, const cPoint3&, uint32_t, bool, bool, bool)
{
    NotYet("the client action requests");
}

void cLevelClientFace::StopAbility()
{
    NotYet("the client action requests");
}

void cLevelClientFace::PickUp(uint32_t, const cPoint3&, uint8_t)
{
    NotYet("the client action requests");
}

void cLevelClientFace::Interact(uint32_t)
{
    NotYet("the client action requests");
}

void cLevelClientFace::HandleClientEvent(uint32_t)
{
    NotYet("the client action requests");
}

// The leading :: in the call selects the free function. Without it the name would resolve to this
// member, which would call itself without end.
void cLevelClientFace::RequestOverdrive()
{
    ::RequestOverdrive();
    NotYet("the client action requests");
}

void cLevelClientFace::SelectSquadCreature(int32_t)
{
    NotYet("the client action requests");
}

ILuaThread* cLevelClientFace::GetReticleThread()
{
    return nullptr;
}

// The argument is ignored. The player index is fetched for each frame, so a change of local player
// takes effect on the next update.
void cLevelClientFace::Update(int32_t)
{
    mClient.UpdateFrame(mClient.GetLocalPlayerIndex());
}

void cLevelClientFace::ApplyCameraHudValues()
{
    NotYet("the camera HUD values");
}

void cLevelClientFace::ToggleGameMenuOnEscape()
{
    NotYet("the game menu on Escape");
}

void cLevelClientFace::PollChatTriggers()
{
    mClient.PollChatTriggers();
}

void cLevelClientFace::ResetLevelFeedback()
{
    // Without a feedback object there is nothing to reset and the call does nothing.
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

void cLevelClientFace::SelectListener(uint32_t)
{
    NotYet("the game audio");
}

bool cLevelClientFace::FindMarkerObject(uint32_t, cPoint3&)
{
    NotYet("the level's marker lists");
    return false;
}

void cLevelClientFace::GetLevelCameraValues(float out[3])
{
    // Negative tells the caller to keep its own angle or distance; 0 would count as a real value
    // and override it.
    out[0] = out[1] = out[2] = -1.0f;
}

std::string cLevelClientFace::GetLocaleName()
{
    return "";
}

void cLevelClientFace::CompleteTutorial(uint32_t)
{
    NotYet("the tutorial's end");
}
