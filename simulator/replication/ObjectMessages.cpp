#include "simulator/replication/ObjectMessages.h"

#include "data/descriptors/TypeRegistry.h"
#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/ObjectRecords.h"
#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/RecordDelta.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace OV {

namespace {

constexpr uint16_t kPlayerRecordSection = 0x1000;

const TypeDescriptor* TypeNamed(const char* name)
{
    return FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(name));
}

void PutId(std::vector<uint8_t>& out, uint32_t id)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(id >> (8 * i)));
}

// Appends the delta body of the record to out.
bool AppendDelta(const void* record, uint32_t* sent, const TypeDescriptor& type, const RecordDelta& delta,
                 std::vector<uint8_t>& out, IReplicatedAssets* assets)
{
    const size_t start = out.size();
    out.resize(start + delta.GetMessageSize());
    cDeltaWriteBuffer buffer(out.data() + start, out.size() - start);
    if (!WriteRecordDelta(record, sent, type, buffer, &delta, assets))
    {
        out.resize(start);
        return false;
    }
    out.resize(start + buffer.Size());
    return true;
}

// The delta of the record's replicated fields named in names, in field order: each one whose
// value differs from its hash in sent, or every one when sent is null.
RecordDelta NamedFieldsDelta(const void* record, const TypeDescriptor& type, const uint32_t* names, size_t count,
                             const uint32_t* sent)
{
    RecordDelta delta;
    delta.Init();
    delta.mFieldCount = type.mFieldCount;
    for (uint32_t i = 0; i < type.mFieldCount; ++i)
    {
        const FieldDescriptor& field = type.mFields[i];
        if (field.mKind == kFieldKindLocal || std::find(names, names + count, field.mNameId) == names + count)
            continue;
        const uint32_t hash = FieldValueHash(record, field);
        if (sent && hash == sent[i])
            continue;
        delta.Append(uint8_t(i), hash);
        delta.mValueBytes += static_cast<uint32_t>(FieldWireSize(field));
        delta.mChangedMask |= i < 32 ? 1u << i : 0u;
    }
    return delta;
}

// The update of a component record of the object: its id, then the record's fields named in
// fieldNames whose value differs from the hash last sent (every named field when sent is empty:
// the client's copy starts at values of its own, not at 0). False, with out empty, when the type
// is not registered or nothing changed.
bool AppendComponentUpdate(uint32_t id, const void* record, const char* typeName, ObjectSentHashes& sent,
                           const uint32_t* fieldNames, size_t fieldCount, std::vector<uint8_t>& out)
{
    const TypeDescriptor* type = TypeNamed(typeName);
    if (!type)
        return false;
    const bool first = sent.empty();
    sent.resize(type->mFieldCount, 0);
    const RecordDelta delta = NamedFieldsDelta(record, *type, fieldNames, fieldCount, first ? nullptr : sent.data());
    if (delta.EntryCount() == 0)
        return false;
    PutId(out, id);
    if (!AppendDelta(record, sent.data(), *type, delta, out, nullptr))
    {
        out.clear();
        return false;
    }
    return true;
}

// The object's fields: every replicated one (whatever its class or send test), or only those
// whose value differs from the hash last sent.
bool AppendObjectDelta(const cGameObject& object, ObjectSentHashes& sent, bool everyField, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets)
{
    const TypeDescriptor* type = TypeNamed("orveltarnObject");
    if (!type)
        return false;
    sent.resize(type->mFieldCount, 0);
    RecordDelta delta;
    delta.Init();
    delta.mFlags = RecordDelta::kFlagAllFields | RecordDelta::kFlagIgnoreSendTests;
    BuildRecordDelta(&object, everyField ? nullptr : sent.data(), *type, 0, delta);
    if (delta.EntryCount() == 0)
        return false;
    if (everyField)
    {
        if (!AppendDelta(&object, nullptr, *type, delta, out, assets))
            return false;
        // The hashes of what went, for the next update to compare with.
        for (uint32_t i = 0; i < delta.EntryCount(); ++i)
        {
            const uint8_t index = delta.EntryAt(i).mIndex;
            sent[index] = FieldValueHash(&object, type->mFields[index]);
        }
        return true;
    }
    return AppendDelta(&object, sent.data(), *type, delta, out, assets);
}

// Appends the indexed-form delta of the named fields of the record (each field's whole
// value, in field order); false when the type lacks one of them.
bool AppendNamedFields(const void* record, const TypeDescriptor& type, const uint32_t* names, size_t count,
                       std::vector<uint8_t>& out, IReplicatedAssets* assets)
{
    const RecordDelta delta = NamedFieldsDelta(record, type, names, count, nullptr);
    return delta.EntryCount() == count && AppendDelta(record, nullptr, type, delta, out, assets);
}

} // namespace

