/*
 * Reads and writes the 16-byte text and property slots of definition records, whose contents live
 * in the global record arena. Slots are raw storage, so they are copied into typed structs and
 * back with memcpy. Setting, resizing or clearing a slot frees the block it named, so two records
 * must not hold the same block.
 */
#include "data/descriptors/level/DefinitionRecords.h"

#include <cstring>

namespace OV {

// Entry i belongs to hook kAbilityHook_GetWarmupData + i, so the order must follow the enum.
const char* const kAbilityHookNames[5] = {"GetWarmupData", "IsAbleToHit", "AbsorbDamage", "ImmuneToDamage",
                                          "CanUseModifier"};

namespace {

cCompactText ReadText(const uint32_t (&slot)[4])
{
    cCompactText text;
    std::memcpy(&text, slot, sizeof text);
    return text;
}

cPropertyVectorSlot ReadVector(const uint8_t (&slot)[16])
{
    cPropertyVectorSlot vector;
    std::memcpy(&vector, slot, sizeof vector);
    return vector;
}

} // namespace

// The view points into the arena and lasts only until the slot's block is freed, for example by
// SetCompactText.
std::string_view CompactTextOf(const uint32_t (&slot)[4])
{
    const cCompactText text = ReadText(slot);
    const char* chars = static_cast<const char*>(cRecordArena::Global().Resolve(text.mText));
    // The block must exceed the length to have room for the terminator: a length of 8 needs at
    // least 9 bytes.
    if (!chars || cRecordArena::Global().BlockSize(text.mText) <= text.mLength)
        return {};
    return {chars, text.mLength};
}

void SetCompactText(uint32_t (&slot)[4], std::string_view value)
{
    cRecordArena& arena = cRecordArena::Global();
    cCompactText text = ReadText(slot);
    // Copied before the old block is freed, because value may be a view of that same text.
    const uint32_t copy = value.empty() ? 0 : arena.NewText(value.data(), ptrdiff_t(value.size()));
    if (text.mText)
        arena.Free(text.mText);
    text.mText = copy;
    text.mLength = copy ? uint32_t(value.size()) : 0;
    std::memcpy(slot, &text, sizeof text);
}

cAssetProperty* PropertiesOf(const uint8_t (&slot)[16], uint32_t* count)
{
    const cPropertyVectorSlot vector = ReadVector(slot);
    auto* begin = static_cast<cAssetProperty*>(cRecordArena::Global().Resolve(vector.mBegin));
    // Arena slots are subtracted as byte positions, so the division gives whole records and drops
    // a partial one.
    const uint32_t n = begin && vector.mEnd > vector.mBegin ? (vector.mEnd - vector.mBegin) / sizeof(cAssetProperty) : 0;
    if (count)
        *count = n;
    return n ? begin : nullptr;
}

void ClearProperties(uint8_t (&slot)[16])
{
    const cPropertyVectorSlot vector = ReadVector(slot);
    if (vector.mBegin)
        cRecordArena::Global().Free(vector.mBegin);
    std::memset(slot, 0, sizeof slot);
}

bool ResizeProperties(uint8_t (&slot)[16], uint32_t count)
{
    // The old properties go first, so none carry over and a failed allocation leaves the slot
    // empty.
    ClearProperties(slot);
    if (count == 0)
        return true;
    const size_t bytes = size_t(count) * sizeof(cAssetProperty);
    if (bytes >= UINT32_MAX)
        return false;
    cRecordArena& arena = cRecordArena::Global();
    const uint32_t begin = arena.Allocate(bytes);
    if (!begin)
        return false;
    std::memset(arena.Resolve(begin), 0, bytes);
    const cPropertyVectorSlot vector = {begin, begin + uint32_t(bytes), begin + uint32_t(bytes), 0};
    std::memcpy(slot, &vector, sizeof vector);
    return true;
}

void SetConditionName(cAICondition& condition, std::string_view name)
{
    const size_t n = name.size() < sizeof condition.mName ? name.size() : sizeof condition.mName - 1;
    // Clearing the whole field supplies the terminator and removes the tail of a longer earlier
    // name.
    std::memset(condition.mName, 0, sizeof condition.mName);
    std::memcpy(condition.mName, name.data(), n);
}

} // namespace OV
