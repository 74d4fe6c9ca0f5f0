/*
 * Answers the front end's questions about the client simulator by forwarding to the spline
 * cameras, the object manager and the simulator's player records. The only state is a borrowed
 * simulator reference, so the simulator must outlive this object, and each call looks its camera,
 * object or player up afresh. A query that returns false leaves its output arguments as they were.
 */
#include "client/game/ClientSimulatorFace.h"

#include "gameplay/IObjectManager.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/assets/Asset.h"
#include "simulator/components/SplineCamera.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"

namespace {

constexpr uint32_t kReadyStatus = 32;

} // namespace

bool cClientSimulatorFace::FindSplineCamera(uint32_t id)
{
    return OV::cSplineCamera::FindByName(id) != nullptr;
}

bool cClientSimulatorFace::PlaySplineCamera(uint32_t id)
{
    OV::cSplineCamera* camera = OV::cSplineCamera::FindByName(id);
    if (!camera)
        return false;
    // Playing only makes the camera active and parks it at its start; it moves once
    // StartActiveSplineCamera is called. Until then HasActiveSplineCamera is true and
    // IsActiveSplineCameraStarted is false.
    OV::cSplineCamera::SetActive(camera);
    OV::cSplineCamera::ResetToStart(camera);
    return true;
}

bool cClientSimulatorFace::HasActiveSplineCamera()
{
    return OV::cSplineCamera::GetActive() != nullptr;
}

bool cClientSimulatorFace::IsActiveSplineCameraStarted()
{
    OV::cSplineCamera* camera = OV::cSplineCamera::GetActive();
    return camera && OV::cSplineCamera::IsPlaying(camera);
}

void cClientSimulatorFace::StartActiveSplineCamera()
{
    if (OV::cSplineCamera* camera = OV::cSplineCamera::GetActive())
        OV::cSplineCamera::Play(camera);
}

void cClientSimulatorFace::StopActiveSplineCamera()
{
    if (OV::cSplineCamera* camera = OV::cSplineCamera::GetActive())
        OV::cSplineCamera::Stop(camera);
    OV::cSplineCamera::SetActive(nullptr);
}

bool cClientSimulatorFace::SkipActiveSplineCamera(cCameraPose& finalPose)
{
    OV::cSplineCamera* camera = OV::cSplineCamera::Skip();
    if (!camera)
        return false;
    // The pose is read from the camera Skip returned; after that no camera is active, so
    // HasActiveSplineCamera turns false.
    OV::cSplineCamera::GetPose(camera, finalPose.mEye, finalPose.mTarget, finalPose.mView);
    OV::cSplineCamera::SetActive(nullptr);
    return true;
}

float cClientSimulatorFace::RandomRange(float low, float high)
{
    // A linear step up from low: between 2 and 6 a draw of 0.25 gives 3.
    return low + (high - low) * cGameSimulator::RandomFloat();
}

bool cClientSimulatorFace::FindLastObjectPosition(uint32_t nounId, float position[3])
{
    Gameplay::IObjectManager* objects = mSimulator.GetOwner();
    if (!objects)
        return false;
    bool found = false;
    int32_t index = objects->FirstIndex();
    while (cGameObject* object = objects->NextObject(index))
    {
        if (!object->mNoun || object->mNoun->mId != nounId)
            continue;
        // The walk goes on after a match and overwrites the position, so with several objects of
        // the same noun the last in the manager's order wins.
        position[0] = object->mPosition.x;
        position[1] = object->mPosition.y;
        position[2] = object->mPosition.z;
        found = true;
    }
    return found;
}

void cClientSimulatorFace::ListPlayerIndices(std::vector<uint8_t>& indices)
{
    uint8_t buffer[256];
    // 256 entries give one for each value a uint8_t index can take.
    const uint32_t count = mSimulator.ListPlayerIndices(buffer, 256, false);
    indices.assign(buffer, buffer + count);
}

bool cClientSimulatorFace::IsPlayerReady(uint8_t index)
{
    const cSimPlayer* player = mSimulator.FindPlayer(index);
    return player && (player->mStatus & kReadyStatus) != 0;
}

bool cClientSimulatorFace::GetPlayerCreature(uint8_t index, int32_t slot, uint64_t& creatureId, OV::cAsset*& asset)
{
    const cSimPlayer* player = mSimulator.FindPlayer(index);
    // Only deck slots 0 to 2 are accepted. True means that the player and the slot exist; the
    // asset handed back can still be null.
    if (!player || slot < 0 || slot > 2)
        return false;
    creatureId = player->GetDeckCreatureAssetId(slot);
    asset = player->GetDeckCreatureNoun(slot);
    return true;
}

bool cClientSimulatorFace::GetPlayerLoadProgress(uint8_t index, float& progress)
{
    const cSimPlayer* player = mSimulator.FindPlayer(index);
    if (!player)
        return false;
    progress = player->mStatusProgress;
    return true;
}

void cClientSimulatorFace::SetPlayerLoadProgress(uint8_t index, float progress)
{
    if (cSimPlayer* player = mSimulator.FindPlayer(index))
        player->mStatusProgress = progress;
}

bool cClientSimulatorFace::GetPlayerProgressValue(uint8_t index, int32_t& value)
{
    const cSimPlayer* player = mSimulator.FindPlayer(index);
    if (!player)
        return false;
    value = int32_t(player->mChainProgression);
    return true;
}

bool cClientSimulatorFace::GetLobbyPlayer(uint8_t index, cLobbyPlayer& lobbyPlayer)
{
    const cSimPlayer* player = mSimulator.FindPlayer(index);
    if (!player)
        return false;
    // Only the low eight status bits go out: 0x120 becomes 0x20, which still carries the ready
    // bit.
    lobbyPlayer.mStatusByte = uint8_t(player->mStatus & 0xFFu);
    lobbyPlayer.mUserId = player->mPlayerOnlineId;
    lobbyPlayer.mTeam = player->mTeam;
    lobbyPlayer.mDeckScore = player->mDeckScore;
    return true;
}

bool cClientSimulatorFace::GetPartyMember(uint64_t userId, cPartyMember& member)
{
    const cSimPlayer* player = mSimulator.FindPlayerByOnlineId(userId);
    if (!player)
        return false;
    // Everything is reset first, so a record reused from an earlier call keeps no old creature,
    // health or mana when the steps below are skipped.
    member = cPartyMember();
    const int32_t deck = player->mCurrentDeckIndex;
    if (deck >= 0 && deck < cSimPlayer::kDeckCount)
    {
        member.mCreatureObject = player->mCurrentCreatureId;
        member.mCreatureAssetId = player->GetDeckCreatureAssetId(deck);
        if (player->GetDeckCreatureNoun(deck))
            member.mTypeA = int32_t(player->GetDeckCreatureType(deck));
    }
    // A creature id of 0 stands for none and is not looked up. Without an object in the world the
    // health and mana keep their defaults, but the living count below is still filled in.
    if (cGameObject* object = member.mCreatureObject ? mSimulator.FindObject(member.mCreatureObject) : nullptr)
    {
        member.mHasCreatureObject = true;
        member.mHealth = double(Gameplay::GetHitPoints(object)) / double(Gameplay::GetMaxHitPoints(object));
        member.mMana = double(Gameplay::GetManaFraction(object));
    }
    member.mAliveCount = player->CountLivingDeckCreatures();
    return true;
}
