/*
 * Brings the client simulator's objects in line with messages from the game server. Handle picks a
 * step by message id; the object steps turn the server's id into a local handle through mLocal,
 * find the object and let a delta reader write the received fields straight into it. Create is the
 * step that adds mappings, so an update that comes before its object's create message is dropped.
 * While a reader runs, a cTranslationScope points gTranslating at this instance, and
 * TranslateObjectIds uses that to replace server ids inside the fields.
 */
#include "client/game/ReplayObjects.h"

#include "ai/messages/SimulatorMessages.h"
#include "app/kernel/NeighbourServices.h"
#include "client/feedback/ClientFeedback.h"
#include "graphics/objects/IGameGraphics.h"

#include "data/descriptors/TypeDescriptor.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/ServerEvents.h"
#include "gameplay/rules/ObjectManager.h"
#include "gameplay/rules/Spawning.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/replication/CatalogReplicatedAssets.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/ObjectDeltaReaders.h"
#include "simulator/replication/ObjectMessages.h"
#include "simulator/replication/TypedDeltaReaders.h"

#include <cmath>
#include <cstring>

namespace {

// The mappings the field hook translates through while a message is read.
const cReplayObjects* gTranslating = nullptr;

// Object ids in received fields are the server's: each becomes the client's own object.
bool TranslateObjectIds(void*, const OV::FieldDescriptor& field, void* destination, const void* source)
{
    // False declines the field. Just four-byte tObjID elements are translated, and just while a
    // translation scope is open.
    if (!gTranslating || !field.mTypeName || std::strcmp(field.mTypeName, "tObjID") != 0 || field.mElementSize != 4)
        return false;
    // A field may be an array of ids: with mCount 3, the ids at bytes 0, 4 and 8 are translated
    // one by one. The copies go through memcpy because neither pointer is known to be aligned for
    // a uint32_t.
    for (uint32_t i = 0; i < field.mCount; ++i)
    {
        uint32_t id = 0;
        std::memcpy(&id, static_cast<const uint8_t*>(source) + 4 * i, 4);
        const uint32_t local = gTranslating->LocalOf(id);
        std::memcpy(static_cast<uint8_t*>(destination) + 4 * i, &local, 4);
    }
    return true;
}

// Opens translation for one read and closes it on every way out, early returns included. The
// destructor sets null instead of the previous value, so scopes must not be nested.
struct cTranslationScope
{
    explicit cTranslationScope(const cReplayObjects& objects) { gTranslating = &objects; }
    ~cTranslationScope() { gTranslating = nullptr; }
};

// A received combat event in the combat feedback's form (its ids already the client's own).
cCombatEventRecord CombatEventRecord(const OV::CombatEvent& event)
{
    cCombatEventRecord record;
    record.mFlags = event.mFlags;
    // A NaN or infinite amount from the message becomes 0 here, so the feedback gets finite
    // numbers.
    record.mDamage = std::isfinite(event.mDeltaHealth) ? event.mDeltaHealth : 0.0f;
    record.mAbsorbed = std::isfinite(event.mAbsorbedAmount) ? event.mAbsorbedAmount : 0.0f;
    record.mTarget = event.mTargetID;
    record.mSource = event.mSourceID;
    record.mAmount = event.mIntegerHpChange;
    return record;
}

} // namespace

// The result tells whether the message id belongs here, not whether anything changed: an update
// for an unknown object still answers true.
bool cReplayObjects::Handle(cGameSimulator& simulator, uint32_t messageId, const uint8_t* payload, uint32_t length)
{
    switch (messageId)
    {
    case OV::kGmsObjectCreate:
        Create(simulator, payload, length);
        return true;
    case OV::kGmsObjectUpdate:
        Update(simulator, payload, length);
        return true;
    case OV::kGmsTarnPlayerUpdate:
        UpdatePlayer(simulator, payload, length);
        return true;
    case nSimMessages::kGmsSetAnimationState:
        SetAnimationState(simulator, payload, length);
        return true;
    case OV::kGmsCombatantDataUpdate:
        UpdateCombatant(simulator, payload, length);
        return true;
    case OV::kGmsAttributeDataUpdate:
        UpdateAttributes(simulator, payload, length);
        return true;
    case nSimMessages::kGmsCombatEvent:
        HandCombatEventOn(payload, length);
        return true;
    default:
        return false;
    }
}

uint32_t cReplayObjects::LocalOf(uint32_t serverId) const
{
    // A lookup with find adds no entry for an unknown id, which operator[] would do and so distort
    // Count.
    const auto found = mLocal.find(serverId);
    return found == mLocal.end() ? 0 : found->second;
}

