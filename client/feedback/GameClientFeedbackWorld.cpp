/*
 * Answers the feedback's questions about the running match by going through the game client on
 * each call, keeping no state beyond the client reference. The lookups of players and objects
 * fetch the simulator afresh, find the live object and copy what is needed into a plain record, so
 * callers never hold simulator pointers. Other calls pass on to the online platform, the options,
 * the tuning table, the mode manager or the client's state machine. Services reached through a
 * pointer are tested first, and a missing one gives a neutral answer (0, false or no action);
 * IsOffline is the exception and answers true.
 */
#include "client/feedback/GameClientFeedbackWorld.h"

#include "client/cameras/GameCamera.h"
#include "client/game/GameClient.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/modes/AppModeManager.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/StateMachine.h"
#include "gameplay/GameplayTuning.h"
#include "gameplay/rules/Attributes.h"
#include "gameplay/rules/CharacterClasses.h"
#include "gameplay/rules/CombatData.h"
#include "simulator/assets/Asset.h"
#include "simulator/components/SplineCamera.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "src/online/IOnlinePlatform.h"
#include "src/online/OrvelOnline.h"

#include "Core/AxlKernel/text/TextEncoding.h"

namespace {

constexpr uint32_t kAttributeNonCombatSpeed = 11;
constexpr uint32_t kAttributeCombatSpeed = 12;
constexpr uint32_t kAttributeOverdriveDuration = 70;

} // namespace

uint64_t cGameClientFeedbackWorld::NowMs()
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // Without a simulator the clock reads 0, which a caller cannot tell from a simulator whose
    // time is 0.
    return simulator ? simulator->GetTimeMs64() : 0;
}

uint8_t cGameClientFeedbackWorld::LocalPlayerIndex()
{
    return mClient.GetLocalPlayerIndex();
}

bool cGameClientFeedbackWorld::FindPlayer(uint8_t index, cFeedbackPlayer& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // The conditional covers the whole && test, so a missing simulator or index 255 gives null
    // without a lookup.
    cSimPlayer* player = simulator && index != kNoPlayerIndex ? simulator->FindPlayer(index) : nullptr;
    if (!player)
        return false;
    // Resetting the record first drops whatever an earlier lookup left in it, so fields not
    // assigned below hold their defaults. On the false return above, the caller's record is
    // untouched.
    out = cFeedbackPlayer();
    out.mIndex = player->mPlayerIndex;
    out.mUserId = player->mPlayerOnlineId;
    out.mTeam = player->mTeam;
    out.mCreature = player->mCurrentCreatureId;
    out.mLivingDeckCreatures = player->CountLivingDeckCreatures();
    out.mOverdriveRunning = player->GetOverdriveState();
    out.mOverdriveReady = player->CanUseOverdrive();
    return true;
}

bool cGameClientFeedbackWorld::FindObject(uint32_t handle, cFeedbackObject& out)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // Handle 0 means no object and is rejected before the simulator is asked.
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    if (!object)
        return false;
    out = cFeedbackObject();
    out.mHandle = object->mHandle;
    out.mOwner = uint32_t(object->mOwnerID);
    out.mPosition[0] = object->mPosition.x;
    out.mPosition[1] = object->mPosition.y;
    out.mPosition[2] = object->mPosition.z;
    out.mVelocity[0] = object->mLinearVelocity.x;
    out.mVelocity[1] = object->mLinearVelocity.y;
    out.mVelocity[2] = object->mLinearVelocity.z;
    out.mTeam = object->mTeam;
    out.mPlayerIndex = object->mPlayerIdx;
    out.mPlayerControlled = object->IsPlayerControlled();
    out.mHitPoints = Gameplay::GetHitPoints(object);
    out.mMaxHitPoints = Gameplay::GetMaxHitPoints(object);
    // Objects without attribute data keep 0 for both speeds and the overdrive duration, as set by
    // the reset above.
    if (object->mAttributeData)
    {
        out.mNonCombatSpeed = Gameplay::GetAttributeValue(*object->mAttributeData, kAttributeNonCombatSpeed);
        out.mCombatSpeed = Gameplay::GetAttributeValue(*object->mAttributeData, kAttributeCombatSpeed);
        out.mOverdriveDurationAttribute =
            Gameplay::GetAttributeValue(*object->mAttributeData, kAttributeOverdriveDuration);
    }
    // The record's name is a std::string, so the characters are copied and stay valid after the
    // object is gone. An object without a noun has an empty asset name.
    if (object->mNoun)
        out.mAssetName = object->mNoun->mName.c_str();
    cLocalizedAssetString name;
    // Two things must succeed: the lookup of the class name and the fetch of its text. If either
    // fails, the display name stays empty, since assigning a null pointer to the string would be
    // undefined.
    if (Gameplay::GetObjectClassDisplayName(*object, name, Gameplay::kClassFullName))
        if (const char16_t* text = name.GetText())
            out.mDisplayName = text;
    out.mHasGraphics = object->mGraphicsControl != nullptr;
    out.mHasGraphicsControl = object->mGraphicsControl != nullptr;
    out.mHasSplineCamera = object->mSplineCamera != nullptr;
    return true;
}

