/*
 * Finds each record's field table by type name and passes the byte work to the generic delta
 * reader and writer. The sections of one message share a single read position, so each begins
 * where the one before it stopped. A delta body carries no length of its own, so a section that
 * fails cannot be stepped over and ends the read. Values stored before a failure stay in the
 * caller's record.
 */
#include "simulator/replication/ObjectDeltaReaders.h"

#include "data/descriptors/level/GameObjectCreateData.h"
#include "data/descriptors/tables/TarnRecords.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/SimPlayer.h"
#include "simulator/replication/DeltaReader.h"
#include "simulator/replication/IReplicatedAssets.h"
#include "simulator/replication/RecordDelta.h"

#include "Core/AxlKernel/io/ByteOrder.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeRegistry.h"

#include <cstring>

namespace OV {

namespace {

// Index 1 + asset id 4 + value 4 + vector 12.
constexpr size_t kEffectSlotBytes = 21;
constexpr size_t kPlayerHeaderBytes = 3;
constexpr uint32_t kPlayerSectionBit = 12;
constexpr uint32_t kCharacterSections = 3;
constexpr uint32_t kCrystalSections = 9;
// Crystal i sits at bit 3 + i, so crystal 8 takes bit 11, just under the player section's bit 12.
constexpr uint32_t kFirstCrystalBit = 3;

// The name is hashed without regard to case. The result is null for an unregistered type, which
// the callers test for.
const TypeDescriptor* TypeNamed(const char* name)
{
    return FindTypeDescriptor(Zo::StdC::FNV1HashString8NoCase(name));
}

// Passes ids through to the catalog and notes an id it does not know.
class cUnknownIdWatch final : public IReplicatedAssets
{
public:
    explicit cUnknownIdWatch(IReplicatedAssets* inner) : mInner(inner) {}
    uint32_t EntrySlotOfId(uint32_t id) override
    {
        // Id 0 means no asset and is not noted as unknown; with no catalog, any other id is.
        const uint32_t slot = id != 0 && mInner ? mInner->EntrySlotOfId(id) : 0;
        if (id != 0 && slot == 0)
            mUnknown = true;
        return slot;
    }
    uint32_t IdOfEntrySlot(uint32_t slot) override { return mInner ? mInner->IdOfEntrySlot(slot) : 0; }
    // Never reset, so one unknown id anywhere in the record marks the whole read.
    bool mUnknown = false;

private:
    IReplicatedAssets* mInner;
};

bool ReadSection(const char* typeName, cDeltaReadContext& context, void* record, FieldOnReceiveFn callerHook,
                 IReplicatedAssets* assets)
{
    const TypeDescriptor* type = TypeNamed(typeName);
    return type && ReadRecordDelta(record, context, *type, callerHook, assets);
}

// Passes no sent hashes, so writing an event leaves nothing behind for a later delta to compare
// with.
bool WriteNamed(const char* typeName, const void* record, cDeltaWriteBuffer& out, const RecordDelta* delta,
                IReplicatedAssets* assets)
{
    const TypeDescriptor* type = TypeNamed(typeName);
    return type && WriteRecordDelta(record, nullptr, *type, out, delta, assets);
}

} // namespace

bool ReadGameObjectDelta(const cDeltaPayload& message, cGameObject& object, size_t offset, IReplicatedAssets* assets,
                         FieldOnReceiveFn callerHook)
{
    const TypeDescriptor* type = TypeNamed("orveltarnObject");
    if (!type || !message.mData || offset > message.mSize)
        return false;
    // An offset equal to the size gets this far and then fails in the reader, as the list form
    // needs at least its end byte.
    cDeltaReadContext context{message.mData, message.mSize, offset};
    if (!ReadRecordDelta(&object, context, *type, callerHook, assets))
        return false;
    while (context.Remaining() > 0)
    {
        if (context.Remaining() < kEffectSlotBytes)
            return false;
        const uint8_t* at = context.mData + context.mPosition;
        // Step past the record before testing its index: the continue below would otherwise meet
        // the same record forever.
        context.mPosition += kEffectSlotBytes;
        const uint8_t index = at[0];
        if (index >= cGameObject::kEffectSlotCount)
            continue; // the object has 16 slots only
        cEffectSlot& slot = object.mEffectSlots[index];
        const uint32_t id = Zo::IO::LoadLittle32(at + 1);
        slot.mEffectAsset = id != 0 && assets ? assets->EntrySlotOfId(id) : 0;
        slot.mValue = Zo::IO::LoadLittle32(at + 5);
        // Copied bytewise because the payload position need not be aligned for floats.
        std::memcpy(&slot.mVector, at + 9, sizeof slot.mVector);
    }
    return true;
}

bool ReadGameObjectCreateData(const cDeltaPayload& message, cDeltaReadContext& context, cGameObjectCreateData& record,
                              IReplicatedAssets* assets, FieldOnReceiveFn callerHook)
{
    // The position must lie in this very message, since the caller goes on from it to the object's
    // delta.
    if (!message.mData || context.mData != message.mData)
        return false;
    cUnknownIdWatch watch(assets);
    // The watch is asked only after the read has run. On an unknown id the record is already
    // filled, but the result is still false.
    return ReadSection("cGameObjectCreateData", context, &record, callerHook, &watch) && !watch.mUnknown;
}

bool ReadPlayerDelta(const cDeltaPayload& message, cSimPlayer& player, IReplicatedAssets* assets,
                     FieldOnReceiveFn callerHook)
{
    if (!message.mData || message.mSize < kPlayerHeaderBytes)
        return false;
    // Bytes 01 10 give 0x1001: the player record and character 0.
    const uint32_t mask = static_cast<uint32_t>(message.mData[1]) | static_cast<uint32_t>(message.mData[2]) << 8;
    cDeltaReadContext context{message.mData, message.mSize, kPlayerHeaderBytes};
    // Field offsets count from the tarnPlayer part, so its address is taken through the base type
    // and not from the cSimPlayer.
    tarnPlayer& record = player;
    // The player record comes first in the message although its bit is the highest; the section
    // order is fixed by this code, not by bit order.
    if ((mask & (1u << kPlayerSectionBit)) && !ReadSection("tarnPlayer", context, &record, callerHook, assets))
        return false;
    for (uint32_t i = 0; i < kCharacterSections; ++i)
        if ((mask & (1u << i)) && !ReadSection("tarnCharacter", context, &record.mCharacters[i], callerHook, assets))
            return false;
    for (uint32_t i = 0; i < kCrystalSections; ++i)
    {
        void* crystal = record.mCrystals + sizeof(tarnCrystal) * i;
        if ((mask & (1u << (kFirstCrystalBit + i))) && !ReadSection("tarnCrystal", context, crystal, callerHook, assets))
            return false;
    }
    // A mask of 0 also ends here, with nothing read.
    return true;
}

bool WriteServerEvent(const ServerEvent& record, cDeltaWriteBuffer& out, const RecordDelta* delta,
                      IReplicatedAssets* assets)
{
    return WriteNamed("ServerEvent", &record, out, delta, assets);
}

bool WriteCombatEvent(const CombatEvent& record, cDeltaWriteBuffer& out, const RecordDelta* delta,
                      IReplicatedAssets* assets)
{
    return WriteNamed("CombatEvent", &record, out, delta, assets);
}

} // namespace OV