void cReplayObjects::Create(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    uint32_t serverId = 0;
    if (!OV::ReadObjectMessageId(payload, length, serverId))
        return;
    // Both halves matter: an id whose object has since left the simulator does not block the
    // create, and the new handle then replaces the old one in mLocal.
    if (const uint32_t known = LocalOf(serverId); known != 0 && simulator.FindObject(known))
        return;
    auto* manager = dynamic_cast<Gameplay::cObjectManager*>(simulator.GetOwner());
    if (!manager)
        return;
    const OV::cDeltaPayload message{payload, length};
    // Reading starts at byte 4, behind the object id. The create record moves the context's
    // position on, and the field delta below is read from where it stopped.
    OV::cDeltaReadContext context{payload, length, 4};
    OV::cCatalogReplicatedAssets assets;
    cGameObjectCreateData create;
    cGameObjectCreateData::Init(create);
    if (!OV::ReadGameObjectCreateData(message, context, create, &assets))
        return;
    cGameObject* object = Gameplay::SpawnFromServerDescription(*manager, create);
    if (!object)
        return;
    // Mapped before the fields are read, so that a field naming the object itself translates to
    // its new handle and not to 0.
    mLocal[serverId] = object->mHandle;
    const cTranslationScope scope(*this);
    OV::ReadGameObjectDelta(message, *object, context.mPosition, &assets, &TranslateObjectIds);
}

void cReplayObjects::Update(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    uint32_t serverId = 0;
    if (!OV::ReadObjectMessageId(payload, length, serverId))
        return;
    // An unmapped id is looked up as handle 0; when no object is found, the whole message is
    // dropped.
    cGameObject* object = simulator.FindObject(LocalOf(serverId));
    if (!object)
        return;
    OV::cCatalogReplicatedAssets assets;
    const cTranslationScope scope(*this);
    OV::ReadGameObjectDelta({payload, length}, *object, 4, &assets, &TranslateObjectIds);
}

void cReplayObjects::UpdateCombatant(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    uint32_t serverId = 0;
    if (!OV::ReadObjectMessageId(payload, length, serverId))
        return;
    cGameObject* object = simulator.FindObject(LocalOf(serverId));
    // Not every object carries combatant data, so an update for one without it is dropped.
    if (!object || !object->mCombatantData)
        return;
    OV::cCatalogReplicatedAssets assets;
    const cTranslationScope scope(*this);
    OV::ReadCombatantDataDelta({payload, length}, *object->mCombatantData, 4, &assets, &TranslateObjectIds);
}

void cReplayObjects::UpdateAttributes(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    uint32_t serverId = 0;
    if (!OV::ReadObjectMessageId(payload, length, serverId))
        return;
    cGameObject* object = simulator.FindObject(LocalOf(serverId));
    if (!object || !object->mAttributeData)
        return;
    // This reader takes no translation hook, so no scope is opened.
    OV::ReadAttributeDataDelta({payload, length}, *object->mAttributeData, 4);
}

void cReplayObjects::UpdatePlayer(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    // The first byte is the player's index, not an object id, so one byte must be there before it
    // is read.
    if (!payload || length < 1)
        return;
    cSimPlayer* player = simulator.FindPlayer(payload[0]);
    if (!player)
        return;
    OV::cCatalogReplicatedAssets assets;
    const cTranslationScope scope(*this);
    OV::ReadPlayerDelta({payload, length}, *player, &assets, &TranslateObjectIds);
}

void cReplayObjects::SetAnimationState(cGameSimulator& simulator, const uint8_t* payload, uint32_t length)
{
    nSimMessages::cSetAnimationState message;
    if (!nSimMessages::ReadSetAnimationState(payload, length, message))
        return;
    cGameObject* object = simulator.FindObject(LocalOf(message.objectId));
    if (!object)
        return;
    // Reset ahead of the slot test, so overlay messages forget the variant too.
    object->mChosenVariant = {};
    IGameGraphics* graphics = gNeighbourServices.mGameGraphics;
    if (message.overlay)
    {
        // The overlay returns before the main slot's state and start time are touched, so those
        // keep describing the main animation.
        if (graphics)
            graphics->PlayOverlayAnimationOnModels(object->mHandle, message.state);
        return;
    }
    // The main slot's state, which a model made later catches up with.
    object->mLastAnimationState = message.state;
    // The start time is converted from the server's clock to the simulator's before it is stored.
    // State and time are stored even when no graphics service is present.
    object->mLastAnimationPlayTimeMs = uint64_t(cGameSimulator::ConvertServerTime(int64_t(message.startTimeMs)));
    if (graphics)
        graphics->PlayAnimationOnModels(object->mHandle, message.state, 0, message.speed);
}

void cReplayObjects::HandCombatEventOn(const uint8_t* payload, uint32_t length)
{
    OV::CombatEvent event{};
    OV::cCatalogReplicatedAssets assets;
    {
        // The scope ends with this block, before the feedback runs: the event already holds local
        // ids. Reading starts at 0 because no object id precedes the event's fields.
        const cTranslationScope scope(*this);
        if (!OV::ReadCombatEventDelta({payload, length}, event, 0, &assets, &TranslateObjectIds))
            return;
    }
    // The event as the combat feedback takes it: text, flash and sounds of what it did. The hit
    // points it changed arrive in the object's combatant update.
    if (cClientFeedback* feedback = cClientFeedback::Find())
        feedback->HandleCombatEvent(CombatEventRecord(event));
}