bool WriteObjectCreate(const cGameObject& object, ObjectSentHashes& sent, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets)
{
    out.clear();
    const TypeDescriptor* createType = TypeNamed("cGameObjectCreateData");
    if (!createType)
        return false;
    cGameObjectCreateData create;
    cGameObjectCreateData::Init(create);
    create.noun = object.mNoun ? AssetCatalog::SlotOf(object.mNoun) : 0;
    create.position = object.mPosition;
    // The rotation travels whole in the object's own fields (mOrientation) that follow.
    create.assetId = object.mObjectId;
    create.scale = object.mScale;
    create.team = object.mTeam;
    create.hasCollision = object.mbHasCollision;
    create.playerControlled = object.mbPlayerControlled;
    PutId(out, object.mHandle);
    RecordDelta delta;
    delta.Init();
    delta.mFlags = RecordDelta::kFlagAllFields | RecordDelta::kFlagIgnoreSendTests;
    BuildRecordDelta(&create, nullptr, *createType, 0, delta);
    if (!AppendDelta(&create, nullptr, *createType, delta, out, assets) ||
        !AppendObjectDelta(object, sent, true, out, assets))
    {
        out.clear();
        return false;
    }
    return true;
}

bool WriteObjectUpdate(const cGameObject& object, ObjectSentHashes& sent, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets)
{
    out.clear();
    PutId(out, object.mHandle);
    if (!AppendObjectDelta(object, sent, false, out, assets))
    {
        out.clear();
        return false;
    }
    return true;
}

bool WriteCombatantUpdate(const cGameObject& object, ObjectSentHashes& sent, const uint32_t* fieldNames,
                          size_t fieldCount, std::vector<uint8_t>& out)
{
    out.clear();
    return object.mCombatantData && AppendComponentUpdate(object.mHandle, object.mCombatantData, "cCombatantData",
                                                          sent, fieldNames, fieldCount, out);
}

bool WriteAttributeUpdate(const cGameObject& object, ObjectSentHashes& sent, const uint32_t* fieldNames,
                          size_t fieldCount, std::vector<uint8_t>& out)
{
    out.clear();
    return object.mAttributeData && AppendComponentUpdate(object.mHandle, object.mAttributeData, "cAttributeData",
                                                          sent, fieldNames, fieldCount, out);
}

bool WritePlayerRecord(uint8_t playerIndex, const cSimPlayer& player, std::vector<uint8_t>& out,
                       IReplicatedAssets* assets)
{
    out.clear();
    const TypeDescriptor* type = TypeNamed("tarnPlayer");
    const TypeDescriptor* characterType = TypeNamed("tarnCharacter");
    if (!type || !characterType)
        return false;
    // Who the player is (team, online id), which creature it plays (its deck index and
    // object) and its avatar's level and experience: the client's player record starts with
    // none of them.
    static const uint32_t kFields[] = {Zo::StdC::FNV1HashString8NoCase("mCurrentDeckIndex"),
                                       Zo::StdC::FNV1HashString8NoCase("mTeam"),
                                       Zo::StdC::FNV1HashString8NoCase("mPlayerOnlineId"),
                                       Zo::StdC::FNV1HashString8NoCase("mCurrentCreatureId"),
                                       Zo::StdC::FNV1HashString8NoCase("mAvatarLevel"),
                                       Zo::StdC::FNV1HashString8NoCase("mAvatarXP")};
    // Each deck creature: which creature it is and its stored health and mana.
    static const uint32_t kCharacterFields[] = {Zo::StdC::FNV1HashString8NoCase("staticData.nounDef"),
                                                Zo::StdC::FNV1HashString8NoCase("mHealthPoints"),
                                                Zo::StdC::FNV1HashString8NoCase("mMaxHealthPoints"),
                                                Zo::StdC::FNV1HashString8NoCase("mManaPoints"),
                                                Zo::StdC::FNV1HashString8NoCase("mMaxManaPoints")};
    uint16_t sections = kPlayerRecordSection;
    for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck)
        if (player.HasDeckCreature(deck))
            sections |= uint16_t(1u << deck);
    out = {playerIndex, uint8_t(sections), uint8_t(sections >> 8)};
    if (!AppendNamedFields(static_cast<const tarnPlayer*>(&player), *type, kFields, std::size(kFields), out,
                           nullptr))
    {
        out.clear();
        return false;
    }
    for (int32_t deck = 0; deck < cSimPlayer::kDeckCount; ++deck)
        if ((sections & (1u << deck)) && !AppendNamedFields(&player.mCharacters[deck], *characterType, kCharacterFields,
                                                            std::size(kCharacterFields), out, assets))
        {
            out.clear();
            return false;
        }
    return true;
}

bool ReadObjectMessageId(const uint8_t* payload, uint32_t length, uint32_t& serverId)
{
    if (!payload || length < 4)
        return false;
    serverId = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
               uint32_t(payload[3]) << 24;
    return true;
}

} // namespace OV
