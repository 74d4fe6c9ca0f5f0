/*
 * Creates, reads and frees the combat record attached to a game object, and serves the receive
 * hooks of replicated records. The records come from the component pool of the current systems.
 * Hit points and mana are stored in them, while the maxima are looked up in the object's
 * attributes at each call. Two file-wide pointers, to the graphics and the game UI, are set from
 * outside and tested before use. The getters accept a null object or one without a record and fall
 * back to a fixed value.
 */
#include "gameplay/rules/CombatData.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "data/descriptors/level/AttributeRecords.h"
#include "data/descriptors/tables/ComponentDefRecords.h"
#include "data/descriptors/tables/DifficultyTuning.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "gameplay/rules/Attributes.h"
#include "graphics/objects/IGameGraphics.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/ComponentPool.h"
#include "simulator/core/ComponentRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/TrundleSystems.h"
#include "ui/flash/IGameUI.h"

namespace Gameplay {

namespace {

IGameGraphics* gGraphics = nullptr;
IGameUI* gUI = nullptr;

// Looks the pool up through the current systems on each call, so a record has to be released under
// the same systems that created it; null when there are none or they have no component storage.
cComponentPool* CombatantPool()
{
    cTrundleSystems* systems = cTrundleSystems::GetCurrent();
    return systems && systems->mComponentStorage ? cComponentPool::In(*systems->mComponentStorage, kCombatantDataTypeId)
                                                 : nullptr;
}

float Attribute(cGameObject* object, uint32_t k)
{
    return object && object->mAttributeData ? GetAttributeValue(*object->mAttributeData, k) : 0.0f;
}

} // namespace

void SetCombatNeighbours(IGameGraphics* graphics, IGameUI* ui)
{
    gGraphics = graphics;
    gUI = ui;
}

void SetCombatGraphics(IGameGraphics* graphics)
{
    gGraphics = graphics;
}

void SetCombatGameUI(IGameUI* ui)
{
    gUI = ui;
}

cObjectRecordServices& GetObjectRecordServices()
{
    // Built on the first call and kept until the program ends, so the pointer the client object
    // manager installs stays valid.
    static cObjectRecordServices services;
    return services;
}

bool CreateCombatantData(cGameObject& object, const void* marker)
{
    OV::tAssetReader<OV::Noun> noun(object.mNoun);
    // A second call for an object that already has a record returns false and leaves that record
    // alone.
    if (!noun.Get() || !noun.Get()->mHasCombatantComponent || object.mCombatantData)
        return false;
    cComponentPool* pool = CombatantPool();
    auto* record = pool ? static_cast<OV::cCombatantData*>(pool->Alloc()) : nullptr;
    if (!record)
        return false;
    object.mCombatantData = record;
    record->mOwner = object.mHandle;
    record->mCorpseFading = 0;
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // Having no simulator counts as client mode. This path returns early, so the death event and
    // pending drop fields are not written here.
    if (!simulator || simulator->IsClientMode()) {
        // Placeholders until the server's values arrive.
        record->mHitPoints = 100.0f;
        record->mManaPoints = 100.0f;
        return true;
    }
    // The maxima read just below come from the attribute values, so these are computed first.
    if (object.mAttributeData)
        RecomputeAllAttributes(*object.mAttributeData);
    const float maxHealth = Attribute(&object, kAttribute_MaxHealth);
    // A maximum of 0 becomes 1 hit point, as in GetMaxHitPoints; starting at 0 would make IsDead
    // true at once.
    record->mHitPoints = maxHealth != 0.0f ? maxHealth : 1.0f;
    record->mManaPoints = Attribute(&object, kAttribute_MaxMana);
    const auto* source = static_cast<const OV::cTarnMarker*>(marker);
    const OV::CombatantDef* combatant = source ? source->mComponentData.mCombatant.Get() : nullptr;
    record->mDeathEventId = combatant ? combatant->mDeathEventKey.mInstance : 0;
    record->mPendingDrop[0] = 0;  // killer
    record->mPendingDrop[1] = -1; // flags
    record->mPendingDrop[2] = 0;  // due time
    record->mPendingDropForce = 0;
    return true;
}

void ReleaseCombatantData(cGameObject& object)
{
    OV::cCombatantData* record = object.mCombatantData;
    if (!record)
        return;
    // The HUD entry is read from the record, so it goes back to the UI before the pool takes the
    // record.
    if (record->mHudEntry != 0 && gUI)
        gUI->ReleaseHudEntry(record->mHudEntry);
    if (cComponentPool* pool = CombatantPool())
        pool->Free(record);
    object.mCombatantData = nullptr;
}

float GetHitPoints(const cGameObject* object)
{
    return object && object->mCombatantData ? object->mCombatantData->mHitPoints : 0.0f;
}

float GetManaPoints(const cGameObject* object)
{
    return object && object->mCombatantData ? object->mCombatantData->mManaPoints : 0.0f;
}

void SetManaPoints(cGameObject* object, float value)
{
    if (object && object->mCombatantData)
        object->mCombatantData->mManaPoints = value;
}

float GetMaxHitPoints(cGameObject* object)
{
    const float value = Attribute(object, kAttribute_MaxHealth);
    return value != 0.0f ? value : 1.0f;
}

float GetMaxManaPoints(cGameObject* object)
{
    return Attribute(object, kAttribute_MaxMana);
}

float GetManaFraction(cGameObject* object)
{
    const float maximum = Attribute(object, kAttribute_MaxMana);
    // Not clamped: 25 mana of 100 gives 0.25, and 150 of 100 gives 1.5.
    return maximum > 0.0f ? GetManaPoints(object) / maximum : 0.0f;
}

float GetDeathTimer(const cGameObject* object)
{
    return object && object->mCombatantData ? object->mCombatantData->mDeathTimer : 0.0f;
}

void SetDeathTimer(cGameObject* object, float seconds)
{
    if (object && object->mCombatantData)
        object->mCombatantData->mDeathTimer = seconds;
}

bool IsDead(const cGameObject* object)
{
    // An object without a combat record reads as 0 hit points, so it and a null object both count
    // as dead.
    return GetHitPoints(object) <= 0.0f;
}

void cObjectRecordServices::SendMessageNow(uint32_t message, uint32_t parameter)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* basic = new OV::MessageBasicRC(message, 1);
    // This reference keeps the message alive across Send; the Release below gives it up.
    basic->AddRef();
    basic->SetUInt32(0, parameter);
    server->Send(message, basic);
    basic->Release();
}

void cObjectRecordServices::ClearDeathEffectPlayed(uint32_t owner)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    cGameObject* object = simulator ? simulator->FindObject(owner) : nullptr;
    if (object && gGraphics)
        gGraphics->RearmDeathEffect(*object);
}

} // namespace Gameplay