bool cGameClientFeedbackWorld::GetPersonaName(uint64_t userId, std::u16string& out)
{
    const char* name = nullptr;
    // An attached replay is the sole source of names: when it has none for this user, the result
    // is false and the online platform is not asked.
    if (mClient.IsReplayAttached())
        name = mClient.GetReplayPlayerName(userId);
    else if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        name = platform->GetUserName(userId);
    if (!name)
        return false;
    out = ConvertToString16(name);
    return true;
}

int32_t cGameClientFeedbackWorld::GetOptionValue(uint32_t optionId)
{
    ConfigManager* config = GetConfigManager();
    // A missing config manager gives 0, so callers cannot tell it from an option whose value is 0.
    return config ? config->GetOption(optionId) : 0;
}

float cGameClientFeedbackWorld::GetTuningValue(uint32_t propertyId)
{
    // The tuning table is addressed by order, counted from 1 up to and including
    // kTuningValueCount, while callers know the property id. The search walks the orders until an
    // entry has the id, then reads the value by that order: an id found at order 3 returns
    // GetTuningFloat(3). Orders without an entry are skipped, and an unknown id gives 0.
    for (uint32_t order = 1; order <= Gameplay::kTuningValueCount; ++order)
    {
        const Gameplay::cTuningEntry* entry = Gameplay::GetTuningEntry(order);
        if (entry && entry->mId == propertyId)
            return Gameplay::GetTuningFloat(order);
    }
    return 0.0f;
}

bool cGameClientFeedbackWorld::GetAppPropertyBool(uint32_t propertyId)
{
    return AppPropertyList().GetBool(propertyId);
}

bool cGameClientFeedbackWorld::IsLevelTimerOn(bool& second)
{
    // The level director does not report a timer to the client.
    second = false;
    return false;
}

bool cGameClientFeedbackWorld::GetJoinedGameType(int32_t& type)
{
    return mClient.GetJoinedGameType(type);
}

bool cGameClientFeedbackWorld::GetGameCameraZoom(float& fraction)
{
    // The cast gives null both when there is no controller and when the active one is another kind
    // of camera; in either case the caller's fraction is left as it was.
    auto* camera = dynamic_cast<cGameCamera*>(mClient.GetGameCameraController());
    if (!camera)
        return false;
    fraction = camera->GetZoomFraction();
    return true;
}

bool cGameClientFeedbackWorld::IsOffline()
{
    // Without an online platform, or without the online object that a joined game's session
    // lives in, there is no connection to watch: a player who is only signed in, or who went on
    // offline after a failed sign-in, is never sent back to the login for it.
    if (!gNeighbourServices.mOnlinePlatform)
        return true;
    nOrvelNet::cOrvelOnline* online = nOrvelNet::cOrvelOnline::Get();
    return !online || online->IsOffline();
}

bool cGameClientFeedbackWorld::IsConnected()
{
    nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform;
    // Without a platform this is false while IsOffline is true, so the two answers agree that
    // there is no connection.
    return platform && platform->IsConnected();
}

void cGameClientFeedbackWorld::Reconnect()
{
    if (nOrvelNet::IOnlinePlatform* platform = gNeighbourServices.mOnlinePlatform)
        platform->Reconnect();
}

void cGameClientFeedbackWorld::SetMatchJoinState(int32_t state)
{
    mClient.SetMatchJoinState(state);
}

uint32_t cGameClientFeedbackWorld::GetActiveModeId()
{
    // The static_cast checks nothing at run time, so it relies on the mode manager being an
    // AppModeManager. A null pointer stays null through the cast and gives mode 0.
    auto* modes = static_cast<AppModeManager*>(GetModeManager());
    return modes ? modes->GetCurrentModeId() : 0;
}

void cGameClientFeedbackWorld::SetNextState(int32_t state)
{
    if (IClientStateMachine* machine = mClient.GetClientStateMachine())
        machine->SetNextState(state);
}

void cGameClientFeedbackWorld::SetObjectVisible(uint32_t handle, bool visible)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    // The handle is looked up again on each call, so an object that has since gone is simply
    // ignored.
    if (cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr)
        object->mVisible = visible;
}

void cGameClientFeedbackWorld::StartSplineCameraChain(uint32_t handle)
{
    cGameSimulator* simulator = mClient.GetSimulator();
    cGameObject* object = simulator && handle ? simulator->FindObject(handle) : nullptr;
    // The component is tested here as well, because the object may have changed since the caller
    // read mHasSplineCamera from its record.
    if (object && object->mSplineCamera)
    {
        auto* camera = static_cast<OV::cSplineCamera*>(object->mSplineCamera);
        OV::cSplineCamera::SetActive(camera);
        OV::cSplineCamera::Play(camera);
    }
}
