// The trigger and interaction handlers data files name. Most trigger handlers serve a
// server-mode simulator and refuse in a client; the audio-trigger handlers belong to the game
// client: they pass the contact to the handlers it installs, and refuse while it has none.

#include "simulator/components/IGameMessageSender.h"
#include "simulator/components/Interactable.h"
#include "simulator/components/NamedHandlers.h"
#include "simulator/components/TriggerVolume.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"

#include <cstring>
#include <iterator>

namespace {

IGameMessageSender* gSender = nullptr;

bool IsServer()
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    return simulator && !simulator->IsClientMode();
}

bool Refuse(cTriggerVolume*, cGameObject*)
{
    return false;
}

OV::TriggerHandlerFn gAudioEnter = nullptr;
OV::TriggerHandlerFn gAudioExit = nullptr;

bool AudioTriggerEnter(cTriggerVolume* volume, cGameObject* object)
{
    return gAudioEnter && gAudioEnter(volume, object);
}

bool AudioTriggerExit(cTriggerVolume* volume, cGameObject* object)
{
    return gAudioExit && gAudioExit(volume, object);
}

OV::TriggerHandlerFn gAggro = nullptr;

// The AI rules' aggro of trigger volumes, in server mode only.
bool AggroTriggerEnter(cTriggerVolume* volume, cGameObject* object)
{
    return IsServer() && gAggro && gAggro(volume, object);
}

OV::TriggerHandlerFn gOrbPickup = nullptr;
OV::TriggerHandlerFn gDnaPickup = nullptr;
OV::TriggerHandlerFn gSurvivorHorde = nullptr;

// The pick-ups of the loot rules and the director's survivor horde, in server mode only; a
// client refuses (the server's effects reach it by its messages).
bool OrbPickup(cTriggerVolume* volume, cGameObject* object)
{
    return IsServer() && gOrbPickup && gOrbPickup(volume, object);
}

bool DnaPickup(cTriggerVolume* volume, cGameObject* object)
{
    return IsServer() && gDnaPickup && gDnaPickup(volume, object);
}

bool SurvivorHorde(cTriggerVolume* volume, cGameObject* object)
{
    return IsServer() && gSurvivorHorde && gSurvivorHorde(volume, object);
}

bool ServerPlayerFilter(cTriggerVolume*, cGameObject* object)
{
    return IsServer() && object && object->IsPlayerControlled();
}

bool ServerNpcEnemyFilter(cTriggerVolume*, cGameObject* object)
{
    return IsServer() && object && object->mTeam == 0;
}

void SetGfxState(cGameObject& object, bool collision, const char* state)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    object.mbHasCollision = collision;
    object.mGraphicsState = Zo::StdC::FNV1HashString8NoCase(state);
    object.mGraphicsStateStartTimeMs = simulator ? simulator->GetTimeMs64() : 0;
    if (gSender)
        gSender->SendObjectGfxState(object.mHandle, object.mGraphicsState, object.mGraphicsStateStartTimeMs);
}

bool OpenDoor(cGameObject*, cGameObject* listener, cGameObject*)
{
    if (!listener)
        return false;
    if (HasDoorDef(listener->mNoun))
        StartOpeningDoor(*listener);
    else
        SetGfxState(*listener, false, "door opened");
    return true;
}

bool CloseDoor(cGameObject*, cGameObject* listener, cGameObject*)
{
    if (!listener)
        return false;
    if (HasDoorDef(listener->mNoun)) {
        StartClosingDoor(*listener);
        return true;
    }
    SetGfxState(*listener, true, "door closed");
    return false;
}

// The user-data counter of an object's interactable data (its last word).
bool AddToUserData(cGameObject* listener, int32_t delta)
{
    if (!listener || !listener->mInteractableData)
        return true;
    auto* data = static_cast<OV::cInteractableData*>(listener->mInteractableData);
    data->mUserData = int32_t(uint32_t(data->mUserData) + uint32_t(delta));
    return true;
}

bool IncrementUserData(cGameObject*, cGameObject* listener, cGameObject*)
{
    return AddToUserData(listener, 1);
}

bool DecrementUserData(cGameObject*, cGameObject* listener, cGameObject*)
{
    return AddToUserData(listener, -1);
}

const OV::cTriggerHandlerRegistrar kTriggerHandlers[] = {
    {"AudioTrigger_OnEnter", &AudioTriggerEnter},
    {"AudioTrigger_OnExit", &AudioTriggerExit},
    {"Orb_Pickup", &OrbPickup},
    {"DNA_Pickup", &DnaPickup},
    {"HordeTrigger_OnEnterPlayer", &Refuse},
    {"DirectorTrigger_SpawnBoss", &Refuse},
    {"DirectorTrigger_SpawnSurvivorHorde", &SurvivorHorde},
    {"Aggro_Trigger", &AggroTriggerEnter},
    {"ServerTriggerVolume_OnEnterPlayer", &ServerPlayerFilter},
    {"ServerTriggerVolume_OnExitPlayer", &ServerPlayerFilter},
    {"ServerTriggerVolume_OnEnterNPCEnemy", &ServerNpcEnemyFilter},
    {"ServerTriggerVolume_OnExitNPCEnemy", &ServerNpcEnemyFilter},
};

const OV::cInteractionHandlerRegistrar kInteractionHandlers[] = {
    {"OpenDoor", &OpenDoor},
    {"CloseDoor", &CloseDoor},
    {"IncrementInteractibleUserData", &IncrementUserData},
    {"DecrementInteractibleUserData", &DecrementUserData},
};

} // namespace

IGameMessageSender* GetGameMessageSender()
{
    return gSender;
}

void SetGameMessageSender(IGameMessageSender* sender)
{
    gSender = sender;
}

void OV::SetAggroTriggerHandler(TriggerHandlerFn handler)
{
    gAggro = handler;
}

void OV::SetPickupTriggerHandlers(TriggerHandlerFn orb, TriggerHandlerFn dna)
{
    gOrbPickup = orb;
    gDnaPickup = dna;
}

void OV::SetSurvivorHordeTriggerHandler(TriggerHandlerFn handler)
{
    gSurvivorHorde = handler;
}

void OV::SetAudioTriggerHandlers(TriggerHandlerFn enter, TriggerHandlerFn exit)
{
    gAudioEnter = enter;
    gAudioExit = exit;
}


// Keeps this file's registrations in every program that links the library.
extern "C" int qm_builtin_handlers_anchor()
{
    return int(std::size(kTriggerHandlers) + std::size(kInteractionHandlers));
}
